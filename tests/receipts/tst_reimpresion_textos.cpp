// The text reprints the dispatcher builds itself (Viajera, ICE mobile PIN, Gamex, RACSA, Kolbi top-up,
// calling card), reached through ReimprimirVenta from stored rows, against hand-written goldens on every
// channel each one uses: the printer driver, the serial port (a pseudo-terminal) and print-to-file.

#include "ReimpresionTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"

#include <QFileInfo>
#include <sys/stat.h>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Rows of goldens_data carry this as an int through int(Out::...), because a scoped enum does not
// convert by itself and the column is declared as int.
enum class Out { Driver, Serial, File };

// One value per reprint switch, written in this order in the brace lists of store(). The settings
// behind them have unrelated names, so setSwitches is the place to look up which is which.
struct Switches {
    qint64 drawer, tm950, lineFeeds, cut;
};

// Copies the four values to where the reprint code reads them: drawer and tm950 go to the
// configuration, lineFeeds and cut to the globals. The names on the left are the real settings,
// odd as two of them look, and a swap here would change every golden comparison.
void setSwitches(ReprintTerminal& t, Switches s) {
    t.config.GATEWAYSWITCH = s.drawer;
    t.config.USEFTP = s.tm950;
    t.glo.LFTM = s.lineFeeds;
    t.glo.CORTEPAPELTM = s.cut;
}

// Stores the sale a golden prints and sets the terminal's switches for it.
void store(ReprintTerminal& t, const QString& product) {
    if (product == QLatin1String("kolbi")) {
        setSwitches(t, {1, 1, 3, 1});
        // The serial joins telephone and transaction id with a dash. The Kolbi receipt splits it
        // again, as kolbiSerialSplitsAtTheFirstDash checks.
        t.guardar(t.venta(123456, QStringLiteral("ICETA"), 150000, QStringLiteral("50688887777-12345678")));
    } else if (product.startsWith(QLatin1String("viajera"))) {
        // Both Viajera variants share these switches, the MSG2 line and the number 4521; they
        // differ in the amounts set below. A test must therefore store just one of them per
        // terminal.
        setSwitches(t, {1, 1, 2, 1});
        t.glo.MSG2 = QStringLiteral("Promo 2x1");
        storage::Ventas v =
            t.venta(4521, QStringLiteral("VIA"), 250000, QStringLiteral("VIA-0001122"), QStringLiteral("1234 5678 9012"));
        if (product == QLatin1String("viajera dolares")) {
            // Amounts are in hundredths and the rate in ten-thousandths: 1000 is 10.00 dollars,
            // 5000000 is 500.0000, and 10 x 500 gives 5000.00 colones, stored as 500000. The three
            // fields have to agree like this for the row to be a plausible sale.
            v.ValorTarjeta = 500000; // ten dollars at 500 colones
            v.ValorDolar = 1000;
            v.Tasa = 5000000;
        }
        t.guardar(v);
    } else if (product == QLatin1String("icemovil")) {
        setSwitches(t, {1, 0, 3, 0});
        storage::Ventas v =
            t.venta(1234567, QStringLiteral("MOV"), 250000, QStringLiteral("MOV-778899"), QStringLiteral("98765432101"));
        v.DiasDuracion = 7;
        t.guardar(v);
    } else if (product == QLatin1String("gamex")) {
        setSwitches(t, {1, 1, 2, 0});
        storage::Ventas v = t.venta(880011, QStringLiteral("GAM"), 795, QStringLiteral("GAM-5544"), QStringLiteral("gamer01"));
        v.RacHoras = 150;
        v.RacZip = QStringLiteral("clave99");
        t.guardar(v);
    } else if (product == QLatin1String("racsa")) {
        setSwitches(t, {1, 0, 1, 1});
        storage::Ventas v = t.venta(880012, QStringLiteral("RAC"), 180000, QStringLiteral("RAC-9911"), QStringLiteral("usuario7"));
        v.RacHoras = 10;
        v.DiasDuracion = 30;
        v.RacZip = QStringLiteral("pw123");
        t.guardar(v);
    } else if (product == QLatin1String("macrotel")) {
        setSwitches(t, {1, 1, 2, 1});
        storage::Ventas v = t.venta(700100, QStringLiteral("MCTL"), 750, QStringLiteral("MCTL-3030"), QStringLiteral("12345"));
        v.DiasDuracion = 120;
        t.guardar(v);
    } else {
        // A mistyped product name aborts the run here, instead of going on with an empty table and
        // failing later in a less obvious way.
        qFatal("unknown product %s", qPrintable(product));
    }
}

