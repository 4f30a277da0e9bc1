// The text receipt engine: line forms, the opening and closing groups, footer modes, flags, the serial text
// buffer and the removal of control bytes from texts.

#include "platform/print/EscPos.h"
#include "platform/storage/Clock.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/ReceiptLayout.h"

#include <QTest>

using namespace vexa;
using namespace vexa::receipts;

namespace {
// Turns readable text such as <init>X\n into the bytes it names. A misspelt expectation ends the
// whole run through qFatal, so it cannot pass as an empty or partial value.
QByteArray R(const QString& readable) {
    QByteArray out;
    QString error;
    if (!escpos::fromReadable(readable, &out, &error))
        qFatal("bad readable text in the test: %s", qPrintable(error));
    return out;
}

// Both sides of a comparison go through here, so a failure prints readable commands. Expected
// serial texts take the way R then show, which gives them the same spelling as the result however
// the row wrote them.
QString show(const QByteArray& bytes) {
    return escpos::toReadable(bytes);
}

// Writes each piece as its flag, a blank and its text, joined by bars. An empty piece with flag 1
// thus reads "1 " with nothing after the blank. A line feed shows as a backslash and n followed by
// a real line break, which is why the expected pieces hold both.
QString showPieces(const QVector<DriverPiece>& pieces) {
    QStringList out;
    for (const DriverPiece& p : pieces)
        out << QString::number(p.flag) + QLatin1Char(' ') + escpos::toReadable(p.text);
    return out.join(QStringLiteral(" | "));
}

// The values fill ReceiptSwitches by position, so the order here must stay that of its fields; the
// three bools would change places without a compile error.
ReceiptSwitches switches(bool drawer, bool tm950, bool cut, int lf) {
    return ReceiptSwitches{drawer, tm950, cut, lf};
}
} // namespace

// QFETCH and addColumn need the type known to Qt's meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(vexa::receipts::ReceiptSwitches)

class TestReceiptEngine : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls the slot ending in _data first, then runs its partner once for each row; the
    // two names must stay paired.
    void plainNumbers_data();
    void plainNumbers();
    void pictures_data();
    void pictures();
    void replyNumbers_data();
    void replyNumbers();
    void dateLines_data();
    void dateLines();

    void openingGroup_data();
    void openingGroup();
    void closingGroup_data();
    void closingGroup();
    void tm950FollowsSwitch();
    void footerModes_data();
    void footerModes();
    void flagOneAddsLineInSerialText();
    void channelsAndWording();
    void trailingBlanksOfTextSoFarAreDropped();
    void serialTextIsCutAt5000();
    void controlBytesInTextsNeverReachTheStream();
    void endOfWriteSplitsSerialText();
};

// The number is scaled by ten to the power of places. Zeros at the end of the fraction are
// dropped, and the point with them when nothing is left: 150050 with 2 places gives 1500.5, and
// 250000 gives 2500.
void TestReceiptEngine::plainNumbers_data() {
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole colones") << qint64(250000) << 2 << "2500";
    QTest::newRow("1000.00") << qint64(100000) << 2 << "1000";
    QTest::newRow("1500.50") << qint64(150050) << 2 << "1500.5";
    QTest::newRow("dollars") << qint64(795) << 2 << "7.95";
    QTest::newRow("zero") << qint64(0) << 2 << "0";
    QTest::newRow("cents only") << qint64(5) << 2 << "0.05";
    // The whole part is 0 here, so the sign has to come from the scaled number and not from the
    // whole part.
    QTest::newRow("negative") << qint64(-50) << 2 << "-0.5";
    QTest::newRow("rate") << qint64(5401234) << 4 << "540.1234";
    QTest::newRow("rate round") << qint64(5400000) << 4 << "540";
    QTest::newRow("no places") << qint64(12345678) << 0 << "12345678";
}

void TestReceiptEngine::plainNumbers() {
    QFETCH(qint64, scaled);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(plainNumber(scaled, places), text);
}

