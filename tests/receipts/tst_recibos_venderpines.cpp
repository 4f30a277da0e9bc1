// The receipts of the PIN sale window (Consulta Legal, TITI Online, Mudis) against hand-written goldens,
// through the printer driver, on the serial port (a pseudo-terminal) and to the print file; their rows; their
// vouchers.
#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/VentasRows.h"
#include "receipts/recibos/RecibosVenderPines.h"

#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Both golden helpers fix the folder "pines". This one returns the text of a whole file, the next
// one a list of pieces with their flags for the driver comparison.
QString golden(const QString& name) {
    return goldenText(QStringLiteral("pines"), name);
}

QVector<RecordingPrinterDriver::Piece> piecesOf(const QString& name) {
    return goldenPieces(QStringLiteral("pines"), name);
}

// One value per receipt. The helpers below choose the settings, the sale, the operation and the
// layout by it, so one test body can run for all three products.
enum class Producto { ConsultaLegal, Titi, Mudis };

// The drawer kick and the TM-950 on, the cut switch off, two line feeds; the server's two lines.
void ajustes(Terminal& t, Producto p) {
    // The two field names do not tell what they switch here: GATEWAYSWITCH turns on the drawer
    // kick and USEFTP the TM-950 codes. switchesAndServerLines clears USEFTP and then expects no
    // 1B 7A.
    t.config.GATEWAYSWITCH = 1;
    t.config.USEFTP = 1;
    t.glo.CORTEPAPELTM = 0;
    t.glo.LFTM = 2;
    // The server's first line differs by product because it is part of the body for Consulta Legal
    // and Mudis. The row also keeps its beginning in RacZip.
    t.glo.MSG1 = p == Producto::ConsultaLegal ? QStringLiteral("2222-3333 ext 5")
                 : p == Producto::Mudis       ? QStringLiteral("www.mudis.example/canje")
                                              : QStringLiteral("Visite la tienda");
    // Set although it must not be printed: the tests look for this very text to prove its absence.
    t.glo.MSG2 = QStringLiteral("Gracias por su compra");
    t.deployment.setValue(QStringLiteral("WebConsultaLegal"), QStringLiteral("www.consultalegal.example"));
    t.deployment.setValue(QStringLiteral("WebTiti"), QStringLiteral("www.titi.example"));
    t.deployment.setValue(QStringLiteral("WebMudis"), QStringLiteral("www.mudis.example"));
}

// An approved sale of 2500 colones, held as 250000 hundredths. The correlative is fixed per
// product, so selling the same product twice in one Terminal produces a duplicate.
ResultadoVenta venta(Producto p) {
    ResultadoVenta s;
    s.valor = 250000;
    s.dias_exp = 90;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    // There is no default branch, so a compiler that checks enum switches can point out a product
    // added without its case.
    switch (p) {
    case Producto::ConsultaLegal:
        s.CiaPedida = QStringLiteral("CLE");
        s.correlativo = QStringLiteral("700101");
        s.pin = QStringLiteral("4821-3390-1177");
        s.num_serie = QStringLiteral("CL0000123456");
        // Text here, but a number in the row: "3" is stored in Tasa as 30000.
        s.CodigoTipoPin = QStringLiteral("3");
        s.NombreTipoPin = QStringLiteral("Consulta Familiar");
        break;
    case Producto::Titi:
        s.CiaPedida = QStringLiteral("TITI");
        s.correlativo = QStringLiteral("700102");
        s.pin = QStringLiteral("TT9X-44KQ-PL20");
        s.num_serie = QStringLiteral("TT0000555001");
        s.CodigoTipoPin = QStringLiteral("20");
        s.NombreTipoPin = QStringLiteral("Paquete Juegos 2500");
        break;
    case Producto::Mudis:
        s.CiaPedida = QStringLiteral("MUD");
        s.correlativo = QStringLiteral("700103");
        s.pin = QStringLiteral("7730-1184-5521");
        s.num_serie = QStringLiteral("MD0000777003");
        s.CodigoTipoPin = QStringLiteral("12");
        s.NombreTipoPin = QStringLiteral("Funda Celular");
        break;
    }
    return s;
}

// Passes on the operation's own result, which tells whether the row was recorded, not whether the
// receipt was printed. A duplicate gives false and still prints.
bool imprimir(Producto p, const ResultadoVenta& s, Terminal& t) {
    switch (p) {
    case Producto::ConsultaLegal:
        return ImprimirReciboConsultaLegal(s, *t.ctx);
    case Producto::Titi:
        return ImprimirReciboTitiOnline(s, *t.ctx);
    case Producto::Mudis:
        return ImprimirReciboMudis(s, *t.ctx);
    }
    // Reached only with a value outside the enum. Returning false makes the calling QVERIFY fail.
    return false;
}