// Gives the number as text, the form ReimprimirVenta takes. Each entry must match the number
// store() uses for that product; an unknown product yields an empty string.
QString numberOf(const QString& product) {
    static const QHash<QString, QString> n{{"kolbi", "123456"},   {"viajera", "4521"},  {"viajera dolares", "4521"},
                                           {"icemovil", "1234567"}, {"gamex", "880011"}, {"racsa", "880012"},
                                           {"macrotel", "700100"}};
    return n.value(product);
}
} // namespace

class TestReimpresionTextos : public QObject {
    Q_OBJECT
  private slots:
    void goldens_data();
    void goldens();
    void printerDriverThatCannotStart_data();
    void printerDriverThatCannotStart();
    void viajeraAsksOnlyThroughTheDriver();
    void viajeraWithNeitherAnswerPrintsOnlyTheEnd();
    void mobilePinFollowsTheConfiguredChannel();
    void speedOfTheSerialSettings();
    void kolbiSerialSplitsAtTheFirstDash_data();
    void kolbiSerialSplitsAtTheFirstDash();
    void noTm950BytesWhenTheSwitchIsOff();
};

void TestReimpresionTextos::goldens_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("out");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("golden");
    QTest::newRow("Kolbi driver") << "kolbi" << int(Out::Driver) << false << "kolbi_driver.txt";
    QTest::newRow("Kolbi serial") << "kolbi" << int(Out::Serial) << false << "kolbi_serial.txt";
    // Print-to-file is held to the same golden as the serial port, so the two channels must
    // produce identical bytes. The Viajera and ICE mobile rows below do the same.
    QTest::newRow("Kolbi file") << "kolbi" << int(Out::File) << false << "kolbi_serial.txt";
    QTest::newRow("Viajera driver, English") << "viajera dolares" << int(Out::Driver) << true << "viajera_en_driver.txt";
    QTest::newRow("Viajera driver, Spanish") << "viajera" << int(Out::Driver) << false << "viajera_es_driver.txt";
    // The answer is set to English here, but no question is asked on this channel, so the serial
    // golden has to come out without the answer playing a part.
    QTest::newRow("Viajera serial") << "viajera" << int(Out::Serial) << true << "viajera_serial.txt";
    QTest::newRow("Viajera file") << "viajera" << int(Out::File) << true << "viajera_serial.txt";
    QTest::newRow("ICE mobile PIN serial") << "icemovil" << int(Out::Serial) << false << "icemovil_serial.txt";
    QTest::newRow("ICE mobile PIN file") << "icemovil" << int(Out::File) << false << "icemovil_serial.txt";
    QTest::newRow("Gamex driver") << "gamex" << int(Out::Driver) << false << "gamex_driver.txt";
    QTest::newRow("Gamex serial") << "gamex" << int(Out::Serial) << false << "gamex_serial.txt";
    QTest::newRow("RACSA driver") << "racsa" << int(Out::Driver) << false << "racsa_driver.txt";
    QTest::newRow("RACSA serial") << "racsa" << int(Out::Serial) << false << "racsa_serial.txt";
    QTest::newRow("calling card driver") << "macrotel" << int(Out::Driver) << false << "macrotel_driver.txt";
    // The calling card prints through the driver only, whatever the channel switch says.
    QTest::newRow("calling card, serial switch") << "macrotel" << int(Out::Serial) << false << "macrotel_driver.txt";
}

