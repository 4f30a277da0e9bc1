// The sales graphs window offscreen over a small Ventas fixture: what each graph shows at opening, and a new
// sale after "Refrescar".
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/wnVentasPorTarjeta.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace vexa;

namespace {
// Passed to each window as its current day, so the fixture's sales count as today's whenever the
// test runs.
const QDate Hoy(2026, 3, 5);

// Dates are stored as the number of days since 28 December 1800: 1 January 1801 is 4, and Hoy is
// 82247.
qint64 day(const QDate& d) { return QDate(1800, 12, 28).daysTo(d); }

// Adds one sale. The amount is in cents, so 150000 shows as 1500.00 in the graph, and the
// transaction number serves as the card's serial number too. A failed QVERIFY returns from this
// helper only, with the test already marked as failed.
void venta(qint64 trx, const QDate& d, qint64 hora, const QString& cia, qint64 cents, const QString& vendedor) {
    storage::Ventas v;
    v.NumeroTransaccion = trx;
    v.FechaTransaccion = day(d);
    v.HoraTransaccion = hora;
    v.CodigoCompania = cia;
    v.NumeroSerieTarjeta = QString::number(trx);
    v.ValorTarjeta = cents;
    v.CodigoVendedor = vendedor;
    storage::TypedTable<storage::Ventas> t;
    QVERIFY(t.open());
    QVERIFY(t.add(v));
}

// What a graph shows: its title, its series' name, and each column as "label=value".
struct Shown {
    QString title, series, axis;
    QStringList columns;
};

// Reads the chart's data, not its drawing, so it is right immediately after a refresh and even for
// a window that was never shown. The series, axis and columns are filled only when there is a bar
// series with exactly one set and a category axis; otherwise they stay empty.
Shown shown(QWidget* w, const char* name) {
    Shown out;
    auto* view = w->findChild<QChartView*>(QString::fromLatin1(name));
    if (!view)
        return out;
    QChart* chart = view->chart();
    out.title = chart->title();
    // value(0) gives a null pointer for an empty list, and qobject_cast gives null for another
    // type, so the one check below covers both.
    auto* series = qobject_cast<QBarSeries*>(chart->series().value(0));
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    if (!series || !axis || series->barSets().size() != 1)
        return out;
    out.series = series->barSets().at(0)->label();
    out.axis = axis->titleText();
    QBarSet* set = series->barSets().at(0);
    for (int i = 0; i < set->count(); ++i)
        out.columns << axis->at(i) + "=" + QString::number(set->at(i), 'f', 2);
    return out;
}

// The texts a graph draws now (its title, axis labels and titles, legend), as the clerk sees them.
QStringList drawn(QWidget* w, const char* name) {
    // Taken from the scene's items, so it follows the data only after the chart has been laid out
    // and painted. Callers show the window and poll with QTRY macros instead of comparing once.
    QStringList out;
    auto* view = w->findChild<QChartView*>(QString::fromLatin1(name));
    if (!view || !view->scene())
        return out;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            out << text->toPlainText();
    return out;
}
} // namespace

