// The receipt printer's platform layer: ESC/POS terms and their readable form, the printer drivers, the
// serial channel on a pseudo-terminal, and print-to-file.

#include "platform/DeploymentSettings.h"
#include "platform/WorkFolder.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "platform/print/PseudoTerminal.h"
#include "platform/print/ReceiptFile.h"
#include "platform/print/SerialChannel.h"
#include "platform/print/SerialSpool.h"
#include "fakes/SerialPrinter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>

// Every sync this program asks of the disk is counted (and done): Qt's and the system's calls land here
// first, then go on to the system's own.
namespace {
// Atomic, so that a sync made from another thread is counted correctly as well.
std::atomic<int> syncs{0};
int counted(const char* name, int fd) {
    ++syncs;
    // RTLD_NEXT looks for the name after this program in the search order and so finds the
    // system's function. Calling fsync by name here would land in the wrapper below and recurse
    // without end.
    const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, name));
    // If the lookup finds nothing, the sync is counted and reported as successful.
    return real ? real(fd) : 0;
}
} // namespace
// C linkage gives the plain symbol name, which lets the dynamic linker bind calls from shared
// libraries to this definition as well.
extern "C" int fsync(int fd) {
    return counted("fsync", fd);
}
extern "C" int fdatasync(int fd) {
    return counted("fdatasync", fd);
}

using namespace vexa;
using escpos::Term;

// Lets these structs travel through QVariant, which the data tables need in order to use them as
// column types.
Q_DECLARE_METATYPE(vexa::SerialSettings)
Q_DECLARE_METATYPE(vexa::SerialLine)

class TestPrint : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this once, before the first test; the tests rely on the folder and the
    // environment it sets up.
    void initTestCase();

    void termBytes_data();
    void termBytes();
    void readableRoundTrip_data();
    void readableRoundTrip();
    void readableRejectsUnknown_data();
    void readableRejectsUnknown();
    void withoutControlsKeepsPrintable();

    void recordingDriverRecordsJob();
    void recordingDriverRefusesInitialise();
    void cupsDriverRefusesUnknownPrinter();

    void settingsText_data();
    void settingsText();
    void devicePathFromDeployment();
    void serialWriteReachesPtyByteForByte();
    void serialWriteDoesNotWaitForThePrinter();
    void serialFailuresAfterTheWriteAreSignalled_data();
    void serialFailuresAfterTheWriteAreSignalled();
    void spoolKeepsReceiptsWholeAndInOrder();
    void serialLineMapping_data();
    void serialLineMapping();
    void serialLineSettings_data();
    void serialLineSettings();
    void serialOpenFailureIsReported();
    void serialRejectsBadSettings_data();
    void serialRejectsBadSettings();

    void fileIsPrivateAndReplaced();
    void fileIsReplacedAtOnceWithoutWaitingForTheDisk();
    void fileFailureIsReported();

  private:
    // Shared by all tests and removed with the test object. Those that reuse a file name such as
    // dep-pty.ini write their own com1 entry into it first.
    QTemporaryDir tmp_;
};

void TestPrint::initTestCase() {
    QVERIFY(tmp_.isValid());
    // Relative receipt names are resolved against this folder, which fileIsPrivateAndReplaced
    // relies on.
    workfolder::set(tmp_.path());
    // Point CUPS at a loopback port where nothing listens: no test reaches a real print server.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
}

void TestPrint::termBytes_data() {
    QTest::addColumn<int>("term");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("init") << int(Term::Init) << QByteArray::fromHex("1B40");
    QTest::newRow("double") << int(Term::Double) << QByteArray::fromHex("1B2110");
    QTest::newRow("centre") << int(Term::Centre) << QByteArray::fromHex("1B6131");
    QTest::newRow("left") << int(Term::Left) << QByteArray::fromHex("1B6130");
    QTest::newRow("kick 1") << int(Term::Kick1) << QByteArray::fromHex("1B7030194B");
    QTest::newRow("kick 2") << int(Term::Kick2) << QByteArray::fromHex("1B7000324B");
    QTest::newRow("tm950 on") << int(Term::Tm950On) << QByteArray::fromHex("1B7A01");
    QTest::newRow("tm950 off") << int(Term::Tm950Off) << QByteArray::fromHex("1B7A00");
    QTest::newRow("cut") << int(Term::Cut) << QByteArray::fromHex("1B69");
    QTest::newRow("LF") << int(Term::LF) << QByteArray::fromHex("0A");
}