// Digits fill the # places from the right and other characters are copied. Missing digits become
// zeros, so an 8-digit telephone shows (000) as its area.
void TestReceiptEngine::pictures_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("Kolbi 11 digits") << qint64(50688887777) << "(###) ####-####"
                                     << "(506) 8888-7777";
    QTest::newRow("Kolbi 8 digits") << qint64(88887777) << "(###) ####-####"
                                    << "(000) 8888-7777";
    QTest::newRow("Tuyo") << qint64(88887777) << "####-####"
                          << "8888-7777";
    QTest::newRow("short") << qint64(7777) << "####-####"
                           << "0000-7777";
    QTest::newRow("not a number") << qint64(0) << "####-####"
                                  << "0000-0000";
    // Eleven digits in eight places: the leading 506 is dropped, not the end of the number.
    QTest::newRow("too long") << qint64(50688887777) << "####-####"
                              << "8888-7777";
}

void TestReceiptEngine::pictures() {
    QFETCH(qint64, number);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(picture(number, pattern), text);
}

// One reply text is read in three ways: as a whole number, as a test for digits alone, and as an
// amount in cents. The columns differ on purpose, since a text can fail one reading and pass
// another.
void TestReceiptEngine::replyNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("digits") << "123456" << qint64(123456) << true << qint64(12345600);
    QTest::newRow("blanks around") << " 0042 " << qint64(42) << true << qint64(4200);
    // The whole-number reading gives 0 for a decimal text and does not cut it to 1500; only the
    // amount reading accepts the point.
    QTest::newRow("decimal") << "1500.50" << qint64(0) << false << qint64(150050);
    // The third decimal rounds the cents: 7.955 becomes 796, not 795.
    QTest::newRow("three decimals rounds") << "7.955" << qint64(0) << false << qint64(796);
    QTest::newRow("leading point") << ".5" << qint64(0) << false << qint64(50);
    QTest::newRow("letters") << "12A" << qint64(0) << false << qint64(0);
    QTest::newRow("empty") << "" << qint64(0) << false << qint64(0);
    // The marker text of an absent reply element reads as zero in both number forms, like an empty
    // text.
    QTest::newRow("missing element") << "GetPropertyFailed" << qint64(0) << false << qint64(0);
    // A sign is accepted by both number readings but is not a digit, so isDigits says false while
    // the value is still -5.
    QTest::newRow("signed") << "-5" << qint64(-5) << false << qint64(-500);
}

void TestReceiptEngine::replyNumbers() {
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QFETCH(bool, digits);
    QFETCH(qint64, cents);
    QCOMPARE(numberFromText(text), number);
    QCOMPARE(isDigits(text), digits);
    QCOMPARE(decimalFromText(text, 2), cents);
}

// The hour is shown on a 12-hour clock and the seconds are dropped: 14:05 becomes 02:05 PM and
// 0:30:59 becomes 12:30 AM. Blanks after the correlativo are clipped.
void TestReceiptEngine::dateLines_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("correlativo");
    QTest::addColumn<QString>("line");
    QTest::newRow("afternoon") << QTime(14, 5) << "123456"
                               << "15/03/2024  02:05 PM #123456";
    QTest::newRow("just after midnight") << QTime(0, 30, 59) << "77   "
                                         << "15/03/2024  12:30 AM #77";
}

void TestReceiptEngine::dateLines() {
    QFETCH(QTime, time);
    QFETCH(QString, correlativo);
    QFETCH(QString, line);
    const qint64 day = storage::clock::dayNumber(QDate(2024, 3, 15));
    QCOMPARE(dateLine(day, storage::clock::timeNumber(time), correlativo), line);
}