// Gives the layout that render() turns into bytes, so a test can examine a receipt without any
// printer or port.
ReceiptLayout layout(Producto p, const ResultadoVenta& s, const Terminal& t) {
    switch (p) {
    case Producto::ConsultaLegal:
        return reciboConsultaLegal(s, *t.ctx);
    case Producto::Titi:
        return reciboTitiOnline(s, *t.ctx);
    case Producto::Mudis:
        return reciboMudis(s, *t.ctx);
    }
    return {};
}
} // namespace

// Has to stand at global scope and before the test class, because addColumn<Producto> and QFETCH
// carry the enum inside Qt's variant type.
Q_DECLARE_METATYPE(Producto)

class TestRecibosVenderPines : public QObject {
    Q_OBJECT

    static void productos() {
        // Shared by the three _data slots that need nothing but the product and its golden name.
        // It stands outside the slots section, so QTest does not run it as a test.
        QTest::addColumn<Producto>("producto");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("Consulta Legal") << Producto::ConsultaLegal << "consulta_legal";
        QTest::newRow("TITI Online") << Producto::Titi << "titi";
        QTest::newRow("Mudis") << Producto::Mudis << "mudis";
    }

  private slots:
    void driverGoldens_data() { productos(); }
    void driverGoldens() {
        QFETCH(Producto, producto);
        QFETCH(QString, nombre);
        Terminal t;
        ajustes(t, producto);
        // Zero selects the printer driver, and 1 in the serial test selects the port.
        t.config.RS232 = 0;
        QVERIFY(imprimir(producto, venta(producto), t));
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QVERIFY(t.question.asked.isEmpty()); // a PIN prints without asking
        QCOMPARE(t.driver.jobs.size(), 1);
        QVERIFY(t.driver.lastJob()->finalised);
        QString why;
        // The golden names are built from the data row, for example "titi" gives titi_driver.txt.
        QVERIFY2(samePieces(t.driver.lastJob()->pieces, piecesOf(nombre + "_driver.txt"), &why), qPrintable(why));
    }