void TestPrint::termBytes() {
    QFETCH(int, term);
    QFETCH(QByteArray, bytes);
    // The column holds a plain int, which needs no metatype registration, and is cast back to the
    // enum here.
    QCOMPARE(escpos::bytes(Term(term)), bytes);
    // Each command reads back as its name and converts back to its bytes.
    QCOMPARE(escpos::fromReadable(escpos::toReadable(bytes)), bytes);
}

void TestPrint::readableRoundTrip_data() {
    QTest::addColumn<QString>("readable");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("opening with kicks") << QStringLiteral("<init><kick1><init><kick2>")
                                        << QByteArray::fromHex("1B401B7030194B1B401B7000324B");
    // In the readable form, backslash and n together are the line feed to print, while a real line
    // break is mere layout and is dropped. The three blanks before the feed must stay.
    QTest::newRow("line with trailing blanks")
        << QStringLiteral("Numero:   \\n\n") << QByteArray("Numero:   \n");
    // Layout breaks may be LF or CR LF. Both vanish, and four bytes remain: A, LF, B, LF.
    QTest::newRow("layout line breaks ignored") << QStringLiteral("A\\n\nB\\n\r\n") << QByteArray("A\nB\n");
    // A carriage return that is to be printed has to be written as an escape, since a real one
    // counts as layout.
    QTest::newRow("CR LF escaped") << QStringLiteral("<kick1>\\x0D\\n\n")
                                   << QByteArray::fromHex("1B7030194B0D0A");
    // 0x3C is the "<" character. Written as an escape it opens no command, so "<init>" comes out
    // as six characters of text, and the doubled backslash comes out as one.
    QTest::newRow("backslash and angle") << QStringLiteral("a\\\\b \\x3Cinit>") << QByteArray("a\\b <init>");
    // The ñ becomes the single byte F1. The expected literal is split after it because the
    // following "a" is also a hex digit and would be read as part of the escape.
    QTest::newRow("Windows-1252 text") << QStringLiteral("señal")
                                       << QByteArray("se\xF1"
                                                     "al");
    // A zero byte occurs both inside the data and at its end, so the length has to come from the
    // array and not from a terminator.
    QTest::newRow("NUL kept") << QStringLiteral("<tm950off>x\\x00") << QByteArray::fromHex("1B7A007800");
}

void TestPrint::readableRoundTrip() {
    QFETCH(QString, readable);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QString error;
    QVERIFY2(escpos::fromReadable(readable, &out, &error), qPrintable(error));
    QCOMPARE(out, bytes);
    // The way back is compared as bytes and not as text, because several readable forms give the
    // same bytes, for instance with and without layout breaks.
    QCOMPARE(escpos::fromReadable(escpos::toReadable(bytes)), bytes);
}

void TestPrint::readableRejectsUnknown_data() {
    // Malformed input makes the whole conversion fail instead of passing through as text. An
    // escape needs two hex digits, and "\t", though usual in C, is not known here.
    QTest::addColumn<QString>("readable");
    QTest::newRow("unknown command") << QStringLiteral("<bold>x");
    QTest::newRow("unclosed command") << QStringLiteral("<init");
    QTest::newRow("bad hex") << QStringLiteral("\\xZZ");
    QTest::newRow("short hex") << QStringLiteral("\\x1");
    QTest::newRow("unknown escape") << QStringLiteral("\\t");
}

void TestPrint::readableRejectsUnknown() {
    QFETCH(QString, readable);
    QByteArray out;
    QString error;
    QVERIFY(!escpos::fromReadable(readable, &out, &error));
    QVERIFY(!error.isEmpty());
}

void TestPrint::withoutControlsKeepsPrintable() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QByteArray clean = escpos::withoutControls(all);
    // The 33 removed bytes are the 32 values below 0x20 and 0x7F. The upper half stays, as
    // accented Windows-1252 letters lie there, which leaves 223.
    QCOMPARE(clean.size(), 256 - 33);
    // Plain char may be signed; without the cast in the check a byte such as F1 would be negative
    // and fail the comparison with 0x20.
    for (char c : clean)
        QVERIFY(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    // The length is passed because the text holds a zero byte, where a search for the terminator
    // would stop. Only the control byte of a command goes: the "@" after 1B is printable and
    // stays.
    QCOMPARE(escpos::withoutControls(QByteArray("PIN\x1B@12\x00"
                                                "34\n",
                                                10)),
             QByteArray("PIN@1234"));
}

