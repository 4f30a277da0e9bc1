// The top-up receipts of Kolbi, Full Movil and Tuyo against hand-written goldens on every channel: the
// printer driver, the serial port (a pseudo-terminal) and the print-to-file text; channel failures are
// reported.

#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/SerialSpool.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/ReciboRecarga.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <sys/stat.h>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Full Movil and Tuyo with every switch off and only the second footer line.
void setUpB(Terminal& t) {
    withoutSwitches(t);
    // Only the second footer line is filled, so these goldens show the layout with the first one
    // absent.
    t.glo.MSG2 = QStringLiteral("Promo: 2x1 en PINES");
    t.deployment.setValue(QString::fromLatin1(WebFullMovilKey), QStringLiteral("www.fullmovil.example"));
}

// Kolbi's set-up, printing to the serial port on the other side of `pty`.
void kolbiOnSerialPort(Terminal& t, const PseudoTerminal& pty) {
    withFooterSwitches(t); // Kolbi with the footer switches
    // This switch picks the serial port instead of the driver; the file switch, when it is 1,
    // still goes before it.
    t.config.RS232 = 1;
    // The com1 setting holds a device path. The receipt code opens the slave end while the test
    // reads the other, so the pseudo-terminal must be open before this call and stay alive until
    // the text has been read.
    t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
}

// Builds a successful top-up for one operator code. ICETA, which is Kolbi, has its own values; the
// other two share theirs except for the transaction id. The favourite's name is set for every
// operator, so the Full Movil goldens also show that it is left out there.
ResultadoVenta sale(const QString& cia) {
    ResultadoVenta r;
    r.CiaPedida = cia;
    r.errorcode = QStringLiteral("00");
    r.errordes = QStringLiteral("Recarga exitosa");
    r.estadorecarga = 1;
    r.detallerecarga = QStringLiteral("Aplicada");
    r.dias_exp = 30;
    r.NombreFavorito = QStringLiteral("Ana Mora");
    if (cia == QLatin1String("ICETA")) {
        r.correlativo = QStringLiteral("123456");
        r.telefono = QStringLiteral("50688887777");
        r.ice_transid = QStringLiteral("12345678");
        // Hundredths again: 150050 is 1500.50, an amount with cents, while the other operators get
        // a round 1000.00.
        r.valor = 150050;
        r.fecha = day(2024, 3, 15);
        r.hora = time(14, 5);
    } else {
        r.correlativo = QStringLiteral("654321");
        r.telefono = QStringLiteral("88887777");
        // The ids are texts: one has letters and the other leading zeros, and both would be lost
        // if the id were turned into a number.
        r.ice_transid =
            cia == QLatin1String("FMOVIL") ? QStringLiteral("FM00012345") : QStringLiteral("000987");
        r.valor = 100000;
        r.fecha = day(2024, 12, 1);
        r.hora = time(9, 0);
    }
    return r;
}

// Picks the receipt routine from the sale's own operator code, so the sale and the routine cannot
// disagree. A code other than ICETA or FMOVIL ends in the Tuyo routine, a mistyped one included.
void run(const ResultadoVenta& s, Terminal& t, TopUpWindow& w) {
    if (s.CiaPedida == QLatin1String("ICETA"))
        ImprimirReciboRecargaKolbi(s, *t.ctx, w);
    else if (s.CiaPedida == QLatin1String("FMOVIL"))
        ImprimirReciboRecargaFullMovil(s, *t.ctx, w);
    else
        ImprimirReciboRecargaTuyo(s, *t.ctx, w);
}
} // namespace

// Each test builds its own Terminal, but the spool that feeds the serial port is one for the whole
// process. QtTest calls init() before each test function and before each of its data rows, so a
// text still on its way cannot run into the next row.
class TestReciboRecarga : public QObject {
    Q_OBJECT
  private slots:
    // A receipt of the test before may still be leaving its port: each test starts with the spool idle.
    void init() { QTRY_VERIFY(SerialSpool::process().idle()); }
    void goldens_data();
    void goldens();
    void printToFileOnlyWhenSwitchIsOne();
    void serialPortFailureIsReported();
    void serialWriteFailureIsReportedWhenItHappens_data();
    void serialWriteFailureIsReportedWhenItHappens();
    void fileFailureIsReported();
    void driverFinaliseFailureIsReported();
    void twoTopUpsFromOneWindowAreSeparateTexts();
    void controlBytesInServerTextsNeverReachThePort();
    void favouriteLinesOnlyForKolbiAndTuyo_data();
    void favouriteLinesOnlyForKolbiAndTuyo();
};

