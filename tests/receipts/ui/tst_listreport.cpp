// The forms the voucher engine gained for service receipts and reports: blocks of rows at fixed heights and
// pitch, and the paginated list report with its page header on every page, groups with footers and sums.
#include "receipts/ui/ListReport.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherRenderer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vexa::receipts;
using namespace vexa::receipts::voucher;

namespace {

// `textOrKey` is the literal text for a Text cell and the key of the value to look up for the
// other kinds. The conditional below picks which of the two fields is assigned.
ListCell celda(ListCell::Kind kind, const QString& textOrKey, qreal x, const QString& picture = {}) {
    ListCell c;
    c.kind = kind;
    (kind == ListCell::Kind::Text ? c.text : c.key) = textOrKey;
    c.x = x;
    c.picture = picture;
    return c;
}

// Rows of three groups: "a" (50 rows of 1.00), "b" (60 rows of 2.00), "c" (1 row of 0.05).
ListReportDocument documento() {
    using K = ListCell::Kind;
    // The three groups use each band of the layout, and their 111 rows are enough to need more
    // than one page.
    ListReportDocument d;
    d.layout.name = "prueba";
    d.layout.pageHeader << ListBand{{celda(K::Text, "ENCABEZADO", 0), celda(K::Header, "FECHA", 2)}, 0};
    d.layout.groupKey = "GRUPO";
    d.layout.groupHeader << ListBand{{celda(K::Text, "Grupo:", 0), celda(K::Field, "GRUPO", 1)}, 0};
    // The picture P#####P prints 1 as 00001, and n-14.2 prints an amount in cents with two
    // decimals, 123456 as 1,234.56.
    d.layout.detail << ListBand{{celda(K::Field, "N", 0, "P#####P"), celda(K::Field, "MONTO", 3, "n-14.2")}, 0};
    d.layout.groupFooter << ListBand{{celda(K::Text, "Suma de:", 0), celda(K::Field, "GRUPO", 1),
                                      celda(K::GroupSum, "MONTO", 3, "n-14.2")},
                                     0};
    d.layout.reportFooter << ListBand{{celda(K::Text, "Gran total:", 0), celda(K::ReportSum, "MONTO", 3, "n-14.2")},
                                      0};
    d.values.insert("FECHA", QString("hoy"));
    // The counter is not reset between groups, so the rows run from 1 to 50 + 60 + 1 = 111.
    int n = 0;
    for (auto [grupo, filas, monto] : {std::tuple{"a", 50, 100}, std::tuple{"b", 60, 200}, std::tuple{"c", 1, 5}})
        for (int i = 0; i < filas; ++i)
            d.rows << VoucherValues{{"GRUPO", QString(grupo)}, {"N", ++n}, {"MONTO", qint64(monto)}};
    return d;
}

// Keeps the order of the trace, so a value can be found by its place after its label.
QStringList textos(const VoucherTrace& t) {
    QStringList out;
    for (const VoucherTraceItem& i : t.items)
        out << i.text;
    return out;
}

} // namespace

