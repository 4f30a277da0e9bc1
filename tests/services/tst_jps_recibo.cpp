// The lottery receipt: its stored lines, the line rule, and the text receipt through the printer driver, the
// serial port (a pseudo-terminal) and the print file, compared with hand-written goldens.
#include "core/ProcessState.h"
#include "fakes/TestTerminal.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptPrinter.h"
#include "services/jps/ReciboJps.h"

#include <QFile>
#include <QTest>

using namespace vexa;
using namespace vexa::jps;

namespace {

// Reads the whole file as UTF-8. A missing file ends the run through qFatal, so no test goes on to
// compare its output with an empty text.
QString golden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/services/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

// The golden is kept in the readable notation of escpos::toReadable and turned back into raw bytes
// here. A line that cannot be converted ends the run with the converter's own error.
QByteArray goldenBytes(const QString& name) {
    QByteArray out;
    QString error;
    if (!escpos::fromReadable(golden(name), &out, &error))
        qFatal("bad golden %s: %s", qPrintable(name), qPrintable(error));
    return out;
}

// Each golden line is a one-digit flag, one separator character and the text in readable notation:
// "1 Hola" becomes flag 1 with text "Hola". Only the first character is read as the flag, so a
// two-digit flag would not fit this layout.
QVector<RecordingPrinterDriver::Piece> goldenPieces(const QString& name) {
    QVector<RecordingPrinterDriver::Piece> out;
    for (const QString& line : golden(name).split(QLatin1Char('\n'))) {
        // The newline at the end of the file yields an empty last element, which must not count as
        // a piece.
        if (line.isEmpty())
            continue;
        out.push_back({escpos::fromReadable(line.mid(2)), line.left(1).toInt()});
    }
    return out;
}

// Writes pieces in the layout goldenPieces reads, so a failed comparison can be held against the
// golden file line by line.
QString legible(const QVector<RecordingPrinterDriver::Piece>& pieces) {
    QStringList out;
    for (const auto& p : pieces)
        out << QString::number(p.flag) + " " + escpos::toReadable(p.text);
    return out.join("\n");
}

// A terminal with receipt 4567 stored among the rows of another receipt.
struct Caja {
    fakes::TestTerminal terminal;
    storage::Configuracion con;
    ProcessState glo;
    DeploymentSettings deployment;
    RecordingPrinterDriver driver;
    clerk::RecordingMessages mensajes;

    // The tables must be open before any receipt is registered. Tests change con, glo or
    // deployment after construction and before imprimir, which reads them at the moment of the
    // call.
    Caja() {
        QString why;
        if (!terminal.openTables(&why))
            qFatal("tables: %s", qPrintable(why));
        deployment = DeploymentSettings(terminal.filePath(QStringLiteral("vexa-deployment.ini")));
        con.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
        con.NOMBREIMPRESORA = QStringLiteral("TM220");
        con.PuertoSerial = QStringLiteral("com1");
        con.Paridad = QStringLiteral("N");
        con.DataBits = QStringLiteral("8");
        con.StopBit = QStringLiteral("1");
        glo.TextoRecargaPor = QStringLiteral("Recarga por RED ZUN");
        glo.TEXTWWW = QStringLiteral("www.vexa.example");
        glo.MSG1.clear();
        glo.MSG2 = QStringLiteral("Promo JPS");
        glo.LFTM = 3;
        glo.CORTEPAPELTM = 1;
        // Receipt 4567 is stored in two calls with 4568 between them, so reading it back has to
        // select by number and join both batches in the order they were stored.
        QVERIFY2(registrarReciboJps(4567, {"Sorteo 4567; Serie 12;", "  PREMIO: 5000   ", "   "}, 100), "rows");
        QVERIFY2(registrarReciboJps(4568, {"OTRO CLIENTE"}, 100), "rows");
        QVERIFY2(registrarReciboJps(4567, {QStringLiteral("Fraccion 3;  Total 15000  "), QStringLiteral("Gracias\x1b")}, 100),
                 "rows");
    }

