// The Registro Unico voucher, reached by its name as the payment and the reprint reach it: drawn to a PDF and
// read back with poppler. The transaction number plain after "Correlativo:" and grouped after "Numero Recibo:",
// the customer and event from the RUVentas row, the user signed in now after "Por:", the serial in bold.
#include "tst_voucherfixture.h"

#include <QTemporaryDir>

using namespace voucherfixture;

namespace {
// The same text goes into the sale's NOMBREIMPRESORA and into the printer list given to the PDF
// output. unknownPrinter breaks that match by listing only "Otra".
const QString Printer = QStringLiteral("Laser de oficina");

// The texts are chosen so that a value taken from the wrong place shows: seller code "cajero1"
// against the signed-in "Luis Vargas", and "Recoleccion" in PinSecreto against the longer event
// "Recoleccion de basura". PinSecreto is stored clear here, not scrambled as in the fixture's
// sale().
VoucherSale pagoRU() {
    VoucherSale s;
    s.venta.NumeroTransaccion = 1234567;
    s.venta.NumeroSerieTarjeta = "123-99";
    // In cents: 500000 is what the voucher prints as 5,000.
    s.venta.ValorTarjeta = 500000;
    s.venta.FechaTransaccion = storage::clock::dayNumber(QDate(2024, 3, 15));
    s.venta.HoraTransaccion = storage::clock::timeNumber(QTime(14, 5));
    s.venta.CodigoVendedor = "cajero1";
    s.venta.CodigoCompania = "RU";
    s.venta.PinSecreto = "Recoleccion";
    s.config.CODIGO = 1;
    s.config.NUMERODETALLISTA = "1020304";
    s.config.NOMBREDETALLISTA = "Pulperia Esquina";
    s.config.NOMBREIMPRESORA = Printer;
    s.nombreVendedor = "Luis Vargas";
    // Carries the same serial and amount as the sale above. The identity number, the name and the
    // full event text stand only in this row, so finding them in the PDF proves the row was read.
    s.ruVentas = storage::RUVentas{0, "123-99", "1-0234-0567", "Ana Solis", "Recoleccion de basura", 500000};
    return s;
}
} // namespace

class TstVoucherRU : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

  private slots:
    // Registers the compiled-in resources by hand, which Qt requires when they come from a static
    // library, and must run before anything is drawn.
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.isValid());
    }

    void printedByName() {
        const auto member = voucherMemberNamed(QStringLiteral("printRUWindows"));
        QVERIFY(member.has_value());
        const QString pdf = dir_.filePath("ru.pdf");
        ProcessState glo = globals();
        // globals() leaves this at 0; with 1 the voucher goes straight to the printer, so one call
        // on the output is expected below.
        glo.VistaPreliminarPin = 1;
        PdfVoucherOutput output(pdf, {Printer});
        RecordingLauncher launcher;
        VoucherPrinter printer(glo, Scrambler(ScrambleKey), webAddresses(), output,
                               CashDrawer(QStringLiteral("/opt/vexa/bin/abrir-gaveta"), launcher));
        QStringList reports;
        printer.report = [&](const QString& m) { reports << m; };
        const VoucherResult r = printer.printRUWindows(pagoRU());
        QCOMPARE(r.status, VoucherResult::Status::Printed);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(" / ")));
        // serialInBold shows that this layout does ask for the drawer, so the empty list means the
        // sale's switch held it back.
        QVERIFY(launcher.starts.isEmpty()); // CON:GATEWAYSWITCH = 0
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].printer, Printer);
        QCOMPARE(pdfPages(pdf), 1);
        // Blanks and line breaks are folded first, so a label and its value match as one phrase
        // wherever the line broke.
        const QString text = joined(pdfText(pdf));
        for (const char* phrase : {"REGISTRO UNICO", "Correlativo: 1234567", "Numero Recibo: 1,234,567",
                                   "Identidad: 1-0234-0567", "Nombre: Ana Solis", "Evento: Recoleccion de basura",
                                   "Serie: 123-99", "Por: Luis Vargas", "RED ZUN", "5,000"})
            QVERIFY2(text.contains(QLatin1String(phrase)), qPrintable(QString(phrase) + " in: " + text));
        QVERIFY(!text.contains("cajero1"));

        const VoucherLayout layout = voucherLayout(*member);
        QCOMPARE(layout.bandInches(), QSizeF(3.26, 4.646));
        // PDF points, 72 to the inch: 3.26 x 4.646 in gives 234.72 x 334.51. The loop allows half
        // a point of rounding on each side.
        const QRectF band(QPointF(0, 0), layout.bandInches() * 72.0);
        for (const Word& w : pdfWords(pdf))
            QVERIFY2(band.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box), qPrintable(w.text));
    }

    // Reads the layout description, not the PDF, because the text read back says nothing of
    // weight. Without the found flag the test would pass when no item carried the serial field.
    void serialInBold() {
        const VoucherLayout l = voucherLayout(VoucherMember::printRUWindows);
        bool found = false;
        for (const VoucherRow& row : l.columns.value(0).rows)
            for (const VoucherItem& item : row.items)
                if (item.kind == VoucherItem::Kind::Field && item.text == "VENT:NumeroSerieTarjeta") {
                    QCOMPARE(item.style.bold, 1);
                    found = true;
                }
        QVERIFY(found);
        QVERIFY(l.opensDrawer);
    }

    // A printer that is missing from the terminal is an error told to the clerk, never a file.
    void unknownPrinter() {
        // The path must stay free of a file, so it is not shared with printedByName, which writes
        // its own PDF in the same directory.
        const QString pdf = dir_.filePath("ninguna.pdf");
        PdfVoucherOutput output(pdf, {QStringLiteral("Otra")});
        RecordingLauncher launcher;
        const ProcessState glo = globals();
        VoucherPrinter printer(glo, Scrambler(ScrambleKey), webAddresses(), output,
                               CashDrawer(QStringLiteral("/opt/vexa/bin/abrir-gaveta"), launcher));
        QStringList reports;
        printer.report = [&](const QString& m) { reports << m; };
        const VoucherResult r = printer.printRUWindows(pagoRU());
        QVERIFY(!r.printed());
        QCOMPARE(reports.size(), 1);
        QVERIFY(!QFile::exists(pdf));
    }
};

// The moc include after this line has to follow the class, since a class with Q_OBJECT is defined
// in this .cpp and not in a header.
QTEST_MAIN(TstVoucherRU)
#include "tst_voucher_ru.moc"