// Each row gives the expected result on both channels, because the options change the serial text
// and the driver pieces separately. With the drawer switch off, both kicks and the second init
// disappear and one init remains.
void TestReceiptEngine::openingGroup_data() {
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<int>(
        "style"); // 0 standard, 1 CR LF after kick 1 in the serial text, 2 drawer through the driver only
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("drawer switch on") << true << 0 << "<init><kick1><init><kick2>X\\n"
                                      << "0 <init> | 1 <kick1> | 0 <init> | 1 <kick2> | 0 X\\n\n";
    QTest::newRow("drawer switch off") << false << 0 << "<init>X\\n"
                                       << "0 <init> | 0 X\\n\n";
    // The CR LF goes into the serial text alone; the driver pieces equal those of the standard
    // row.
    QTest::newRow("CR LF after kick 1") << true << 1 << "<init><kick1>\\x0D\\n<init><kick2>X\\n"
                                        << "0 <init> | 1 <kick1> | 0 <init> | 1 <kick2> | 0 X\\n\n";
    QTest::newRow("CR LF, switch off") << false << 1 << "<init>X\\n"
                                       << "0 <init> | 0 X\\n\n";
    // The serial text has no kicks although the switch is on, while the driver still gets both.
    QTest::newRow("drawer through driver only") << true << 2 << "<init>X\\n"
                                                << "0 <init> | 1 <kick1> | 0 <init> | 1 <kick2> | 0 X\\n\n";
}

void TestReceiptEngine::openingGroup() {
    QFETCH(bool, drawer);
    QFETCH(int, style);
    QFETCH(QString, serial);
    QFETCH(QString, pieces);
    ReceiptLayout l;
    Opening o;
    o.serialCrLfAfterKick1 = style == 1;
    if (style == 2)
        o.drawerChannel = Channel::DriverOnly;
    // The line X marks where the opening group ends, so bytes left over after the last kick would
    // show up before it.
    l.opening(o).line(QStringLiteral("X"));
    const RenderedReceipt r = render(l, switches(drawer, false, true, 5));
    // value(0) gives an empty array when no serial text was made, so the comparison fails with a
    // message where an index would stop the program.
    QCOMPARE(show(r.serialTexts.value(0)), show(R(serial)));
    QCOMPARE(showPieces(r.pieces), pieces);
}

// The order is centre, line feeds, cut, TM-950 off, init. The feeds run together in the serial
// text, but the driver gets one piece for each: LF 5 gives five pieces.
void TestReceiptEngine::closingGroup_data() {
    QTest::addColumn<ReceiptSwitches>("sw");
    QTest::addColumn<int>(
        "variant"); // 0 standard, 1 always cut without tm950 off, 2 cut always and nothing after it
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("LF 0") << switches(false, false, true, 0) << 0 << "<centre><cut><init>"
                          << "0 <centre> | 1 <cut> | 0 <init>";
    QTest::newRow("LF 5 with TM-950")
        << switches(false, true, true, 5) << 0 << "<centre>\\n\\n\\n\\n\\n<cut><tm950off><init>"
        << "0 <centre> | 0 \\n\n | 0 \\n\n | 0 \\n\n | 0 \\n\n | 0 \\n\n | 1 <cut> | 0 <tm950off> | 0 <init>";
    QTest::newRow("no cut") << switches(false, true, false, 2) << 0 << "<centre>\\n\\n<tm950off><init>"
                            << "0 <centre> | 0 \\n\n | 0 \\n\n | 0 <tm950off> | 0 <init>";
    // The cut switch is off and the TM-950 switch on, so this row shows the layout's own rules
    // overriding both: it cuts anyway and sends no TM-950 off.
    QTest::newRow("always cut") << switches(false, true, false, 1) << 1 << "<centre>\\n<cut><init>"
                                << "0 <centre> | 0 \\n\n | 1 <cut> | 0 <init>";
    QTest::newRow("nothing after the cut") << switches(false, true, false, 1) << 2 << "<centre>\\n<cut>"
                                           << "0 <centre> | 0 \\n\n | 1 <cut>";
}