void TestReciboRecarga::goldens_data() {
    QTest::addColumn<QString>("cia");
    QTest::addColumn<int>("out");
    QTest::addColumn<QString>("golden");
    QTest::newRow("Kolbi driver") << "ICETA" << int(PrintedTo::Driver) << "kolbi_driver.txt";
    QTest::newRow("Kolbi serial") << "ICETA" << int(PrintedTo::Serial) << "kolbi_serial.txt";
    // The file rows name the serial goldens: what goes to a file must be the same text that would
    // go to the port.
    QTest::newRow("Kolbi file") << "ICETA" << int(PrintedTo::File) << "kolbi_serial.txt";
    QTest::newRow("Full Movil driver") << "FMOVIL" << int(PrintedTo::Driver) << "fullmovil_driver.txt";
    QTest::newRow("Full Movil serial") << "FMOVIL" << int(PrintedTo::Serial) << "fullmovil_serial.txt";
    QTest::newRow("Full Movil file") << "FMOVIL" << int(PrintedTo::File) << "fullmovil_serial.txt";
    QTest::newRow("Tuyo driver") << "TUYO" << int(PrintedTo::Driver) << "tuyo_driver.txt";
    QTest::newRow("Tuyo serial") << "TUYO" << int(PrintedTo::Serial) << "tuyo_serial.txt";
}

// Prints one sale on one channel and compares it with its golden, then checks that the other
// channels stayed untouched. The window must close and one row must be stored whatever the
// channel.
void TestReciboRecarga::goldens() {
    QFETCH(QString, cia);
    QFETCH(int, out);
    QFETCH(QString, golden);
    Terminal t;
    if (cia == QLatin1String("ICETA"))
        withFooterSwitches(t); // Kolbi with the footer switches
    else
        setUpB(t);
    PseudoTerminal pty;
    QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
    sendTo(t, PrintedTo(out), pty, QStringLiteral("recibo.prn"));
    // Replaces the plain name after sendTo, so this spelling is the one the receipt code sees:
    // ".\recibo.prn" with blanks behind it must end up as recibo.prn in the terminal's folder.
    if (out == int(PrintedTo::File))
        t.glo.NOMBREARCIVO = QStringLiteral(".\\recibo.prn   "); // the trailing blanks are not part of the name
    FakeTopUpWindow w;
    run(sale(cia), t, w);
    QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(QStringLiteral(" / "))));
    QCOMPARE(w.actions, QStringList{QStringLiteral("cerrar")});
    QCOMPARE(t.rows().size(), 1);
    verifyPrinted(t, PrintedTo(out), pty, QStringLiteral("recibo.prn"), golden);
    // A failed check inside verifyPrinted returns from that helper only. Without this test the
    // code below would go on and use a last job that may not exist.
    if (QTest::currentTestFailed())
        return;
    switch (PrintedTo(out)) {
    case PrintedTo::Driver:
        QCOMPARE(t.driver.lastJob()->printerName, QStringLiteral("TM220"));
        QVERIFY(t.driver.lastJob()->finalised);
        QVERIFY(pty.readAvailable().isEmpty());
        break;
    case PrintedTo::Serial:
        // verifyPrinted has already taken the expected text, so anything still waiting here would
        // be a second copy or stray bytes after the receipt.
        QVERIFY(pty.readAvailable().isEmpty());
        QVERIFY(t.driver.initialiseCalls.isEmpty());
        break;
    case PrintedTo::File: {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(t.folder.filePath(QStringLiteral("recibo.prn"))).constData(), &st), 0);
        // The receipt file may be read and written by its owner only. The mask drops the file type
        // bits that st_mode also holds.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QVERIFY(t.driver.initialiseCalls.isEmpty());
        break;
    }
    }
}