// Stores the row, sets the answer and the channel, reprints once, then checks both the channel
// that should have printed and those that should have stayed silent. All settings must be in place
// before ReimprimirVenta runs.
void TestReimpresionTextos::goldens() {
    QFETCH(QString, product);
    QFETCH(int, out);
    QFETCH(bool, english);
    QFETCH(QString, golden);
    ReprintTerminal t;
    store(t, product);
    t.question.answer = english;
    // Opened for driver rows too, with com1 pointing at it, so that stray bytes sent to the serial
    // port would be noticed.
    PseudoTerminal pty;
    QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
    // Serial and file rows both set RS232 to 1; IMPRIMIRARCHIVO below is what tells them apart.
    t.config.RS232 = out == int(Out::Driver) ? 0 : 1;
    if (out == int(Out::File)) {
        t.glo.IMPRIMIRARCHIVO = 1;
        // The name is deliberately untidy. The test later opens plain reimpresion.prn in the
        // terminal's folder, so the leading dot and backslash and the trailing blanks must not end
        // up in the file name.
        t.glo.NOMBREARCIVO = QStringLiteral(".\\reimpresion.prn  ");
        // In print-to-file mode the port is not opened: a port that cannot open would be reported.
        t.deployment.setValue(QStringLiteral("com1"), t.folder.filePath(QStringLiteral("no-such-port")));
    } else {
        t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
    }
    ReimprimirVenta(numberOf(product), *t.rctx);
    QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(QStringLiteral(" / "))));
    QString why;
    // The golden's suffix picks the checks, not the channel column, because the calling card row
    // with the serial switch still expects a driver job.
    if (golden.endsWith(QLatin1String("_driver.txt"))) {
        QCOMPARE(t.driver.jobs.size(), 1);
        QCOMPARE(t.driver.lastJob()->printerName, QStringLiteral("TM220"));
        QVERIFY(t.driver.lastJob()->finalised);
        QVERIFY2(samePieces(t.driver.lastJob()->pieces, reprintPieces(golden), &why), qPrintable(why));
        QVERIFY(pty.readAvailable().isEmpty());
    } else if (out == int(Out::Serial)) {
        const QByteArray expected = reprintSerial(golden);
        // The expected length tells readPrinted how much to wait for. The readAvailable check
        // after it catches surplus bytes, which that length alone would not reveal.
        QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
        QVERIFY(pty.readAvailable().isEmpty());
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    } else {
        QFile f(t.folder.filePath(QStringLiteral("reimpresion.prn")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(sameText(f.readAll(), reprintSerial(golden), &why), qPrintable(why));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(f.fileName()).constData(), &st), 0);
        // The mask drops the file type bits, leaving the permissions: 0600 means the owner may
        // read and write and nobody else has access to the printed receipt.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }
    // The Viajera question is asked through the driver only.
    QCOMPARE(t.question.asked.size(), product.startsWith(QLatin1String("viajera")) && out == int(Out::Driver) ? 1 : 0);
    // A reprint writes nothing.
    QCOMPARE(t.rows().size(), 1);
}

void TestReimpresionTextos::printerDriverThatCannotStart_data() {
    QTest::addColumn<QString>("product");
    for (const char* p : {"kolbi", "viajera", "gamex", "racsa", "macrotel", "icemovil"})
        QTest::newRow(p) << p;
}