void TestReceiptEngine::closingGroup() {
    QFETCH(ReceiptSwitches, sw);
    QFETCH(int, variant);
    QFETCH(QString, serial);
    QFETCH(QString, pieces);
    ReceiptLayout l;
    Closing c;
    if (variant == 1) {
        c.cut = CutRule::Always;
        c.tm950Off = false;
    } else if (variant == 2) {
        c.cut = CutRule::Always;
        c.tm950Off = false;
        c.finalInit = false;
    }
    // The closing stands alone in the layout, so the expected texts begin with centre and not with
    // an init.
    l.closing(c);
    const RenderedReceipt r = render(l, sw);
    QCOMPARE(show(r.serialTexts.value(0)), show(R(serial)));
    QCOMPARE(showPieces(r.pieces), pieces);
}

// The layout names the TM-950 commands without conditions; render leaves them out or in by the
// switch. With the switch off, neither channel may hold the ESC z pair.
void TestReceiptEngine::tm950FollowsSwitch() {
    ReceiptLayout l;
    l.opening().commands({Term::Tm950On, Term::Double, Term::Centre}).line(QStringLiteral("T"));
    l.commands({Term::Init, Term::Tm950On}).rule().closing();
    const QByteArray esc_z("\x1B\x7A", 2);
    // Both drawer settings are tried because the opening group changes its commands with the
    // drawer, and the TM-950 result must not depend on that.
    for (bool drawer : {false, true}) {
        const RenderedReceipt off = render(l, switches(drawer, false, true, 5));
        QVERIFY(!off.serialTexts.join().contains(esc_z));
        for (const DriverPiece& p : off.pieces)
            QVERIFY(!p.text.contains(esc_z));
        const RenderedReceipt on = render(l, switches(drawer, true, true, 5));
        // Two on commands come from the layout lines, the single off from the closing group.
        QCOMPARE(on.serialTexts.join().count(R("<tm950on>")), 2);
        QCOMPARE(on.serialTexts.join().count(R("<tm950off>")), 1);
        // The off command has to come after the cut and before the last init.
        QVERIFY(on.serialTexts.join().endsWith(R("<cut><tm950off><init>")));
    }
}

// The driver gets two footer pieces in all modes, even for blank messages, whereas the serial text
// leaves blank ones out. Standard ends each message with a line feed, RunOn joins them without
// one, and DriverOnly keeps both out of the serial text.
void TestReceiptEngine::footerModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("msg1");
    QTest::addColumn<QString>("msg2");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("pieces");
    const int standard = int(FooterMode::Standard), runOn = int(FooterMode::RunOn),
              driverOnly = int(FooterMode::DriverOnly);
    QTest::newRow("standard, both") << standard << "Linea uno   "
                                    << "Linea dos"
                                    << "=\\nLinea uno\\nLinea dos\\n<centre>"
                                    << "1 Linea uno | 1 Linea dos";
    QTest::newRow("standard, blank first") << standard << "    "
                                           << "Dos"
                                           << "=\\nDos\\n<centre>"
                                           << "1  | 1 Dos";
    QTest::newRow("standard, both blank") << standard << ""
                                          << ""
                                          << "=\\n<centre>"
                                          << "1  | 1 ";
    QTest::newRow("run on") << runOn << "Uno  "
                            << "Dos "
                            << "=\\nUnoDos<centre>"
                            << "1 Uno | 1 Dos";
    QTest::newRow("run on, blank") << runOn << ""
                                   << ""
                                   << "=\\n<centre>"
                                   << "1  | 1 ";
    QTest::newRow("driver only") << driverOnly << "Uno"
                                 << "Dos"
                                 << "=\\n<centre>"
                                 << "1 Uno | 1 Dos";
    // The marker of an absent element counts as blank, so the row ends like the one with a blank
    // first message.
    QTest::newRow("missing element never printed") << standard << "GetPropertyFailed"
                                                   << "Dos"
                                                   << "=\\nDos\\n<centre>"
                                                   << "1  | 1 Dos";
}