// Each test fills the Ventas table, constructs the window, which reads the table while opening,
// and compares what shown() and drawn() return. Sales added later appear only after the graph's
// own refresh button is pressed.
class TestVentasPorTarjeta : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;

  private slots:
    void initTestCase() { QVERIFY(dir_.openTables()); }
    // The tests share one database, so each starts by emptying the sales table. The windows are
    // local to their tests and leave nothing behind.
    void init() {
        storage::TypedTable<storage::Ventas> t;
        QVERIFY(t.open());
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("DELETE FROM Ventas"));
    }

    void bothGraphsFillAtOpening() {
        // By company, MOV adds up to 150000 + 50000 + 0 = 200000 cents, shown as 2000.00, and col
        // to 500.00. By seller it is the sales that count: pedro has 2, and ana has 2 because her
        // sale of 0 counts as well.
        venta(1, Hoy, 100, "MOV", 150000, "pedro");
        venta(2, Hoy, 200, "col", 50000, "ana");
        venta(3, Hoy, 300, "MOV", 50000, "pedro");
        venta(4, Hoy, 400, "MOV", 0, "ana");
        // A sale of the day before: neither VIA nor luis may appear in a graph.
        venta(5, Hoy.addDays(-1), 50, "VIA", 70000, "luis");
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        QCOMPARE(w.windowTitle(), QString("Ventas de tarjetas"));
        auto* sheet = w.findChild<QTabWidget*>();
        QCOMPARE(sheet->tabText(0), QString("Por Tarjeta"));
        QCOMPARE(sheet->tabText(1), QString("Por vendedor"));
        const Shown g1 = shown(&w, "GRAPH");
        QCOMPARE(g1.title, QString("Ventas por Tarjeta"));
        QCOMPARE(g1.series, QString("Tarjeta"));
        QCOMPARE(g1.axis, QString("Tarjeta"));
        QCOMPARE(g1.columns, QStringList({"MOV=2000.00", "col=500.00"}));
        const Shown g2 = shown(&w, "GRAPH:2");
        QCOMPARE(g2.title, QString("Ventas por Vendedor"));
        QCOMPARE(g2.series, QString("Vendedor"));
        QCOMPARE(g2.axis, QString("Vendedor"));
        // These are numbers of sales, not amounts. The names keep the order of their first sale in
        // the fixture, as the companies do above.
        QCOMPARE(g2.columns, QStringList({"pedro=2.00", "ana=2.00"}));
    }

    // Counts and colones show as whole numbers on the value axis, each label once ("0, 1" on a day without
    // sales, never "1, 1, 1, 0, 0"), and every text of a graph stands by its plot: above or below it (titles,
    // category labels, legend) or beside it (value labels), never alone in a corner.
    void wholeNumbersByThePlot_data() {
        // One entry per sale. The values have to differ widely between rows, from no sales to
        // 987654, because the scale and its labels depend on the largest column.
        QTest::addColumn<QStringList>("ventas"); // company:value in colones:seller
        QTest::newRow("no sales") << QStringList{};
        QTest::newRow("two sales of one seller") << QStringList{"MOV:1000:ana", "MOV:500:ana"};
        QTest::newRow("three sellers") << QStringList{"MOV:1000:ana", "col:2500:pedro", "VIA:7:luis"};
        QTest::newRow("a large day") << QStringList{"MOV:987654:ana", "TVPLUS:12:ana"};
    }
    void wholeNumbersByThePlot() {
        QFETCH(QStringList, ventas);
        for (int i = 0; i < ventas.size(); ++i) {
            const QStringList v = ventas.at(i).split(':');
            // Colones become cents here: "MOV:500:ana" is stored as 50000.
            venta(i + 1, Hoy, 100 + i, v[0], v[1].toLongLong() * 100, v[2]);
        }
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* sheet = w.findChild<QTabWidget*>();
        for (const char* name : {"GRAPH", "GRAPH:2"}) {
            // Only the page in front is visible, so each graph is brought forward before the
            // position of its texts is measured.
            sheet->setCurrentIndex(QByteArray(name) == "GRAPH" ? 0 : 1);
            auto* view = w.findChild<QChartView*>(QString::fromLatin1(name));
            // Seeing the chart's own title among the drawn texts shows that this page has been
            // painted.
            QTRY_VERIFY(view->isVisible() && drawn(&w, name).contains(view->chart()->title()));
            QCoreApplication::processEvents(); // the chart lays out its texts
            const QRectF plot = view->chart()->plotArea();
            QList<qint64> numeros;
            for (QGraphicsItem* item : view->scene()->items()) {
                auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
                if (!text || !text->isVisible() || text->toPlainText().isEmpty())
                    continue;
                const QString t = text->toPlainText();
                const QPointF c = text->sceneBoundingRect().center();
                // The centre of the text decides. "encima" accepts whatever lies within the plot's
                // width, above or below it; "alLado" accepts only the left side, within the plot's
                // height and one unit of tolerance. A text in a corner satisfies neither.
                const bool encima = c.x() >= plot.left() && c.x() <= plot.right();
                const bool alLado = c.y() >= plot.top() - 1 && c.y() <= plot.bottom() + 1 && c.x() < plot.left();
                QVERIFY2(encima || alLado, qPrintable(QStringLiteral("%1: \"%2\" at %3,%4, the plot is %5,%6 %7x%8")
                                                          .arg(name, t)
                                                          .arg(c.x())
                                                          .arg(c.y())
                                                          .arg(plot.x())
                                                          .arg(plot.y())
                                                          .arg(plot.width())
                                                          .arg(plot.height())));
                if (alLado) {
                    bool entero = false;
                    // Whatever stands to the left of the plot has to read as a whole number, so a
                    // label such as "0.5" fails here.
                    numeros << t.toLongLong(&entero);
                    QVERIFY2(entero, qPrintable(QStringLiteral("%1: value label \"%2\"").arg(name, t)));
                }
            }
            // The scene returns its items in no order of value. Once sorted, a label drawn twice
            // lies next to its double and fails the strict comparison below: 1, 0, 1 becomes 0, 1,
            // 1.
            std::sort(numeros.begin(), numeros.end());
            // A day without sales needs two labels as well, so the axis must keep a range even
            // when there is nothing to show.
            QVERIFY2(numeros.size() >= 2, name);
            QCOMPARE(numeros.first(), qint64(0));
            for (int i = 1; i < numeros.size(); ++i)
                QVERIFY2(numeros[i] > numeros[i - 1], qPrintable(QStringLiteral("%1: the value labels are %2")
                                                                      .arg(name)
                                                                      .arg(numeros.size())));
        }
    }

    void noSalesNoColumns() {
        // Yesterday's sale makes sure that the table is not empty, so it is the date that keeps
        // the graphs without columns. The window is not shown; its data is there after
        // construction.
        venta(1, Hoy.addDays(-1), 100, "MOV", 150000, "pedro");
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        QVERIFY(shown(&w, "GRAPH").columns.isEmpty());
        QVERIFY(shown(&w, "GRAPH:2").columns.isEmpty());
    }

    // Codes that differ only at their end ("TVPLUS", "TVPACT") and many companies at once: every label under
    // the columns shows whole.
    void labelsShowWhole() {
        // Fifteen companies make the columns narrow, which is when a chart starts to shorten its
        // category labels.
        const QStringList companias = {"VIA", "COL", "MOV", "ICETA", "FMOVIL", "TUYO", "RAC", "GAM",
                                       "MUD", "TITI", "CLE", "TVPLUS", "TVPACT", "RU", "YUPLON"};
        for (int i = 0; i < companias.size(); ++i)
            venta(i + 1, Hoy, 100 + i, companias.at(i), 100000, QString("vendedor%1").arg(i % 3));
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(shown(&w, "GRAPH").columns.size(), companias.size());
        for (const QString& c : companias)
            QTRY_VERIFY2(drawn(&w, "GRAPH").contains(c), qPrintable(c + " in " + drawn(&w, "GRAPH").join(" ")));
        // A shortened label may end in three dots or in the single ellipsis character, so both are
        // looked for.
        for (const QString& text : drawn(&w, "GRAPH"))
            QVERIFY2(!text.contains("...") && !text.contains(QChar(0x2026)), qPrintable(text));
    }

    // "Refrescar" on a day without sales: the old companies and sellers leave the axis with their columns.
    void refreshWithoutSalesClearsTheLabels() {
        venta(1, Hoy, 100, "MOV", 100000, "pedro");
        venta(2, Hoy, 200, "col", 50000, "ana");
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The labels have to be on the screen before the sales are deleted; otherwise their
        // absence afterwards would prove nothing.
        QTRY_VERIFY(drawn(&w, "GRAPH").contains("MOV") && drawn(&w, "GRAPH").contains("col"));
        auto* sheet = w.findChild<QTabWidget*>();
        sheet->setCurrentIndex(1);
        QTRY_VERIFY(drawn(&w, "GRAPH:2").contains("pedro") && drawn(&w, "GRAPH:2").contains("ana"));
        {
            QSqlQuery q(storage::Database::connection());
            QVERIFY(q.exec("DELETE FROM Ventas"));
        }
        w.findChild<QPushButton*>("REFRESHGRAPH:2")->click();
        // The data is empty as soon as the click returns, while the drawn texts follow with the
        // next layout, hence the polling below.
        QVERIFY(shown(&w, "GRAPH:2").columns.isEmpty());
        QTRY_VERIFY2(!drawn(&w, "GRAPH:2").contains("pedro") && !drawn(&w, "GRAPH:2").contains("ana"),
                     qPrintable(drawn(&w, "GRAPH:2").join(" ")));
        // shown() gives an axis title only if the series still has its one set and the category
        // axis is still there. Clearing a graph must therefore empty these and not remove them.
        QCOMPARE(shown(&w, "GRAPH:2").axis, QString("Vendedor"));
        sheet->setCurrentIndex(0);
        w.findChild<QPushButton*>("REFRESHGRAPH")->click();
        QVERIFY(shown(&w, "GRAPH").columns.isEmpty());
        QTRY_VERIFY2(!drawn(&w, "GRAPH").contains("MOV") && !drawn(&w, "GRAPH").contains("col"),
                     qPrintable(drawn(&w, "GRAPH").join(" ")));
        QCOMPARE(shown(&w, "GRAPH").axis, QString("Tarjeta"));
        QVERIFY(drawn(&w, "GRAPH").contains("Ventas por Tarjeta"));

        // A sale again: its company shows.
        venta(3, Hoy, 300, "TVPLUS", 70000, "luis");
        w.findChild<QPushButton*>("REFRESHGRAPH")->click();
        QTRY_VERIFY(drawn(&w, "GRAPH").contains("TVPLUS"));
    }

    // A day with the largest amounts a row can carry still draws; when a company's sum no number holds,
    // the graph says so above it, in the clerk's words, instead of an empty day, and says nothing again once
    // the sums can be made.
    void largestAmountsDrawAndAFailedSumIsTold() {
        // MOV's single sale already fills the 64-bit sum to its limit, and col holds the lowest
        // value there is. Both sums can still be made, so no notice appears.
        const qint64 maximo = std::numeric_limits<qint64>::max();
        venta(1, Hoy, 100, "MOV", maximo, "pedro");
        venta(2, Hoy, 200, "col", std::numeric_limits<qint64>::min(), "ana");
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* aviso = w.findChild<QLabel*>("AVISOGRAPH");
        QVERIFY(aviso);
        QVERIFY(!aviso->isVisible());
        QCOMPARE(shown(&w, "GRAPH").columns.size(), 2);
        // Compared in the window's own rows, because a chart value is a floating point number and
        // cannot hold this amount exactly.
        QCOMPARE(w.porTarjeta().at(0).valor, maximo);
        QTRY_VERIFY(drawn(&w, "GRAPH").contains("MOV") && drawn(&w, "GRAPH").contains("col"));

        // One cent more and MOV's sum no longer fits in 64 bits.
        venta(3, Hoy, 300, "MOV", 1, "pedro");
        w.findChild<QPushButton*>("REFRESHGRAPH")->click();
        QVERIFY(aviso->isVisible());
        QVERIFY2(aviso->text().startsWith("No se pudieron sumar las ventas del dia"), qPrintable(aviso->text()));
        // The whole graph is emptied, col included, although only MOV's sum failed. The notice
        // explains why there are no columns.
        QVERIFY(shown(&w, "GRAPH").columns.isEmpty());
        // The count of sales per seller is no sum of amounts: it still draws.
        w.findChild<QPushButton*>("REFRESHGRAPH:2")->click();
        QVERIFY(!w.findChild<QLabel*>("AVISOGRAPH:2")->isVisible());
        // The new sale is counted here: pedro has sales 1 and 3, ana has sale 2.
        QCOMPARE(shown(&w, "GRAPH:2").columns, QStringList({"pedro=2.00", "ana=1.00"}));

        {
            QSqlQuery q(storage::Database::connection());
            // Without the extra cent the sum fits again, so the next refresh must hide the notice
            // and bring back both columns.
            QVERIFY(q.exec("DELETE FROM Ventas WHERE NumeroTransaccion = 3"));
        }
        w.findChild<QPushButton*>("REFRESHGRAPH")->click();
        QVERIFY(!aviso->isVisible());
        QCOMPARE(shown(&w, "GRAPH").columns.size(), 2);
    }

    void refreshReadsItsOwnGraphAgain() {
        venta(1, Hoy, 100, "MOV", 100000, "pedro");
        wnVentasPorTarjeta w(nullptr, [] { return Hoy; });
        w.show();
        // Added after the window has read its data, so the graph must still show MOV alone until
        // its button is pressed.
        venta(2, Hoy, 200, "col", 25050, "ana");
        QCOMPARE(shown(&w, "GRAPH").columns, QStringList({"MOV=1000.00"}));
        w.findChild<QPushButton*>("REFRESHGRAPH")->click();
        QCOMPARE(shown(&w, "GRAPH").columns, QStringList({"MOV=1000.00", "col=250.50"}));
        // The two buttons are independent: refreshing by company leaves the sellers' graph with
        // its old data.
        QCOMPARE(shown(&w, "GRAPH:2").columns, QStringList({"pedro=1.00"})); // not yet
        w.findChild<QPushButton*>("REFRESHGRAPH:2")->click();
        QCOMPARE(shown(&w, "GRAPH:2").columns, QStringList({"pedro=1.00", "ana=1.00"}));
        // The rows keep cents, 25050, where the chart shows 250.50.
        QCOMPARE(w.porTarjeta().at(1).valor, qint64(25050));
    }
};

QTEST_MAIN(TestVentasPorTarjeta)
#include "tst_ventasportarjeta.moc"