void TestReciboRecarga::printToFileOnlyWhenSwitchIsOne() {
    Terminal t;
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    kolbiOnSerialPort(t, pty);
    // Any value but 1 has to leave the file switch off. With 2 and a valid file name the receipt
    // must still go to the serial port, so a test for "not zero" in the receipt code would fail
    // here.
    t.glo.IMPRIMIRARCHIVO = 2;
    t.glo.NOMBREARCIVO = QStringLiteral("recibo.prn");
    FakeTopUpWindow w;
    run(sale(QStringLiteral("ICETA")), t, w);
    const QByteArray expected = goldenSerial(QStringLiteral("kolbi_serial.txt"));
    QCOMPARE(fakes::readPrinted(pty, expected.size()), expected);
    QVERIFY(!QFileInfo::exists(t.folder.filePath(QStringLiteral("recibo.prn"))));
    QVERIFY(t.messages.shown.isEmpty());
}

void TestReciboRecarga::serialPortFailureIsReported() {
    Terminal t;
    t.config.RS232 = 1;
    // A path inside the test's own folder that nothing has created, so opening it fails on any
    // machine.
    t.deployment.setValue(QStringLiteral("com1"), t.folder.filePath(QStringLiteral("no-such-port")));
    FakeTopUpWindow w;
    run(sale(QStringLiteral("ICETA")), t, w);
    // Opening the port fails while the sale's routine is still running, so the message is already
    // there on return and no waiting is needed, unlike a failure while writing.
    QCOMPARE(t.messages.shown.size(), 1);
    QVERIFY2(t.messages.shown[0].text.startsWith(QStringLiteral("No se pudo abrir el puerto serial com1")),
             qPrintable(t.messages.shown[0].text));
    QVERIFY(t.messages.shown[0].text.endsWith(QStringLiteral("|El recibo no se imprimio.")));
    QCOMPARE(t.messages.shown[0].title, QStringLiteral("Mensaje"));
    QCOMPARE(t.rows().size(), 1); // the sale stays recorded
    QCOMPARE(w.actions, QStringList{QStringLiteral("cerrar")});
}

// The receipt leaves the port after the sale's routine has returned; a printer that goes away meanwhile is
// still reported to the clerk: through the printer's own messages while it is there, the application's once
// it is gone (its window closed).
void TestReciboRecarga::serialWriteFailureIsReportedWhenItHappens_data() {
    QTest::addColumn<bool>("printerGone");
    QTest::newRow("window still open") << false;
    QTest::newRow("window closed") << true;
}

void TestReciboRecarga::serialWriteFailureIsReportedWhenItHappens() {
    QFETCH(bool, printerGone);
    clerk::RecordingMessages application;
    // The default sink is shared by the process and points to a local object. The guard clears it
    // on every way out, including the early return of a failed check, and runs before
    // `application` is destroyed because it was declared after it.
    clerk::setDefaultSink(&application);
    auto restore = qScopeGuard([] { clerk::setDefaultSink(nullptr); });
    Terminal t;
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    kolbiOnSerialPort(t, pty);
    FakeTopUpWindow w;
    clerk::RecordingMessages own;
    // A printer of its own, held by pointer, so that the test can destroy it while its text is
    // still in the spool. `own` is declared before it because the printer reports to it and must
    // not outlive it.
    auto printer = std::make_unique<ReceiptPrinter>(t.driver, t.deployment, own);
    const SaleContext& ctx = *t.ctx;
    // The terminal's context with only the printer and the messages exchanged. The values are
    // given by position, so they must follow the order of SaleContext's fields.
    SaleContext withPrinter{ctx.config, ctx.glo, ctx.deployment, ctx.sellerLogin, ctx.sellerName, ctx.scrambler,
                            ctx.ventas, *printer, own, ctx.question, ctx.vouchers};
    // Called directly, because run() would use the terminal's own context and with it the other
    // printer.
    ImprimirReciboRecargaKolbi(sale(QStringLiteral("ICETA")), withPrinter, w);
    QCOMPARE(t.rows().size(), 1);
    QVERIFY(own.shown.isEmpty()); // handed to the port: nothing has failed yet
    // The order matters: the sale is handed over first, then the printer goes, and only then does
    // the line drop, so the failure finds its printer already gone.
    if (printerGone)
        printer.reset();
    pty.hangUp();
    clerk::RecordingMessages& told = printerGone ? application : own;
    // The failure comes in later through the event loop, so the check is repeated until the
    // message arrives or the time runs out.
    QTRY_COMPARE(told.shown.size(), 1);
    QVERIFY2(told.shown[0].text.startsWith(QStringLiteral("No se pudo escribir en el puerto serial com1: ")),
             qPrintable(told.shown[0].text));
    QVERIFY(told.shown[0].text.endsWith(QStringLiteral("|El recibo no se imprimio.")));
    QCOMPARE(told.shown[0].title, QStringLiteral("Mensaje"));
    // The other receiver must have heard nothing: the clerk is told once, in one place.
    QCOMPARE((printerGone ? own : application).shown.size(), 0);
    // Waits for the spool to finish with this text before the pseudo-terminal and the message
    // receivers go out of scope.
    QTRY_VERIFY(SerialSpool::process().idle());
}