// The channel switch is not set here, so the test relies on the terminal's starting value leading
// to the driver. One failed start must give one message, no second attempt and no piece written
// outside a job.
void TestReimpresionTextos::printerDriverThatCannotStart() {
    QFETCH(QString, product);
    ReprintTerminal t;
    store(t, product);
    t.driver.initialiseResult = false;
    ReimprimirVenta(numberOf(product), *t.rctx);
    QCOMPARE(t.driver.initialiseCalls, QStringList{QStringLiteral("TM220")});
    QVERIFY(t.driver.jobs.isEmpty());
    QCOMPARE(t.driver.writesWithoutJob, 0);
    QCOMPARE(t.messages.shown.size(), 1);
    QCOMPARE(t.messages.shown[0].text, QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES"));
    QCOMPARE(t.messages.shown[0].title, QStringLiteral("Mensaje"));
    QCOMPARE(t.messages.shown[0].icon, clerk::Icon::Exclamation);
    QVERIFY(t.question.asked.isEmpty()); // the Viajera asks only once the driver is ready
}

void TestReimpresionTextos::viajeraAsksOnlyThroughTheDriver() {
    ReprintTerminal t;
    store(t, QStringLiteral("viajera"));
    t.question.answer = false;
    ReimprimirVenta(QStringLiteral("4521"), *t.rctx);
    QCOMPARE(t.question.asked.size(), 1);
    QCOMPARE(t.question.asked[0].text, QStringLiteral("Desea re-Imprimir Tarjeta VIAJERA en Ingles?"));
    QCOMPARE(t.question.asked[0].title, QStringLiteral("Pregunta"));
    QCOMPARE(t.question.asked[0].icon, clerk::Icon::Question);
}

// Renders the layout directly, since the fake question can answer just yes or no and neither leads
// to Ninguno. What remains is the closing part common to both languages.
void TestReimpresionTextos::viajeraWithNeitherAnswerPrintsOnlyTheEnd() {
    ReprintTerminal t;
    store(t, QStringLiteral("viajera"));
    const storage::Ventas v = t.rows().first();
    const RenderedReceipt r =
        render(reimpresionViajera(v, *t.rctx, true, IdiomaViajera::Ninguno), ajustesReimpresion(*t.rctx).switches);
    // Order and flags are compared as well as text. The Viajera switches from store() shape this
    // tail: cut is 1, so a cut command appears, and tm950 is 1, so the matching off command ends
    // the job. Promo 2x1 is the MSG2 line.
    const QVector<DriverPiece> expected{{readable("<init>"), 0},
                                        {readable("========================================\\n"), 0},
                                        {"Gracias por su compra", 1},
                                        {"Promo 2x1", 1},
                                        {readable("<centre>"), 0},
                                        {readable("<cut>"), 1},
                                        {readable("<tm950off>"), 0}};
    QCOMPARE(r.pieces, expected);
}

void TestReimpresionTextos::mobilePinFollowsTheConfiguredChannel() {
    // Through the driver the mobile PIN goes as one piece per line and command, none flagged, and prints the
    // same bytes as its serial text.
    ReprintTerminal t;
    store(t, QStringLiteral("icemovil"));
    t.config.RS232 = 0;
    ReimprimirVenta(QStringLiteral("1234567"), *t.rctx);
    QCOMPARE(t.driver.jobs.size(), 1);
    QByteArray joined;
    for (const auto& p : t.driver.lastJob()->pieces) {
        QCOMPARE(p.flag, 0);
        joined += p.text;
    }
    QString why;
    QVERIFY2(sameText(joined, reprintSerial(QStringLiteral("icemovil_serial.txt")), &why), qPrintable(why));
}

void TestReimpresionTextos::speedOfTheSerialSettings() {
    ReprintTerminal t;
    // The row is never stored: the layout functions take it as an argument. One VIA row serves all
    // five because the speed belongs to the layout and not to the sale.
    storage::Ventas v = t.venta(1, QStringLiteral("VIA"), 100, QStringLiteral("S"));
    QCOMPARE(reimpresionViajera(v, *t.rctx, false, IdiomaViajera::Espanol).serialSpeed(), 9600);
    QCOMPARE(reimpresionICEMovil(v, *t.rctx).serialSpeed(), 9600);
    QCOMPARE(reimpresionGamex(v, *t.rctx).serialSpeed(), 9600);
    QCOMPARE(reimpresionRacsa(v, *t.rctx).serialSpeed(), 9600);
    QCOMPARE(reimpresionKolbi(v, *t.rctx, false).serialSpeed(), 0); // the deployment's speed
}

// Expected halves are written out by hand. The nine-digit id must stay whole, the eight-digit
// telephone shows that the split goes by the dash and not by a fixed width, and without a dash the
// whole serial is the telephone and the id is empty.
void TestReimpresionTextos::kolbiSerialSplitsAtTheFirstDash_data() {
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("telefono");
    QTest::addColumn<QString>("transaccion");
    QTest::newRow("eleven digits and eight") << "50688887777-12345678" << "50688887777" << "12345678";
    QTest::newRow("id longer than eight") << "50688887777-123456789" << "50688887777" << "123456789";
    QTest::newRow("short telephone") << "88887777-1234567" << "88887777" << "1234567";
    QTest::newRow("no dash") << "50688887777" << "50688887777" << "";
}

void TestReimpresionTextos::kolbiSerialSplitsAtTheFirstDash() {
    QFETCH(QString, serie);
    QFETCH(QString, telefono);
    QFETCH(QString, transaccion);
    ReprintTerminal t;
    const RenderedReceipt r = render(reimpresionKolbi(t.venta(1, "ICETA", 100, serie), *t.rctx, false), {});
    // value(0) returns an empty array when nothing was rendered, so the check below fails normally
    // instead of indexing out of range.
    const QByteArray text = r.serialTexts.value(0);
    // Matches both labels with their padding and line ends in one run, which also proves that
    // nothing is printed between the telephone and the transaction id.
    QVERIFY(text.contains("Numero recargado:                       \n" + telefono.toLatin1() +
                          "\nNumero Transaccion:                    \n" + transaccion.toLatin1() + "\n"));
}

void TestReimpresionTextos::noTm950BytesWhenTheSwitchIsOff() {
    for (const char* product : {"kolbi", "viajera", "icemovil", "gamex", "racsa", "macrotel"}) {
        ReprintTerminal t;
        store(t, QString::fromLatin1(product));
        // Must follow store(), which turns this switch on for four of the six products and would
        // overwrite an earlier value.
        t.config.USEFTP = 0;
        t.config.RS232 = 0;
        ReimprimirVenta(numberOf(QString::fromLatin1(product)), *t.rctx);
        // Guards the check below: with no job there would be no printed text, and the absence of
        // the bytes would prove nothing.
        QVERIFY2(t.driver.lastJob(), product);
        QVERIFY2(!t.driver.printed().contains("\x1b\x7a"), product);
    }
}

// The tests need no window, so the main function is built without the GUI. The moc file is
// included because the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestReimpresionTextos)
#include "tst_reimpresion_textos.moc"