class TestListReport : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

  private slots:
    void pagesGroupsAndSums() {
        VoucherDocument doc;
        doc.layout.name = "prueba";
        doc.list = std::make_shared<ListReportDocument>(documento());
        VoucherTrace t;
        QString error;
        // Writes a real PDF and fills the trace with each drawn item; the checks read the trace
        // and not the file.
        QVERIFY2(writeVoucherDocumentPdf(dir_.filePath("lista.pdf"), doc, &t, &error), qPrintable(error));
        QVERIFY(t.pages >= 2);
        const QStringList s = textos(t);
        QCOMPARE(s.count("ENCABEZADO"), t.pages); // the page header on every page
        QCOMPARE(s.count("Grupo:"), 3);
        QCOMPARE(s.count("Suma de:"), 3);
        // 50 x 1.00, 60 x 2.00 and 1 x 0.05: each group starts its sum again from zero.
        QVERIFY(s.contains("50.00"));
        QVERIFY(s.contains("120.00"));
        QVERIFY(s.contains("0.05"));
        const int gran = s.indexOf("Gran total:");
        // The sum follows its label directly in the trace: 50.00 + 120.00 + 0.05 = 170.05.
        QCOMPARE(s.value(gran + 1), QString("170.05"));
        QVERIFY(s.contains("00001"));
        QVERIFY(s.contains("00111"));
        // Every band inside its page; each page's items start with the header.
        const qreal alto = 11.0 * 600;
        // The limit is 11 inches at 600 dots per inch, 6,600 units down the page.
        for (const VoucherTraceItem& i : t.items)
            QVERIFY2(i.rect.bottom() <= alto, qPrintable(i.text));
        int pagina = 0;
        for (const VoucherTraceItem& i : t.items)
            if (i.key.startsWith("page:")) {
                // The digits after "page:" are the page number. It may stay or rise by one, so no
                // page is skipped and none is returned to, and the first marked item of a new page
                // must be the heading.
                const int p = i.key.mid(5).toInt();
                QVERIFY(p == pagina || p == pagina + 1);
                if (p == pagina + 1)
                    QCOMPARE(i.text, QString("ENCABEZADO"));
                pagina = p;
            }
        // The count started at 0, so ending at t.pages means that each page had marked items.
        QCOMPARE(pagina, t.pages);
    }

    void emptyReportHasItsHeaderAndAZeroTotal() {
        ListReportDocument d = documento();
        d.rows.clear();
        VoucherDocument doc;
        doc.list = std::make_shared<ListReportDocument>(d);
        VoucherTrace t;
        QVERIFY(writeVoucherDocumentPdf(dir_.filePath("vacio.pdf"), doc, &t));
        QCOMPARE(t.pages, 1);
        const QStringList s = textos(t);
        // Without rows no group header or footer appears, but the page header and the total do,
        // and the sum prints as 0.00 and not as a blank.
        QCOMPARE(s, (QStringList{"ENCABEZADO", "hoy", "Gran total:", "0.00"}));
    }

    void blockRowsSitAtTheirPlaceAndPitch() {
        VoucherLayout l;
        l.name = "bloques";
        l.band = QSizeF(8500, 10885);
        l.bandFont = VoucherStyle{"Arial", 9, 0};
        // Sizes are in thousandths of an inch. The first two numbers of a block are its left and
        // top, and the fourth is the pitch of its rows: 200 is 0.2 inch, or 120 units at 600 dots
        // per inch.
        l.columns << block(260, 1281, 3000, 0, {row({text("TITULO", arialBold(14))})})
                  << block(1740, 1611, 3000, 200, {row({text("uno")}), row({text("dos")}), row({text("tres")})})
                  << block(1740, 8500, 3000, 200, {row({pictured("V", "n-14.2")})});
        VoucherTrace t;
        QVERIFY(writeVoucherPdf(dir_.filePath("bloques.pdf"), l, {{"V", qint64(123456)}}, &t));
        // One title, three rows and one value, in the order of the blocks, which the indexes below
        // rely on.
        QCOMPARE(t.items.size(), 5);
        const qreal dpi = 600;
        // The top may be off by a quarter of an inch, while the left edge must match within one
        // unit.
        QVERIFY(qAbs(t.items[0].rect.top() - 1.281 * dpi) < 0.25 * dpi);
        QVERIFY(qAbs(t.items[0].rect.left() - 0.26 * dpi) < 1);
        // Rows of a block follow one another at the block's pitch, from its own top.
        QVERIFY(qAbs(t.items[2].rect.top() - t.items[1].rect.top() - 0.2 * dpi) < 1);
        QVERIFY(qAbs(t.items[3].rect.top() - t.items[2].rect.top() - 0.2 * dpi) < 1);
        // The first row must lie in its own slot, between 966.6 and 1,086.6 units, one pitch below
        // the top of the block.
        QVERIFY(t.items[1].rect.top() >= 1.611 * dpi - 1);
        QVERIFY(t.items[1].rect.top() < 1.811 * dpi);
        QCOMPARE(t.items[4].text, QString("1,234.56"));
        QVERIFY(t.items[4].rect.top() >= 8.5 * dpi - 1);
        // A scale of 1.0 means that no column was shrunk to fit, which would move the positions
        // checked above.
        for (qreal s : t.columnScale)
            QCOMPARE(s, 1.0);
    }
};

// Laying out text for the PDF needs fonts, and so a GUI application object.
QTEST_MAIN(TestListReport)
#include "tst_listreport.moc"