void TestPrint::recordingDriverRecordsJob() {
    RecordingPrinterDriver d;
    QVERIFY(d.initialise(QStringLiteral("TM220")));
    // The flag is 1 here too, yet the expected output has no line feed after the command.
    d.writeText(escpos::bytes(Term::Kick1), 1);
    d.writeText("A\n", 0);
    d.writeText("MSG", 1);
    // An empty text with flag 1 still counts as a piece and prints a lone line feed, which is the
    // second of the two at the end of the expected output.
    d.writeText("", 1);
    QVERIFY(d.finalise());
    QCOMPARE(d.initialiseCalls, QStringList{QStringLiteral("TM220")});
    QCOMPARE(d.jobs.size(), 1);
    QVERIFY(d.lastJob()->finalised);
    QCOMPARE(d.lastJob()->pieces.size(), 4);
    QCOMPARE(d.lastJob()->pieces[2], (RecordingPrinterDriver::Piece{"MSG", 1}));
    // Flag 1 ends a text with a line feed, never a command.
    QCOMPARE(d.printed(), QByteArray::fromHex("1B7030194B") + "A\nMSG\n\n");
}

void TestPrint::recordingDriverRefusesInitialise() {
    RecordingPrinterDriver d;
    // Makes the driver refuse, so that callers can be tested against a missing printer.
    d.initialiseResult = false;
    QVERIFY(!d.initialise(QStringLiteral("TM220")));
    QVERIFY(!d.errorString().isEmpty());
    d.writeText("x", 0);
    // A write after a refused initialise is counted apart and creates no job.
    QCOMPARE(d.writesWithoutJob, 1);
    QVERIFY(d.jobs.isEmpty());
}

void TestPrint::cupsDriverRefusesUnknownPrinter() {
    CupsPrinterDriver d;
    QVERIFY(!d.initialise(QStringLiteral("no-such-printer-vexa")));
    QVERIFY(d.errorString().contains(QStringLiteral("no-such-printer-vexa")));
    // With no job begun there is nothing to finish, and finalise() says so by returning false.
    QVERIFY(!d.finalise());
    QVERIFY(!d.initialise(QString()));
}

void TestPrint::settingsText_data() {
    QTest::addColumn<SerialSettings>("settings");
    QTest::addColumn<QString>("text");
    // The speed is left out of the text unless the caller named one; when present it comes first
    // after the colon, as in the last row.
    QTest::newRow("sale") << SerialSettings{"com1", "N", "8", "1"} << QStringLiteral("com1:N,8,1");
    // Blanks around the fields are trimmed, but the values are shown as given: Y is not turned
    // into the parity it stands for.
    QTest::newRow("padded") << SerialSettings{"com2", "Y ", "7", "0 "} << QStringLiteral("com2:Y,7,0");
    QTest::newRow("reprint speed") << SerialSettings{"com1", "N", "8", "1", 9600}
                                   << QStringLiteral("com1:9600,N,8,1");
}

void TestPrint::settingsText() {
    QFETCH(SerialSettings, settings);
    QFETCH(QString, text);
    QCOMPARE(settings.text(), text);
}