void TestReceiptEngine::footerModes() {
    QFETCH(int, mode);
    QFETCH(QString, msg1);
    QFETCH(QString, msg2);
    QFETCH(QString, serial);
    QFETCH(QString, pieces);
    ReceiptLayout l;
    // The = line and the centre command enclose the footer, which shows whether a line feed stands
    // before the next command: RunOn leaves none.
    l.line(QStringLiteral("=")).footer(msg1, msg2, FooterMode(mode)).command(Term::Centre);
    const RenderedReceipt r = render(l, switches(false, false, true, 5));
    QCOMPARE(show(r.serialTexts.value(0)), show(R(serial)));
    // Piece 0 is the = line, so pieces 1 and 2 are the two footer messages.
    QCOMPARE(showPieces(r.pieces.mid(1, 2)), pieces);
}

// The flag given in Options adds a line feed to the serial text after the command or line, so the
// flagged line ends with two. The driver gets the flag beside unchanged text.
void TestReceiptEngine::flagOneAddsLineInSerialText() {
    ReceiptLayout l;
    l.command(Term::Init).command(Term::Double, Options{.flag = true});
    l.line(QStringLiteral("800-220-9-220"), Options{.flag = true});
    // These commands carry flag 1 to the driver by themselves, yet add no line feed to the serial
    // text; only the flag set in Options does that.
    l.command(Term::Kick1).command(Term::Cut);
    const RenderedReceipt r = render(l, switches(false, false, true, 5));
    QCOMPARE(show(r.serialTexts.value(0)), show(R("<init><double>\\n800-220-9-220\\n\\n<kick1><cut>")));
    QCOMPARE(showPieces(r.pieces),
             QStringLiteral("0 <init> | 1 <double> | 1 800-220-9-220\\n\n | 1 <kick1> | 1 <cut>"));
}

// A line with two wordings sends the first to the driver and the second to the serial text. The
// channel option drops an entry from the other side entirely, so the driver has three pieces here
// for five entries.
void TestReceiptEngine::channelsAndWording() {
    ReceiptLayout l;
    l.line(QStringLiteral("Nombre:   "), QStringLiteral("Nombre:"));
    l.line(QString(5, QLatin1Char(' ')), Options{.channel = Channel::DriverOnly});
    l.rule(Options{.channel = Channel::SerialOnly});
    l.command(Term::Double, Channel::SerialOnly);
    l.line(QStringLiteral("fin"), Options{.lineEnd = false});
    const RenderedReceipt r = render(l, switches(false, false, true, 5));
    QCOMPARE(show(r.serialTexts.value(0)),
             show(R("Nombre:\\n========================================\\n<double>fin")));
    QCOMPARE(showPieces(r.pieces), QStringLiteral("0 Nombre:   \\n\n | 0      \\n\n | 0 fin"));
}

// Blanks at the end of the serial text are dropped when more is added, so Uno and Dos join
// directly. The blanks after Dos stand before a line feed and are no longer at the end, so they
// stay.
void TestReceiptEngine::trailingBlanksOfTextSoFarAreDropped() {
    ReceiptLayout l;
    l.line(QStringLiteral("Uno   "), Options{.lineEnd = false});
    l.line(QStringLiteral("Dos   ")); // blanks before its own LF stay
    l.line(QStringLiteral("Tres  "), Options{.lineEnd = false});
    const RenderedReceipt r = render(l, switches(false, false, true, 5));
    QCOMPARE(r.serialTexts.value(0), QByteArray("UnoDos   \nTres")); // the written text is clipped as well
    QCOMPARE(r.pieces.value(2).text, QByteArray("Tres  "));          // the driver gets each piece as it is
}