void TestReciboRecarga::fileFailureIsReported() {
    Terminal t;
    t.config.RS232 = 1;
    // The serial switch is on as well, yet the one message expected is about the file: the file
    // switch goes first, and a failed file does not fall back to the port.
    t.glo.IMPRIMIRARCHIVO = 1;
    // The folder in the name does not exist and must not be created; the failure is told instead.
    t.glo.NOMBREARCIVO = QStringLiteral(".\\no-such-folder\\recibo.prn");
    FakeTopUpWindow w;
    run(sale(QStringLiteral("TUYO")), t, w);
    QCOMPARE(t.messages.shown.size(), 1);
    QVERIFY(
        t.messages.shown[0].text.startsWith(QStringLiteral("No se pudo escribir el recibo en el archivo")));
    QCOMPARE(t.rows().size(), 1);
}

void TestReciboRecarga::driverFinaliseFailureIsReported() {
    Terminal t;
    // The driver takes the whole job and fails only at its end. That must count as not printed,
    // and the message has to name the printer.
    t.driver.finaliseResult = false;
    FakeTopUpWindow w;
    run(sale(QStringLiteral("FMOVIL")), t, w);
    QCOMPARE(t.messages.shown.size(), 1);
    QVERIFY(t.messages.shown[0].text.contains(QStringLiteral("TM220")));
    QVERIFY(t.messages.shown[0].text.endsWith(QStringLiteral("|El recibo no se imprimio.")));
    QCOMPARE(t.rows().size(), 1);
}

// Sells twice from one window to show that the second receipt starts afresh, with nothing left
// from the first, and that the window is cleared for another sale instead of being closed.
void TestReciboRecarga::twoTopUpsFromOneWindowAreSeparateTexts() {
    Terminal t;
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    kolbiOnSerialPort(t, pty);
    FakeTopUpWindow w;
    ResultadoVenta first = sale(QStringLiteral("ICETA"));
    first.RecargarDeNuevo = 1;
    run(first, t, w);
    const QByteArray expected = goldenSerial(QStringLiteral("kolbi_serial.txt"));
    // The first text is read in full before the second sale, so whatever is read afterwards
    // belongs to the second receipt.
    QCOMPARE(fakes::readPrinted(pty, expected.size()), expected);

    ResultadoVenta second = first;
    // A new number, or the second row would be refused as a duplicate. It has as many digits as
    // the first, so the text's length changes only by the favourite lines.
    second.correlativo = QStringLiteral("123457");
    second.NombreFavorito.clear();
    run(second, t, w);
    // The same text without the two favourite lines ("Nombre:" + 20 blanks + LF, "Ana Mora" + LF).
    const QByteArray text = fakes::readPrinted(pty, expected.size() - 28 - 9);
    QVERIFY(text.startsWith(readable("<init><kick1><init><kick2>")));
    // The opening commands may occur once only; a second pair would mean that the first receipt
    // was sent along again.
    QCOMPARE(text.count(readable("<init><kick1>")), 1);
    QVERIFY(text.contains("#123457\n"));
    QVERIFY(!text.contains("#123456"));
    QVERIFY(!text.contains("Ana Mora"));
    QCOMPARE(w.actions, (QStringList{QStringLiteral("limpiar"), QStringLiteral("limpiar")}));
    QCOMPARE(t.rows().size(), 2);
}

