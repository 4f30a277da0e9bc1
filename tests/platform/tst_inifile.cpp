#include "platform/IniFile.h"
#include "platform/WorkFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using vexa::IniFile;

class TstIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString write(const QByteArray& bytes) {
        const QString p = dir_.filePath("t.ini");
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
    QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void sectionsAndKeysIgnoreCase() {
        IniFile ini(write("[TM]\r\nCorte=0\r\nlf = 7 \r\n[Usuarios]\r\nCompartidos=1\r\n"));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("tm", "CORTE"), QString("0"));
        QCOMPARE(ini.intValue("Tm", "LF", 5), 7);
        QCOMPARE(ini.intValue("usuarios", "compartidos", 0), 1);
        QCOMPARE(ini.intValue("usuarios", "direccion", 99), 99);
        QCOMPARE(ini.value("usuarios", "direccion", ".\\"), QString(".\\"));
    }

    void integersReadLikeWindows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("expected");
        QTest::newRow("plain") << "12" << 12LL;
        QTest::newRow("trailing junk") << "12abc" << 12LL;
        QTest::newRow("negative") << "-3" << -3LL;
        QTest::newRow("no digits") << "abc" << 0LL;
        QTest::newRow("empty") << "" << 0LL;
    }
    void integersReadLikeWindows() {
        QFETCH(QString, text);
        QFETCH(long long, expected);
        IniFile ini(write("[a]\r\nk=" + text.toLatin1() + "\r\n"));
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("a", "k", 42), expected);
    }

    void missingFileIsEmptyAndDefaultsApply() {
        IniFile ini(dir_.filePath("none.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("TM", "LF", 5), 5);
        QVERIFY(ini.sections().isEmpty());
    }

    void unknownSectionsCommentsAndOrderAreKept() {
        const QString p = write("; cabecera\r\n[SafeUpdate]\r\nUltima=2024\r\nRaro Valor=x=y\r\n\r\n[TM]\r\nCorte=1\r\n");
        IniFile ini(p);
        QVERIFY(ini.load());
        ini.setValue("tm", "LF", "3");
        ini.setValue("proxy", "UsaProxy", "0");
        QVERIFY(ini.save());
        QCOMPARE(read(p), QByteArray("; cabecera\r\n[SafeUpdate]\r\nUltima=2024\r\nRaro Valor=x=y\r\n\r\n"
                                     "[TM]\r\nCorte=1\r\nLF=3\r\n[proxy]\r\nUsaProxy=0\r\n"));
    }

    void valuesAreWindows1252() {
        const QString p = dir_.filePath("enc.ini");
        IniFile ini(p);
        QVERIFY(ini.load());
        ini.setValue("a", "nombre", QString::fromUtf8("Peña €"));
        QVERIFY(ini.save());
        QCOMPARE(read(p), QByteArray("[a]\r\nnombre=Pe\xF1" "a \x80\r\n"));
        IniFile again(p);
        QVERIFY(again.load());
        QCOMPARE(again.value("A", "NOMBRE"), QString::fromUtf8("Peña €"));
    }

    void saveIntoMissingFolderFailsAndKeepsNothingHalfWritten() {
        IniFile ini(dir_.filePath("no/such/folder/x.ini"));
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
        vexa::workfolder::set("/w");
        QCOMPARE(vexa::workfolder::resolve(path), expected);
    }
};

QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