// Each line has 37 characters and a line feed. With the two bytes of init, 200 lines make 7602
// bytes, well past the 5000 of the test's name, so the cut falls inside a line and the closing
// commands are lost from the serial text.
void TestReceiptEngine::serialTextIsCutAt5000() {
    ReceiptLayout l;
    l.opening();
    QByteArray expected = R("<init>");
    for (int i = 0; i < 200; ++i) {
        // The counter is padded to three digits, which keeps all lines equally long and makes each
        // one different, so a lost or repeated line shows.
        const QString text =
            QStringLiteral("%1 linea de cuarenta columnas ......").arg(i, 3, 10, QLatin1Char('0'));
        l.line(text);
        expected += text.toLatin1() + '\n';
    }
    l.closing();
    const RenderedReceipt r = render(l, switches(false, false, true, 5));
    // Text beyond the capacity is dropped; it does not start a second serial text.
    QCOMPARE(r.serialTexts.size(), 1);
    QCOMPARE(r.serialTexts[0].size(), TextoRecibo::Capacity);
    QCOMPARE(r.serialTexts[0], expected.left(TextoRecibo::Capacity));
    // The pieces are init, 200 lines, centre, five feeds, cut and init. The TM-950 switch is off
    // and adds none.
    QCOMPARE(r.pieces.size(), 1 + 200 + 1 + 5 + 1 + 1); // the driver has no such cap
}

void TestReceiptEngine::controlBytesInTextsNeverReachTheStream() {
    // A server text carrying a drawer kick, a cut and other control bytes: only the layout's commands remain.
    const QString hostile = QStringLiteral("50688887777\x1B\x70\x30\x19\x4B\x1B\x69\r\t\x07\x7F") + QChar(0) +
                            QStringLiteral("Z");
    ReceiptLayout l;
    // The same text goes through a plain line, a flagged line, both footer messages and a line
    // without an end, so each of these ways has to do the removal. The layout has no kick or cut
    // of its own, so one in the result could come only from the text.
    l.command(Term::Init).line(hostile).line(hostile, Options{.flag = true}).footer(hostile, hostile);
    l.line(QStringLiteral("Serie: ") + hostile, Options{.lineEnd = false});
    const RenderedReceipt r = render(l, switches(true, true, true, 5));
    // QVERIFY leaves only this lambda when it fails; the test is marked failed, but the other
    // channel is still checked.
    auto check = [](QByteArray bytes) {
        QVERIFY(bytes.startsWith(R("<init>")));
        // The two bytes of init hold an escape byte themselves and must go before the scan.
        bytes.remove(0, 2);
        // After init, the line feed is the one control byte allowed. The cast matters because char
        // may be signed, and a letter above 0x7F would then compare as below 0x20.
        for (char c : bytes)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F ? true : c == '\n',
                     qPrintable(escpos::toReadable(bytes)));
    };
    check(r.serialTexts.join());
    QByteArray driver;
    for (const DriverPiece& p : r.pieces)
        driver += p.text;
    check(driver);
    // Only the control bytes go. The printable letters of the commands stay as harmless text: p,
    // 0, K and i remain between the number and Z.
    QVERIFY(r.serialTexts.join().contains("50688887777p0KiZ\n"));
}

// Each endOfWrite closes one serial text and the next begins empty. The last text needs no mark of
// its own: tres is returned as the third although nothing closes it.
void TestReceiptEngine::endOfWriteSplitsSerialText() {
    ReceiptLayout l;
    l.opening().line(QStringLiteral("uno")).command(Term::Init).endOfWrite();
    l.command(Term::Double).line(QStringLiteral("dos")).command(Term::Init).endOfWrite();
    l.line(QStringLiteral("tres   "));
    const RenderedReceipt r = render(l, switches(true, false, true, 5));
    QCOMPARE(r.serialTexts.size(), 3);
    QCOMPARE(show(r.serialTexts[0]), show(R("<init><kick1><init><kick2>uno\\n<init>")));
    QCOMPARE(show(r.serialTexts[1]), show(R("<double>dos\\n<init>")));
    QCOMPARE(show(r.serialTexts[2]), show(R("tres   \\n")));
    // The driver's list is not split and the marks add no piece: four from the opening, then uno,
    // init, double, dos, init and tres.
    QCOMPARE(r.pieces.size(), 4 + 1 + 1 + 1 + 1 + 1 + 1);
}

// The tests need no window system, so the main function makes a core application only. The moc
// file is included below it because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestReceiptEngine)
#include "tst_receiptengine.moc"