void TestPrint::devicePathFromDeployment() {
    DeploymentSettings dep(tmp_.filePath("dep-map.ini"));
    dep.setValue(QStringLiteral("com3"), QStringLiteral("/dev/ttyUSB0"));
    dep.setValue(QStringLiteral("VelocidadSerial"), QStringLiteral("19200"));
    SerialChannel ch(dep);
    // An entry in the deployment settings goes before the built-in name, and the port name is
    // matched without regard to case.
    QCOMPARE(ch.devicePath(QStringLiteral("com3")), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ch.devicePath(QStringLiteral("Com3")), QStringLiteral("/dev/ttyUSB0"));
    // Without an entry the device number is one less than the port number: com1 is ttyS0 and com7
    // is ttyS6. From com8 on, as checked below, there is no built-in device and the path is empty.
    QCOMPARE(ch.devicePath(QStringLiteral("com1")), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(ch.devicePath(QStringLiteral("com7")), QStringLiteral("/dev/ttyS6"));
    QCOMPARE(ch.devicePath(QStringLiteral("com8")), QString());
    QCOMPARE(ch.defaultSpeed(), 19200);
    DeploymentSettings empty(tmp_.filePath("dep-empty.ini"));
    // With no VelocidadSerial entry the speed falls back to 9600.
    QCOMPARE(SerialChannel(empty).defaultSpeed(), 9600);
}

namespace {
// Every byte value, `rounds` times over.
QByteArray everyByte(int rounds) {
    // Control values are included on purpose: a terminal line that is not in raw mode would
    // swallow or translate some of them, such as CR, LF or the flow-control characters. The result
    // is 256 bytes for each round.
    QByteArray data;
    for (int round = 0; round < rounds; ++round)
        for (int b = 0; b < 256; ++b)
            data.append(char(b));
    return data;
}
} // namespace

void TestPrint::serialWriteReachesPtyByteForByte() {
    PseudoTerminal pty;
    QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
    DeploymentSettings dep(tmp_.filePath("dep-pty.ini"));
    // Maps com1 to the terminal's slave side, so the channel opens it like a real port while the
    // test reads the other side as the printer.
    dep.setValue(QStringLiteral("com1"), pty.slavePath());
    SerialChannel ch(dep);
    QSignalSpy written(&ch, &SerialChannel::written);
    QSignalSpy failed(&ch, &SerialChannel::failed);
    QVERIFY2(ch.open(SerialSettings{"com1", "N", "8", "1"}), qPrintable(ch.errorString()));
    const QByteArray first = everyByte(20); // 5120 bytes: more than one receipt's worth
    const QByteArray second = "\x1B@SEGUNDA PARTE\n\x1Bi";
    QVERIFY2(ch.write(first), qPrintable(ch.errorString()));
    QVERIFY2(ch.write(second), qPrintable(ch.errorString()));
    // Returns at once; the port closes by itself when the queue is empty, so the reading below has
    // to go on meanwhile.
    ch.closeWhenWritten();
    QCOMPARE(fakes::readPrinted(pty, first.size() + second.size()), first + second);
    // One signal covers both writes, as it reports the end of the whole queue.
    QTRY_COMPARE(written.size(), 1);
    QVERIFY(!ch.isOpen());
    QVERIFY(failed.isEmpty());
    // Nothing may follow the expected bytes, for example an echo or a repeated piece.
    QVERIFY(pty.readAvailable().isEmpty());
}

// A receipt larger than the port can take at once: write() returns with the bytes still queued, where
// waiting for them would wait for the printer; they all arrive, in order, as the printer reads.
void TestPrint::serialWriteDoesNotWaitForThePrinter() {
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    DeploymentSettings dep(tmp_.filePath("dep-pty.ini"));
    dep.setValue(QStringLiteral("com1"), pty.slavePath());
    SerialChannel ch(dep);
    QSignalSpy written(&ch, &SerialChannel::written);
    QVERIFY(ch.open(SerialSettings{"com1", "N", "8", "1"}));
    const QByteArray data = everyByte(1024); // 256 KiB
    QVERIFY(ch.write(data));
    // Nobody reads the terminal yet, so 256 KiB cannot all have left.
    QVERIFY(ch.bytesToWrite() > 0);
    QVERIFY(written.isEmpty());
    ch.closeWhenWritten();
    QVERIFY(ch.isOpen()); // until the last byte has left
    const QByteArray got = fakes::readPrinted(pty, data.size(), 20000);
    // The size is compared first, so a short read is reported as two numbers.
    QCOMPARE(got.size(), data.size());
    QVERIFY(got == data);
    QTRY_COMPARE(written.size(), 1);
    QVERIFY(!ch.isOpen());
}

// The printer goes away in the middle of a receipt, or takes nothing at all: failed() says so and the port
// is closed; nothing waits.
void TestPrint::serialFailuresAfterTheWriteAreSignalled_data() {
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<QString>("error");
    // Only the fixed beginning is given, because the reason that follows comes from the system.
    // The check on the length makes sure that some reason is there.
    QTest::newRow("printer gone") << true << "No se pudo escribir en el puerto serial com1: ";
    QTest::newRow("printer takes nothing")
        << false << "No se pudo escribir en el puerto serial com1: la impresora no recibe datos";
}

void TestPrint::serialFailuresAfterTheWriteAreSignalled() {
    QFETCH(bool, hangUp);
    QFETCH(QString, error);
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    DeploymentSettings dep(tmp_.filePath("dep-pty.ini"));
    dep.setValue(QStringLiteral("com1"), pty.slavePath());
    SerialChannel ch(dep);
    // With a hang-up the stall limit is 60 s, beyond the 20 s the test waits, so the hang-up
    // itself must be what fails. In the other row 50 ms keep the test short.
    ch.setStallTimeoutMs(hangUp ? 60000 : 50);
    QSignalSpy written(&ch, &SerialChannel::written);
    QSignalSpy failed(&ch, &SerialChannel::failed);
    QVERIFY(ch.open(SerialSettings{"com1", "N", "8", "1"}));
    QVERIFY(ch.write(everyByte(4096))); // 1 MiB: far more than the port holds while nobody reads
    ch.closeWhenWritten();
    if (hangUp)
        pty.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
    const QString said = failed[0][0].toString();
    QVERIFY2(said.startsWith(error), qPrintable(said));
    QVERIFY2(said.size() > QString("No se pudo escribir en el puerto serial com1: ").size(), qPrintable(said));
    QCOMPARE(ch.errorString(), said);
    QVERIFY(!ch.isOpen());
    // A receipt ends in either written() or failed(), not in both.
    QVERIFY(written.isEmpty());
    QVERIFY(!ch.write("x"));
}

// Receipts handed over one after another: the later one waits for the earlier to leave (the port is not
// found busy), each comes whole and in its order; a port that cannot open is answered at once when nothing
// is ahead, and through the receipt's own callback when it is opened in its turn.
void TestPrint::spoolKeepsReceiptsWholeAndInOrder() {
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    DeploymentSettings dep(tmp_.filePath("dep-spool.ini"));
    dep.setValue(QStringLiteral("com1"), pty.slavePath());
    dep.setValue(QStringLiteral("com2"), tmp_.filePath("no-such-device"));
    const SerialSettings good{"com1", "N", "8", "1"};
    const SerialSettings bad{"com2", "N", "8", "1"};
    SerialSpool spool;
    QSignalSpy drained(&spool, &SerialSpool::drained);
    QStringList failures;
    // Builds a callback that marks its messages with the receipt's name. The tag is copied into
    // it, since the callback runs after this call has returned.
    auto failure = [&failures](const QString& tag) {
        return [&failures, tag](const QString& e) { failures << tag + ": " + e; };
    };

    QString error;
    // Nothing is ahead, so the port is opened inside submit() and the failure comes back through
    // the return value and error. The callback stays unused, and the spool is idle again.
    QVERIFY(!spool.submit(dep, bad, {"x"}, failure("now"), &error));
    QVERIFY(error.startsWith("No se pudo abrir el puerto serial com2"));
    QVERIFY(failures.isEmpty());
    QVERIFY(spool.idle());

    const QByteArray a = everyByte(512); // 128 KiB: still leaving when the others are handed over
    const QByteArray b1 = "\x1B@RECIBO B\n", b2 = "SEGUNDA PARTE B\n\x1Bi";
    const QByteArray d = "\x1B@RECIBO D\n";
    QVERIFY(spool.submit(dep, good, {a}, failure("a"), &error));
    QVERIFY(!spool.idle());
    // The two pieces make one receipt and must come out side by side, with nothing from another
    // receipt between them.
    QVERIFY(spool.submit(dep, good, {b1, b2}, failure("b"), &error));
    // Accepted although com2 cannot open, because its turn has not come. The failure arrives later
    // through the callback and must not hold up the receipt behind it.
    QVERIFY(spool.submit(dep, bad, {"c"}, failure("c"), &error));
    QVERIFY(spool.submit(dep, good, {d}, failure("d"), &error));
    const QByteArray all = a + b1 + b2 + d;
    const QByteArray got = fakes::readPrinted(pty, all.size(), 20000);
    QCOMPARE(got.size(), all.size());
    QVERIFY(got == all);
    // Signalled once, when the whole queue is empty, and not after each receipt. The submission
    // refused at the start did not count either.
    QTRY_COMPARE(drained.size(), 1);
    QVERIFY(spool.idle());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].startsWith("c: No se pudo abrir el puerto serial com2"), qPrintable(failures[0]));
}