    // Builds a new printer for each call and reads the lines back from storage, so a test covers
    // the path from stored rows to output. The driver and the messages belong to the fixture and
    // can be inspected afterwards.
    receipts::ReceiptPrinter::Outcome imprimir() {
        receipts::ReceiptPrinter printer(driver, deployment, mensajes);
        return printer.print(reciboJps(lineasReciboJps(4567), MarcoReciboJps::from(con, glo, QStringLiteral("Maria Rojas"))),
                             receipts::ReceiptSettings::from(con, glo));
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds the rows of reglaDeLineas_data to
// reglaDeLineas. Tests that need storage or printing build their own Caja, so settings changed in
// one do not reach the next.
class TestJpsRecibo : public QObject {
    Q_OBJECT
  private slots:
    void lineasDeUnRecibo();
    void reglaDeLineas_data();
    void reglaDeLineas();
    void porElControlador();
    void controladorNoInicia();
    void porElPuertoSerial();
    void alArchivoSinAbrirElPuerto();
    void reciboSinLineas();
    void filasDelComprobante();
};

// Storage returns the text untouched: outer blanks, a line of blanks and an escape byte all
// survive. Tidying is left to piezasLineaJps. An unknown number gives an empty list.
void TestJpsRecibo::lineasDeUnRecibo() {
    Caja c;
    QCOMPARE(lineasReciboJps(4567), (QStringList{"Sorteo 4567; Serie 12;", "  PREMIO: 5000   ", "   ",
                                                 "Fraccion 3;  Total 15000  ", QStringLiteral("Gracias\x1b")}));
    QCOMPARE(lineasReciboJps(4568), QStringList{"OTRO CLIENTE"});
    QVERIFY(lineasReciboJps(1).isEmpty());
}

// A line is cut after each semicolon, which stays with its piece, and blanks around those pieces
// go. A line without a semicolon loses only its trailing blanks, since leading ones may be layout.
// Blank remainders give no piece.
void TestJpsRecibo::reglaDeLineas_data() {
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("piezas");
    QTest::newRow("two parts") << "Sorteo 4567; Serie 12;" << QStringList{"Sorteo 4567;", "Serie 12;"};
    QTest::newRow("plain keeps leading blanks") << "  Hola mundo  " << QStringList{"  Hola mundo"};
    QTest::newRow("blank") << "    " << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("text after the last ;") << "Fraccion 3;   Total 15000  " << QStringList{"Fraccion 3;", "Total 15000"};
    QTest::newRow("blank after the last ;") << "Serie 9;    " << QStringList{"Serie 9;"};
    QTest::newRow("only separators") << ";;" << QStringList{";", ";"};
    // ESC followed by @ is the ESC/POS command that resets the printer. With the control byte
    // dropped, only a printable @ remains.
    QTest::newRow("control bytes") << QStringLiteral("Pre\x07mio;\x1b@") << QStringList{"Premio;", "@"};
}

void TestJpsRecibo::reglaDeLineas() {
    QFETCH(QString, linea);
    QFETCH(QStringList, piezas);
    QCOMPARE(piezasLineaJps(linea), piezas);
}

// RS232 is left unset here, and the job goes to the driver under the name in NOMBREIMPRESORA.
void TestJpsRecibo::porElControlador() {
    Caja c;
    c.con.GATEWAYSWITCH = 1;
    c.con.USEFTP = 1;
    QCOMPARE(c.imprimir(), receipts::ReceiptPrinter::Outcome::Printed);
    QCOMPARE(c.driver.initialiseCalls, QStringList{"TM220"});
    // A failed QVERIFY leaves the function, so the null check here also guards the uses of lastJob
    // below.
    QVERIFY(c.driver.lastJob() && c.driver.lastJob()->finalised);
    const auto esperado = goldenPieces("jps_driver.txt");
    QVERIFY2(c.driver.lastJob()->pieces == esperado, qPrintable(legible(c.driver.lastJob()->pieces)));
    QVERIFY(c.mensajes.shown.isEmpty());
}

// A driver that will not start must give exactly one message and no job, not a half-begun receipt.
void TestJpsRecibo::controladorNoInicia() {
    Caja c;
    c.driver.initialiseResult = false;
    QCOMPARE(c.imprimir(), receipts::ReceiptPrinter::Outcome::DriverNotReady);
    QCOMPARE(c.mensajes.shown.size(), 1);
    QCOMPARE(c.mensajes.shown[0].text, QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES"));
    QCOMPARE(c.mensajes.shown[0].title, QStringLiteral("Mensaje"));
    QVERIFY(c.driver.jobs.isEmpty());
}

void TestJpsRecibo::porElPuertoSerial() {
    PseudoTerminal pty;
    QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
    Caja c;
    c.con.RS232 = 1;
    c.con.GATEWAYSWITCH = 1;
    c.con.USEFTP = 1;
    // The configured port name is mapped to the slave end of the pseudo-terminal, and the test
    // reads what arrives at the other end. The mapping has to exist before imprimir.
    c.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
    QCOMPARE(c.imprimir(), receipts::ReceiptPrinter::Outcome::Printed);
    const QByteArray esperado = goldenBytes("jps_serial_gaveta.txt");
    const QByteArray llegado = fakes::readPrinted(pty, esperado.size());
    // Both sides are compared in readable notation so that a mismatch shows the control codes.
    QCOMPARE(escpos::toReadable(llegado), escpos::toReadable(esperado));
    QVERIFY(c.driver.initialiseCalls.isEmpty());
}

void TestJpsRecibo::alArchivoSinAbrirElPuerto() {
    Caja c;
    c.con.RS232 = 1;
    c.glo.CORTEPAPELTM = 0;
    c.glo.IMPRIMIRARCHIVO = 1;
    c.glo.NOMBREARCIVO = c.terminal.filePath(QStringLiteral("recibo.txt"));
    // This path lies in a directory that does not exist, so opening the port would fail. A Printed
    // outcome with no message therefore shows that the file route leaves the port alone.
    c.deployment.setValue(QStringLiteral("com1"), c.terminal.filePath(QStringLiteral("no-hay/tty")));
    QCOMPARE(c.imprimir(), receipts::ReceiptPrinter::Outcome::Printed);
    QVERIFY2(c.mensajes.shown.isEmpty(), qPrintable(c.mensajes.texts().join("; ")));
    QFile f(c.glo.NOMBREARCIVO);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(escpos::toReadable(f.readAll()), escpos::toReadable(goldenBytes("jps_archivo.txt")));
    // Neither the group nor other users may read the receipt file.
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// No rows exist for 999, yet the frame is still rendered: the 40-character rule is followed
// directly by the heading, with no empty line in between.
void TestJpsRecibo::reciboSinLineas() {
    Caja c;
    const receipts::RenderedReceipt r =
        receipts::render(reciboJps(lineasReciboJps(999), MarcoReciboJps::from(c.con, c.glo, "Maria Rojas")), {});
    QCOMPARE(r.serialTexts.size(), 1);
    const QByteArray texto = r.serialTexts[0];
    QVERIFY(texto.contains(escpos::bytes(escpos::Term::Left) + QByteArray(40, '=') + "\nPUESTO AUTORIZADO\n"));
}

// The voucher has 18 rows of at most 50 characters, and later lines go to the results text. With
// 25 lines, 1 to 18 fill the rows and 19 to 25 are joined with newlines.
void TestJpsRecibo::filasDelComprobante() {
    QStringList lineas;
    for (int i = 1; i <= 25; ++i)
        lineas << (i == 3 ? QString() : QStringLiteral("Linea %1").arg(i));
    lineas[0] = QString(60, QLatin1Char('x'));
    const QStringList filas = filasVoucherJps(lineas);
    QCOMPARE(filas.size(), 18);
    // The 60-character line is cut to 50 and its tail is not wrapped, which is why row 17 below
    // still holds "Linea 18".
    QCOMPARE(filas[0], QString(50, QLatin1Char('x')));
    QCOMPARE(filas[2], QString()); // a stored empty line keeps its row
    QCOMPARE(filas[17], QStringLiteral("Linea 18"));
    QCOMPARE(resultadosVoucherJps(lineas),
             QStringLiteral("Linea 19\nLinea 20\nLinea 21\nLinea 22\nLinea 23\nLinea 24\nLinea 25"));
    // Short input is padded with empty rows, one line plus 17 here, so the row count stays at 18.
    QCOMPARE(filasVoucherJps({"a"}).mid(1), QStringList(17, QString()));
    QCOMPARE(resultadosVoucherJps({"a"}), QString());
}

QTEST_GUILESS_MAIN(TestJpsRecibo)
#include "tst_jps_recibo.moc"
