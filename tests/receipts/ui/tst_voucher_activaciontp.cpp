// The TelePlus activation voucher, reached by its name as the sale recording and the reprint reach it:
// drawn to a PDF and read back with poppler against a hand-written golden; the seller's stored login after
// "Por:", never the drawer.
#include "tst_voucherfixture.h"

#include <QTemporaryDir>

using namespace voucherfixture;

namespace {
const QString Printer = QStringLiteral("Termica del mostrador");

VoucherSale activacion() {
    VoucherSale s;
    s.venta.NumeroTransaccion = 123456;
    s.venta.PinSecreto = "Luis Mora"; // the collection name of the window, not printed here
    s.venta.NumeroSerieTarjeta = "TVP-998877";
    s.venta.ValorTarjeta = 1500000;
    s.venta.FechaTransaccion = storage::clock::dayNumber(QDate(2024, 3, 16));
    s.venta.HoraTransaccion = storage::clock::timeNumber(QTime(9, 0));
    s.venta.CodigoVendedor = "maria";
    s.venta.CodigoCompania = "TVPACT";
    s.venta.RacZip = "Jose Pena Hernandez";
    s.config.CODIGO = 1;
    s.config.NUMERODETALLISTA = "1020304";
    s.config.NOMBREDETALLISTA = "Pulperia Esquina";
    s.config.NOMBREIMPRESORA = Printer;
    s.config.GATEWAYSWITCH = 1;
    s.nombreVendedor = "Luis Vargas"; // the user signed in now (on a reprint): not the seller
    return s;
}

QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.simplified().isEmpty())
            out << l.simplified();
    return out;
}
} // namespace

class TstVoucherActivacionTP : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.isValid());
    }

    void printedByNameWithoutTheDrawer() {
        const auto member = voucherMemberNamed(QStringLiteral("ImprimirActivacionTP"));
        QVERIFY(member.has_value());
        QCOMPARE(voucherMemberName(*member), QStringLiteral("ImprimirActivacionTP"));
        const QString pdf = dir_.filePath("activacion.pdf");
        ProcessState glo = globals();
        glo.VistaPreliminarPin = 1; // straight to the printer
        PdfVoucherOutput output(pdf, {Printer});
        RecordingLauncher launcher;
        VoucherPrinter printer(glo, Scrambler(ScrambleKey), webAddresses(), output,
                               CashDrawer(QStringLiteral("/opt/vexa/bin/abrir-gaveta"), launcher));
        QStringList reports;
        printer.report = [&](const QString& m) { reports << m; };
        const VoucherResult r = printer.ImprimirActivacionTP(activacion());
        QCOMPARE(r.status, VoucherResult::Status::Printed);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(" / ")));
        QVERIFY(launcher.starts.isEmpty()); // CON:GATEWAYSWITCH = 1, and still no drawer
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].printer, Printer);

        QCOMPARE(pdfPages(pdf), 1);
        const QString text = joined(pdfText(pdf));
        QVERIFY2(text.contains("TelePlus Activacion"), qPrintable(text));
        QVERIFY2(text.contains("Por: maria"), qPrintable(text));
        QVERIFY(!text.contains("Luis Vargas"));
        QVERIFY(text.contains("2286-3344"));

        // Every word inside the 3.260 x 4.490 in band.
        const VoucherLayout layout = voucherLayout(*member);
        QCOMPARE(layout.bandInches(), QSizeF(3.26, 4.49));
        const QRectF band(QPointF(0, 0), layout.bandInches() * 72.0);
        for (const Word& w : pdfWords(pdf))
            QVERIFY2(band.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box), qPrintable(w.text));

        QFile golden(QStringLiteral(VEXA_TEST_DATA "/vouchers/ImprimirActivacionTP.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QStringList expected = lines(QString::fromUtf8(golden.readAll()));
        const QStringList actual = lines(run("pdftotext", {"-layout", pdf, "-"}));
        for (int i = 0; i < std::max(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.value(i, "<missing>"), expected.value(i, "<missing>"));
    }

    // The items' styles as the voucher gives them.
    void titleAndSerialStyles() {
        const VoucherLayout l = voucherLayout(VoucherMember::ImprimirActivacionTP);
        QCOMPARE(l.columns.size(), 1);
        const QVector<VoucherRow>& rows = l.columns[0].rows;
        QCOMPARE(rows.first().items[0].text, QString("TelePlus Activacion"));
        QCOMPARE(rows.first().items[0].style.size, 14.0);
        QCOMPARE(rows.first().items[0].style.bold, 1);
        QCOMPARE(l.bandFont.family, QString("Times New Roman"));
        QCOMPARE(l.bandFont.size, 11.0);
        QVERIFY(!l.opensDrawer);
    }
};

QTEST_MAIN(TstVoucherActivacionTP)
#include "tst_voucher_activaciontp.moc"