    // The serial text on the port and, in print-to-file mode, in the file (mode 0600) with the port unopened:
    // all three follow the switch.
    void serialGoldens_data() { productos(); }
    void serialGoldens() {
        QFETCH(Producto, producto);
        QFETCH(QString, nombre);
        // A single expected text serves the rendered bytes, the port and the file, so the three
        // cannot drift apart unnoticed.
        const QByteArray expected = readable(golden(nombre + "_serial.txt"));
        {
            Terminal t;
            ajustes(t, producto);
            const RenderedReceipt r =
                render(layout(producto, venta(producto), t), ReceiptSettings::from(t.config, t.glo).switches);
            // Checked before the first element is used, since an empty list would make the index
            // invalid.
            QCOMPARE(r.serialTexts.size(), 1);
            QString why;
            QVERIFY2(sameText(r.serialTexts[0], expected, &why), qPrintable(why));
        }
        {
            // A new Terminal is needed because the sale is the same one each time: in a shared one
            // the second attempt would be refused as a duplicate and imprimir would return false.
            Terminal t;
            ajustes(t, producto);
            PseudoTerminal pty;
            QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
            t.config.RS232 = 1;
            t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
            QVERIFY(imprimir(producto, venta(producto), t));
            QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
            QString why;
            QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
            // readPrinted was asked for the expected length, so surplus bytes could go unseen.
            // Finding the port empty afterwards rules them out.
            QVERIFY(pty.readAvailable().isEmpty());
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
        {
            Terminal t;
            ajustes(t, producto);
            QTemporaryDir dir;
            // Both settings are on: print-to-file must win over the serial port.
            t.config.RS232 = 1;
            t.glo.IMPRIMIRARCHIVO = 1;
            t.glo.NOMBREARCIVO = dir.filePath("recibo.txt");
            // A port that cannot open: opening it would be reported.
            t.deployment.setValue(QStringLiteral("com1"), dir.filePath("no-existe/tty"));
            QVERIFY(imprimir(producto, venta(producto), t));
            QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
            QFile f(dir.filePath("recibo.txt"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Masks out the owner's bits and requires that group and others can neither read nor
            // write. The receipt holds a usable PIN.
            QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            QString why;
            QVERIFY2(sameText(f.readAll(), expected, &why), qPrintable(why));
        }
    }

    // Without the TM-950 switch no 1B 7A anywhere; with the cut switch the cut comes before tm950 off; the
    // footer lines are never printed; a blank GLO:MSG1 leaves an empty body line.
    void switchesAndServerLines_data() { productos(); }
    void switchesAndServerLines() {
        QFETCH(Producto, producto);
        Terminal t;
        ajustes(t, producto);
        // Reverses the settings made by ajustes: the TM-950 codes go off and the cut goes on, and
        // the server's first line is emptied to see what its place looks like.
        t.config.USEFTP = 0;
        t.glo.CORTEPAPELTM = 1;
        t.glo.MSG1.clear();
        const RenderedReceipt r =
            render(layout(producto, venta(producto), t), ReceiptSettings::from(t.config, t.glo).switches);
        // value(0) yields an empty array if nothing was rendered. The endsWith check below then
        // fails normally instead of an index going out of range.
        const QByteArray serial = r.serialTexts.value(0);
        QVERIFY(!serial.contains("\x1B\x7A"));
        // The cut followed by the initialise code must be the very end, so nothing can be printed
        // after the paper is cut.
        QVERIFY(serial.endsWith(escpos::bytes(Term::Cut) + escpos::bytes(Term::Init)));
        QVERIFY(!serial.contains("Gracias por su compra"));
        // Besides the serial text, the driver pieces are checked: a non-zero flag may appear only
        // on the two drawer kicks and the cut, so ordinary text must have flag 0.
        for (const auto& p : r.pieces) {
            QVERIFY(p.flag == 0 || p.text == escpos::bytes(Term::Kick1) || p.text == escpos::bytes(Term::Kick2) ||
                    p.text == escpos::bytes(Term::Cut));
            QVERIFY(!p.text.contains("Gracias por su compra"));
        }
        // The two line feeds in a row are the empty line left where the server's text would stand.
        // The line must remain, or the rest of the receipt would move up.
        if (producto == Producto::ConsultaLegal)
            QVERIFY(serial.contains("Para hacer su consulta marque:         \n\nDe lunes"));
        if (producto == Producto::Mudis)
            QVERIFY(serial.contains("Para bajar su MUDIS ingrese al sitio:  \n\nSeleccione"));
    }

    // Control bytes in a server's text or a type name never reach the printer.
    void controlBytesAreDropped() {
        Terminal t;
        ajustes(t, Producto::ConsultaLegal);
        // Only the escape byte is removed. 69 is the ordinary letter i, so "2222", 1B, 69, "-3333"
        // prints as 2222i-3333 and can no longer act as a printer command.
        t.glo.MSG1 = QStringLiteral("2222\x1B\x69-3333");
        ResultadoVenta s = venta(Producto::ConsultaLegal);
        s.NombreTipoPin = QStringLiteral("Consulta\x1B@ Familiar");
        const RenderedReceipt r = render(reciboConsultaLegal(s, *t.ctx), ReceiptSettings::from(t.config, t.glo).switches);
        QVERIFY(r.serialTexts[0].contains("\n2222i-3333\n"));
        QVERIFY(r.serialTexts[0].contains("\nConsulta@ Familiar\n"));
    }

    // The row: the PIN scrambled, the type code as a number in VENT:Tasa, the first 20 characters of the
    // server's line in VENT:RacZip; no dollars, no hours.
    void rows_data() {
        QTest::addColumn<Producto>("producto");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<qint64>("tasa");
        QTest::addColumn<QString>("msg1");
        QTest::addColumn<QString>("racZip");
        // Tasa is the type code times 10000, so "3" gives 30000. The server's line is cut after 20
        // characters, which ends it at "Llame al 2222-3333 d".
        QTest::newRow("Consulta Legal, type 3")
            << Producto::ConsultaLegal << "3" << qint64(30000) << "Llame al 2222-3333 de 8 a 5" << "Llame al 2222-3333 d";
        QTest::newRow("TITI, type 20") << Producto::Titi << "20" << qint64(200000) << "Codigo en limpio" << "Codigo en limpio";
        // 32767 is the largest code that fits in a signed 16-bit number. Cutting the text to 20
        // characters drops the x and leaves three blanks, which are not expected in RacZip.
        QTest::newRow("Mudis, clipped") << Producto::Mudis << "32767" << qint64(327670000) << "www.mudis.example   x"
                                        << "www.mudis.example";
        // A code that is not a number, or is too large as in the next row, is stored as 0. The
        // sale itself is still recorded.
        QTest::newRow("a code the table cannot key") << Producto::Titi << "A7" << qint64(0) << "" << "";
        QTest::newRow("a code beyond 16 bits") << Producto::Mudis << "40000" << qint64(0) << "" << "";
    }
    void rows() {
        QFETCH(Producto, producto);
        QFETCH(QString, codigo);
        QFETCH(QString, msg1);
        Terminal t;
        t.glo.MSG1 = msg1;
        ResultadoVenta s = venta(producto);
        s.CodigoTipoPin = codigo;
        QVERIFY(imprimir(producto, s, t));
        const auto rows = t.rows();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& r = rows[0];
        QCOMPARE(r.CodigoCompania, s.CiaPedida);
        QCOMPARE(r.NumeroTransaccion, s.correlativo.toLongLong());
        // The stored PIN is compared after being unscrambled, which shows that it can be recovered
        // for a later use.
        QCOMPARE(t.scrambler.apply(r.PinSecreto), s.pin);
        QCOMPARE(r.NumeroSerieTarjeta, s.num_serie);
        QCOMPARE(r.ValorTarjeta, qint64(250000));
        QCOMPARE(r.DiasDuracion, qint64(90));
        QCOMPARE(r.FechaTransaccion, day(2024, 3, 5));
        QCOMPARE(r.HoraTransaccion, time(9, 30));
        // The expiry is pinExpiryDay(), which takes no data from the sale. The 90 days are kept
        // apart in DiasDuracion.
        QCOMPARE(r.FechaVencimiento, pinExpiryDay());
        QCOMPARE(r.CodigoVendedor, QString("mrojas"));
        // Tasa and RacZip are taken straight from the data row by QTEST, so they need no QFETCH.
        QTEST(r.Tasa, "tasa");
        QTEST(r.RacZip, "racZip");
        QCOMPARE(r.ValorDolar, qint64(0));
        QCOMPARE(r.RacHoras, qint64(0));
    }

    void vouchers_data() {
        QTest::addColumn<Producto>("producto");
        QTest::addColumn<QString>("report");
        QTest::newRow("Consulta Legal") << Producto::ConsultaLegal << "repConsultaLegal";
        // The report for TITI has a name that does not resemble the product, so the pairing is
        // fixed here.
        QTest::newRow("TITI Online") << Producto::Titi << "repZunMusic";
        QTest::newRow("Mudis") << Producto::Mudis << "repMudis";
    }
    void vouchers() {
        QFETCH(Producto, producto);
        QFETCH(QString, report);
        // Printer kinds 1 to 3 send the sale to a voucher report and leave the driver untouched.
        // The new Terminal in each pass avoids a duplicate correlative.
        for (qint64 kind : {1, 2, 3}) {
            Terminal t;
            t.config.TipoImpresora = kind;
            QVERIFY(imprimir(producto, venta(producto), t));
            QCOMPARE(t.vouchers.reports, QStringList{report});
            QCOMPARE(t.vouchers.rows.value(0).CodigoCompania, venta(producto).CiaPedida);
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
    }

    // A correlativo already recorded: the error names the transaction and the PIN, and the receipt still
    // goes out.
    void aRepeatedTransactionStillPrints() {
        Terminal t;
        QVERIFY(ImprimirReciboTitiOnline(venta(Producto::Titi), *t.ctx));
        // Forgets the first receipt, so that the job counted at the end can only belong to the
        // repeated sale.
        t.driver.jobs.clear();
        // False reports the row that could not be added. The table keeps its one earlier row.
        QVERIFY(!ImprimirReciboTitiOnline(venta(Producto::Titi), *t.ctx));
        QCOMPARE(t.rows().size(), 1);
        QCOMPARE(t.messages.shown.size(), 1);
        QVERIFY(t.messages.shown[0].text.startsWith("Error Agregando en archivo local de ventas"));
        QVERIFY(t.messages.shown[0].text.contains("700102"));
        // The PIN has to be in the message, since no row holds it for this second sale.
        QVERIFY(t.messages.shown[0].text.contains("TT9X-44KQ-PL20"));
        QCOMPARE(t.driver.jobs.size(), 1);
        QVERIFY(t.driver.printed().contains("TT9X-44KQ-PL20\n"));
    }
};

// As the tests need no screen, the main function creates an application object without a GUI.
QTEST_GUILESS_MAIN(TestRecibosVenderPines)
#include "tst_recibos_venderpines.moc"