void TestReciboRecarga::controlBytesInServerTextsNeverReachThePort() {
    Terminal t;
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    kolbiOnSerialPort(t, pty);
    ResultadoVenta s = sale(QStringLiteral("ICETA"));
    // A complete drawer command of five characters, hidden behind the phone number. The zero is
    // added as a QChar apart from the literals on either side.
    const QString kick = QStringLiteral("\x1B\x70") + QChar(0) + QStringLiteral("\x32\x4B");
    s.telefono = QStringLiteral("50688887777") + kick;
    // Only control bytes are dropped, and the printable rest of a command stays. ESC i loses its
    // ESC and leaves the letter, and the line end goes too, so "AnaiMora" is what must be printed.
    // A hex escape takes in the hex digits that follow it, so the next letter must not be one.
    s.NombreFavorito = QStringLiteral("Ana\x1B\x69Mora\r\n");
    s.correlativo = QStringLiteral("123456");
    t.glo.MSG1 = QStringLiteral("Promo\x1B@\x07");
    // ESC ! and the byte 0x10 behind it: the two control bytes go and the exclamation mark stays,
    // giving "Maria!Rojas".
    t.ctx->sellerName = QStringLiteral("Maria\x1B\x21\x10Rojas");
    FakeTopUpWindow w;
    run(s, t, w);
    // The length is not known beforehand here, as the cleaned texts differ from the golden, so
    // everything that arrives is read.
    const QByteArray got = fakes::readAllPrinted(pty);
    QVERIFY(!got.isEmpty());
    // Every control byte left belongs to one of the layout's own commands or is a line end.
    const QString shown = escpos::toReadable(got);
    QVERIFY2(!shown.contains(QStringLiteral("\\x")), qPrintable(shown));
    // The count finds what the readable form cannot: a leaked ESC @ from the footer would look
    // like the layout's own reset command. The four texts bring in one ESC each, so a single one
    // getting through would make 16.
    QCOMPARE(got.count('\x1B'), 15); // the commands of the Kolbi layout with every switch on
    QVERIFY(got.contains("AnaiMora\n"));
    QVERIFY(got.contains("Vendedor: Maria!Rojas\n"));
}

void TestReciboRecarga::favouriteLinesOnlyForKolbiAndTuyo_data() {
    QTest::addColumn<QString>("cia");
    QTest::addColumn<QString>("favourite");
    QTest::addColumn<bool>("printed");
    QTest::newRow("Kolbi from a favourite") << "ICETA"
                                            << "Ana Mora" << true;
    QTest::newRow("Kolbi typed number") << "ICETA"
                                        << "" << false;
    QTest::newRow("Tuyo favourite Ana") << "TUYO"
                                        << "Ana" << true;
    // This sale has a favourite as well; for this operator it must be stored but not printed.
    QTest::newRow("Full Movil favourite") << "FMOVIL"
                                          << "Ana Mora" << false;
}

void TestReciboRecarga::favouriteLinesOnlyForKolbiAndTuyo() {
    QFETCH(QString, cia);
    QFETCH(QString, favourite);
    QFETCH(bool, printed);
    Terminal t;
    ResultadoVenta s = sale(cia);
    s.NombreFavorito = favourite;
    FakeTopUpWindow w;
    run(s, t, w);
    const QByteArray paper = t.driver.printed();
    QCOMPARE(paper.contains("Nombre:"), printed);
    // The line feeds on both sides make sure that the name has a line of its own and is not merely
    // part of another one.
    if (printed)
        QVERIFY(paper.contains("\n" + favourite.toLatin1() + "\n"));
    QCOMPARE(t.rows().value(0).RacZip, favourite); // stored for every operator
}

QTEST_GUILESS_MAIN(TestReciboRecarga)
#include "tst_reciborecarga.moc"
