/*
 * Checks reading and saving of INI files byte by byte, together with the Windows-1252 conversion
 * and the resolving of Windows-style paths. Most tests write exact bytes to a file, load it into
 * an IniFile, change or read values, save, and compare the bytes on disk with what is expected. An
 * IniFile reads nothing until load() and changes nothing on disk until save(), so the tests call
 * them in that order. A second IniFile on the same path shows that what was saved can be read
 * again.
 */
#include "platform/IniFile.h"
#include "platform/Text1252.h"
#include "platform/WorkFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using vexa::IniFile;

class TstIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Replaces the whole of the one shared file t.ini, so a test that needs two files at once must
    // name the other itself. The file is closed on return and can be loaded straight away.
    QString write(const QByteArray& bytes) {
        const QString p = dir_.filePath("t.ini");
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
    // Raw bytes without text mode, so line ends are compared as they are on disk. A file that
    // cannot be opened reads as empty.
    QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void sectionsAndKeysIgnoreCase() {
        // The section, key and default spellings used below differ from the file's on purpose, and
        // the blanks around "lf = 7 " must not become part of the key or value.
        IniFile ini(write("[TM]\r\nCorte=0\r\nlf = 7 \r\n[Usuarios]\r\nCompartidos=1\r\n"));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("tm", "CORTE"), QString("0"));
        QCOMPARE(ini.intValue("Tm", "LF", 5), 7);
        QCOMPARE(ini.intValue("usuarios", "compartidos", 0), 1);
        // A missing key gives the caller's default, whether read as a number or as text.
        QCOMPARE(ini.intValue("usuarios", "direccion", 99), 99);
        QCOMPARE(ini.value("usuarios", "direccion", ".\\"), QString(".\\"));
    }

    // Three outcomes: leading digits are taken and the rest ignored, text without digits is 0, and
    // a number outside 64 bits gives the default, which is 42 in the test.
    void integersReadLikeWindows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("expected");
        QTest::newRow("plain") << "12" << 12LL;
        QTest::newRow("trailing junk") << "12abc" << 12LL;
        QTest::newRow("negative") << "-3" << -3LL;
        QTest::newRow("no digits") << "abc" << 0LL;
        QTest::newRow("empty") << "" << 0LL;
        QTest::newRow("largest") << "9223372036854775807" << 9223372036854775807LL;
        // Written as a subtraction because 9223372036854775808 does not fit a long long, so the
        // smallest value has no literal of its own.
        QTest::newRow("smallest") << "-9223372036854775808" << (-9223372036854775807LL - 1);
        // A number that does not fit is no number: the key's default, never the low bits of it.
        QTest::newRow("2^64 + 1 is not 1") << "18446744073709551617" << 42LL;
        QTest::newRow("one past the largest") << "9223372036854775808" << 42LL;
        QTest::newRow("one below the smallest") << "-9223372036854775809" << 42LL;
        QTest::newRow("too long, junk after") << "99999999999999999999x" << 42LL;
    }
    void integersReadLikeWindows() {
        QFETCH(QString, text);
        QFETCH(long long, expected);
        IniFile ini(write("[a]\r\nk=" + text.toLatin1() + "\r\n"));
        QVERIFY(ini.load());
        // The default 42 is no row's proper value, so it shows which path was taken: "abc" must
        // give 0, not 42.
        QCOMPARE(ini.intValue("a", "k", 42), expected);
    }

    void missingFileIsEmptyAndDefaultsApply() {
        IniFile ini(dir_.filePath("none.ini"));
        // A missing file is no error: load() succeeds with nothing in it, and the file comes into
        // being with the first save.
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("TM", "LF", 5), 5);
        QVERIFY(ini.sections().isEmpty());
    }

    void unknownSectionsCommentsAndOrderAreKept() {
        const QString p = write("; cabecera\r\n[SafeUpdate]\r\nUltima=2024\r\nRaro Valor=x=y\r\n\r\n[TM]\r\nCorte=1\r\n");
        IniFile ini(p);
        QVERIFY(ini.load());
        // "tm" finds the existing [TM], so LF goes after Corte and the section keeps its spelling.
        // No [proxy] exists, so the next call adds it at the end with the spelling given.
        ini.setValue("tm", "LF", "3");
        ini.setValue("proxy", "UsaProxy", "0");
        QVERIFY(ini.save());
        QCOMPARE(read(p), QByteArray("; cabecera\r\n[SafeUpdate]\r\nUltima=2024\r\nRaro Valor=x=y\r\n\r\n"
                                     "[TM]\r\nCorte=1\r\nLF=3\r\n[proxy]\r\nUsaProxy=0\r\n"));
    }

    // A line whose key is empty is no key line: it is kept and written back as read, so a save can neither
    // switch the proxy on nor open a section that hides the keys after it.
    void linesThatAreNoKeysAreWrittenBackAsRead() {
        // Mixes real keys with lines that look like them: two start with "=", one has blanks
        // before it, one has no "=" and one holds a tab. The text after [ TM ] must not stop it
        // from being a section.
        const QByteArray before = "[proxy]\r\n"
                                  "=UsaProxy=1\r\n"
                                  "UsaProxy=0\r\n"
                                  "=[x]\r\n"
                                  "  = sin clave\r\n"
                                  " Usuario = cajero \r\n"
                                  "Clave=abc\r\n"
                                  "linea suelta\r\n"
                                  "\t\r\n"
                                  "[ TM ] resto\r\n"
                                  "LF=5\r\n";
        const QString p = write(before);
        IniFile ini(p);
        QVERIFY(ini.load());
        QCOMPARE(ini.keys("proxy"), (QStringList{"UsaProxy", "Usuario", "Clave"}));
        ini.setValue("TM", "LF", "3");
        QVERIFY(ini.save());
        QByteArray expected = before;
        // "LF=5" occurs once in the text, so this changes just the line that setValue touched.
        expected.replace("LF=5", "LF=3");
        QCOMPARE(read(p), expected);

        IniFile again(p);
        QVERIFY(again.load());
        // Reading 1 would mean that the line "=UsaProxy=1" was taken for the key, and 9 that the
        // key was lost.
        QCOMPARE(again.intValue("proxy", "UsaProxy", 9), 0LL);
        QCOMPARE(again.value("proxy", "Clave"), QString("abc"));
        QCOMPARE(again.value("proxy", "Usuario"), QString("cajero"));
        // An "x" in this list would mean that "=[x]" had opened a section.
        QCOMPARE(again.sections(), (QStringList{"proxy", "TM"}));
        QCOMPARE(again.intValue("tm", "lf", 5), 3LL);
    }

    // How the file ends: nothing after the last line feed is no line, but a last line holding only a carriage
    // return (or anything else) is one, and a save writes it back as an empty line.
    void theLastLineIsKeptWhateverItHolds_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("CR LF at the end") << QByteArray("[a]\r\nk=1\r\n") << QByteArray("[a]\r\nk=1\r\n");
        QTest::newRow("no line end at the end") << QByteArray("[a]\r\nk=1") << QByteArray("[a]\r\nk=1\r\n");
        QTest::newRow("a lone CR after the last line")
            << QByteArray("[a]\r\nk=1\r\n\r") << QByteArray("[a]\r\nk=1\r\n\r\n");
        // Bare line feeds are written back as CR LF, so even a save without changes can alter the
        // bytes.
        QTest::newRow("a lone CR after an LF") << QByteArray("[a]\nk=1\n\r") << QByteArray("[a]\r\nk=1\r\n\r\n");
        QTest::newRow("only a CR") << QByteArray("\r") << QByteArray("\r\n");
        // A key before any section header is kept as well.
        QTest::newRow("an empty line at the end") << QByteArray("k=1\r\n\r\n") << QByteArray("k=1\r\n\r\n");
    }
    void theLastLineIsKeptWhateverItHolds() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString p = write(before);
        IniFile ini(p);
        QVERIFY(ini.load());
        QVERIFY(ini.save());
        QCOMPARE(read(p), after);
        IniFile again(p);
        QVERIFY(again.load());
        QVERIFY(again.save());
        QCOMPARE(read(p), after); // saving again changes nothing
    }

    // A key the program changes is written as key=value; setting the value it already has leaves the line
    // as it was read.
    void changedKeysAreRewrittenUnchangedOnesAreNot() {
        const QString p = write("[a]\r\n k = 1 \r\n j = 2 \r\n");
        IniFile ini(p);
        QVERIFY(ini.load());
        // The stored value is compared without its blanks: "1" equals what " k = 1 " holds, so the
        // line keeps its spacing. The key j gets a new value and loses its own.
        ini.setValue("a", "k", "1");
        ini.setValue("a", "j", "5");
        QVERIFY(ini.save());
        QCOMPARE(read(p), QByteArray("[a]\r\n k = 1 \r\nj=5\r\n"));
    }

    // Every byte survives Windows-1252 both ways, the five the code page leaves undefined included: they are
    // the C1 characters of the same value.
    void everyWindows1252ByteRoundTrips() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = vexa::text1252::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(vexa::text1252::encode(text), all);
        // The five undefined bytes; b serves both as the position in the text and as the character
        // expected there.
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            QCOMPARE(int(text.at(b).unicode()), b);
        // Where the code page does define a character it differs from the byte value: 0x80 is the
        // euro sign and 0x9F is Y with diaeresis.
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x9F), QChar(0x0178));
        // A character the code page lacks is still "?".
        QCOMPARE(vexa::text1252::encode(QString(QChar(0x0080)) + QChar(0x4E2D)), QByteArray("??"));

        // Through an INI value, read, saved and read again.
        const QString p = write("[a]\r\nk=\x81\x8D\x8F\x90\x9D\x80\r\n");
        IniFile ini(p);
        QVERIFY(ini.load());
        // Copying the value to a second key forces it to be encoded anew, while the line of k
        // could be written back as read.
        ini.setValue("a", "otra", ini.value("a", "k"));
        QVERIFY(ini.save());
        QCOMPARE(read(p), QByteArray("[a]\r\nk=\x81\x8D\x8F\x90\x9D\x80\r\notra=\x81\x8D\x8F\x90\x9D\x80\r\n"));
    }

    void valuesAreWindows1252() {
        const QString p = dir_.filePath("enc.ini");
        IniFile ini(p);
        QVERIFY(ini.load());
        ini.setValue("a", "nombre", QString::fromUtf8("Peña €"));
        QVERIFY(ini.save());
        // The literal is split after F1 because the following "a" is a hex digit and would be read
        // as part of the escape.
        QCOMPARE(read(p), QByteArray("[a]\r\nnombre=Pe\xF1" "a \x80\r\n"));
        IniFile again(p);
        QVERIFY(again.load());
        QCOMPARE(again.value("A", "NOMBRE"), QString::fromUtf8("Peña €"));
    }

    void saveIntoMissingFolderFailsAndKeepsNothingHalfWritten() {
        IniFile ini(dir_.filePath("no/such/folder/x.ini"));
        // Loading cannot reveal the missing folder, since a missing file counts as empty; the save
        // is where it shows.
        QVERIFY(ini.load());
        ini.setValue("a", "b", "c");
        QVERIFY(!ini.save());
        QVERIFY(!ini.errorString().isEmpty());
    }

    void windowsPathsResolveInTheWorkingFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot backslash") << ".\\quorest.ini" << "/w/quorest.ini";
        QTest::newRow("dot only") << ".\\" << "/w";
        QTest::newRow("relative with folders") << "datos\\usuarios" << "/w/datos/usuarios";
        QTest::newRow("absolute") << "/srv/compartido" << "/srv/compartido";
    }
    void windowsPathsResolveInTheWorkingFolder() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Sets the folder for the whole process. "/w" need not exist, because the expected results
        // follow from the text of the paths alone.
        vexa::workfolder::set("/w");
        QCOMPARE(vexa::workfolder::resolve(path), expected);
    }
};

// No application object is created, so these tests cannot use an event loop.
QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