void TestPrint::serialLineMapping_data() {
    QTest::addColumn<SerialSettings>("settings");
    QTest::addColumn<SerialLine>("line");
    QTest::newRow("N,8,1") << SerialSettings{"com1", "N", "8", "1"}
                           << SerialLine{9600, QSerialPort::NoParity, QSerialPort::Data8,
                                         QSerialPort::OneStop};
    // Y asks for even parity. It is checked here because a pseudo-terminal would not keep it.
    QTest::newRow("Y is even") << SerialSettings{"com1", "Y", "7", "1"}
                               << SerialLine{9600, QSerialPort::EvenParity, QSerialPort::Data7,
                                             QSerialPort::OneStop};
    // A stop bit field of 0 is accepted and means the same as 1.
    QTest::newRow("stop bit 0 is one")
        << SerialSettings{"com1", "N", "8", "0"}
        << SerialLine{9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
    // The parity letter may be lower case, and a speed named in the settings replaces the default.
    QTest::newRow("named speed") << SerialSettings{"com1", "y", "8", "1", 4800}
                                 << SerialLine{4800, QSerialPort::EvenParity, QSerialPort::Data8,
                                               QSerialPort::OneStop};
}

// Asks for the line parameters without opening a port, so no device has to exist.
void TestPrint::serialLineMapping() {
    QFETCH(SerialSettings, settings);
    QFETCH(SerialLine, line);
    DeploymentSettings dep(tmp_.filePath("dep-mapping.ini"));
    const auto got = SerialChannel(dep).lineFor(settings);
    QVERIFY(got);
    QVERIFY(*got == line);
}

// A pseudo-terminal carries the speed and the stop bits (the kernel keeps it at 8 data bits without parity).
void TestPrint::serialLineSettings_data() {
    // The speed is chosen in this order: the one named by the caller, then the deployment's, then
    // 9600. In the last row the caller's 4800 beats 19200.
    QTest::addColumn<SerialSettings>("settings");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("line");
    QTest::newRow("N,8,1 at the default speed") << SerialSettings{"com1", "N", "8", "1"} << ""
                                                << "9600 8N1";
    QTest::newRow("stop bit 0 is one stop bit") << SerialSettings{"com1", "N", "8", "0"} << ""
                                                << "9600 8N1";
    QTest::newRow("deployment speed") << SerialSettings{"com1", "N", "8", "0"} << "19200"
                                      << "19200 8N1";
    QTest::newRow("speed named by the caller") << SerialSettings{"com1", "N", "8", "1", 4800} << "19200"
                                               << "4800 8N1";
}

void TestPrint::serialLineSettings() {
    QFETCH(SerialSettings, settings);
    QFETCH(QString, speed);
    QFETCH(QString, line);
    PseudoTerminal pty;
    QVERIFY(pty.isOpen());
    DeploymentSettings dep(tmp_.filePath("dep-line.ini"));
    dep.setValue(QStringLiteral("com1"), pty.slavePath());
    // An empty cell leaves the entry out altogether, which is what brings the default speed into
    // play.
    if (!speed.isEmpty())
        dep.setValue(QStringLiteral("VelocidadSerial"), speed);
    SerialChannel ch(dep);
    QVERIFY2(ch.open(settings), qPrintable(ch.errorString()));
    // Read back from the terminal while the channel is still open, so it shows what was applied
    // and not merely what was asked for.
    QCOMPARE(pty.lineSettings(), line);
    ch.close();
}

void TestPrint::serialOpenFailureIsReported() {
    DeploymentSettings dep(tmp_.filePath("dep-missing.ini"));
    // The port name is valid and has a path, so the failure comes from opening the device and not
    // from checking the settings.
    dep.setValue(QStringLiteral("com2"), tmp_.filePath("no-such-device"));
    SerialChannel ch(dep);
    QVERIFY(!ch.open(SerialSettings{"com2", "N", "8", "1"}));
    QVERIFY(ch.errorString().startsWith(QStringLiteral("No se pudo abrir el puerto serial com2")));
    QVERIFY(!ch.write("x"));
}

void TestPrint::serialRejectsBadSettings_data() {
    QTest::addColumn<SerialSettings>("settings");
    QTest::newRow("port") << SerialSettings{"com9", "N", "8", "1"};
    // E is refused even though it is the usual letter for even parity, because these settings use
    // Y for it.
    QTest::newRow("parity") << SerialSettings{"com1", "E", "8", "1"};
    QTest::newRow("data bits") << SerialSettings{"com1", "N", "9", "1"};
    // 0 and 1 are the stop bit values seen to work in the tests above; 2 is turned down.
    QTest::newRow("stop bit") << SerialSettings{"com1", "N", "8", "2"};
}

void TestPrint::serialRejectsBadSettings() {
    QFETCH(SerialSettings, settings);
    DeploymentSettings dep(tmp_.filePath("dep-bad.ini"));
    SerialChannel ch(dep);
    QVERIFY(!ch.open(settings));
    QVERIFY(!ch.errorString().isEmpty());
}

void TestPrint::fileIsPrivateAndReplaced() {
    const QString path = tmp_.filePath("recibo.txt");
    {
        // The old file is longer than the new text and readable by others, so leftover bytes or
        // inherited permissions would both show.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an older and much longer receipt text");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    const QByteArray text = QByteArray::fromHex("1B40") + "LINEA\n" + QByteArray::fromHex("1B7A00");
    QString error;
    // A Windows-style relative name: the backslash is taken as a separator and the file lands in
    // the work folder.
    QVERIFY2(writeReceiptFile(QStringLiteral(".\\recibo.txt"), text, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
    // access.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));

    // A file that did not exist before must get the same mode, whatever the process's default
    // permissions are.
    const QString fresh = tmp_.filePath("nuevo.txt");
    QVERIFY(writeReceiptFile(fresh, "x", &error));
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TestPrint::fileIsReplacedAtOnceWithoutWaitingForTheDisk() {
    const QString path = tmp_.filePath("recibos/recibo.txt");
    // A folder of its own allows the exact list of files to be checked after the write.
    QVERIFY(QDir().mkpath(tmp_.filePath("recibos")));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RECIBO ANTERIOR\n");
    }
    // A reader that has the old receipt open keeps reading the old receipt whole: the new one is a new file.
    QFile reader(path);
    // On Unix an open file keeps its content when another file takes over its name, so this reader
    // can tell a replacement from an overwrite in place.
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // Set back to zero here, so that syncs from earlier work do not count against the write below.
    syncs = 0;
    QString error;
    QVERIFY2(writeReceiptFile(path, "RECIBO NUEVO, MAS LARGO QUE EL ANTERIOR\n", &error), qPrintable(error));
    QCOMPARE(syncs.load(), 0); // a print: the disk is not waited for
    QCOMPARE(reader.readAll(), QByteArray("RECIBO ANTERIOR\n"));
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), QByteArray("RECIBO NUEVO, MAS LARGO QUE EL ANTERIOR\n"));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(tmp_.filePath("recibos")).entryList(QDir::Files | QDir::Hidden), QStringList{"recibo.txt"});

    // Through a link, the file the link names is replaced and the link stays.
    const QString link = tmp_.filePath("enlace.txt");
    QVERIFY(QFile::link(path, link));
    QVERIFY(writeReceiptFile(link, "POR EL ENLACE\n", &error));
    // Replacing the name given would have turned the link into an ordinary file, so the link has
    // to be followed first.
    QVERIFY(QFileInfo(link).isSymLink());
    QFile linked(path);
    QVERIFY(linked.open(QIODevice::ReadOnly));
    QCOMPARE(linked.readAll(), QByteArray("POR EL ENLACE\n"));
}

void TestPrint::fileFailureIsReported() {
    QString error;
    // A missing folder is reported and not created.
    QVERIFY(!writeReceiptFile(tmp_.filePath("no-such-folder/recibo.txt"), "x", &error));
    QVERIFY(error.startsWith(QStringLiteral("No se pudo escribir el recibo en el archivo")));
    QVERIFY(!writeReceiptFile(QString(), "x", &error));
    QVERIFY(!writeReceiptFile(tmp_.path(), "x", &error));
    QVERIFY(error.endsWith(QStringLiteral(": es una carpeta")));
    // A link to a folder is a folder: nothing is written into it nor put in the link's place.
    const QString folder = tmp_.filePath("carpeta");
    QVERIFY(QDir().mkpath(folder));
    const QString link = tmp_.filePath("carpeta-enlace");
    QVERIFY(QFile::link(folder, link));
    // Cleared so that the message of the previous call, which has the same ending, cannot satisfy
    // the check.
    error.clear();
    QVERIFY(!writeReceiptFile(link, "x", &error));
    QVERIFY(error.endsWith(QStringLiteral(": es una carpeta")));
    QVERIFY(QFileInfo(link).isSymLink());
    // Hidden files are listed too, so a temporary file left behind in the folder would be seen.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// No display is needed, but the event loop is: queued serial bytes leave and their signals arrive
// while it runs.
QTEST_GUILESS_MAIN(TestPrint)
#include "tst_print.moc"
