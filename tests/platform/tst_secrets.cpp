/*
 * Tests how secrets are kept on disk, how text is scrambled and how a terminal gets its number.
 * The tests share one temporary directory and the installation's SecretBox, which is set up from a
 * key file there before the first test runs. Sealing, opening and the settings test come after
 * that setup, so a test that points the installation at another key file has to point it back. The
 * scrambler and identity tests keep no state between calls and compare repeated results.
 */
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "platform/TerminalIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

class TstSecrets : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    static QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails.
    void initTestCase() { QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key"))); }

    void keyFileIsPrivateAndReused() {
        const auto perms = QFile::permissions(dir_.filePath("vexa.key"));
        QVERIFY(perms & QFileDevice::ReadOwner);
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        const QByteArray sealed = SecretBox::installation().seal("clave");
        // A second setup on the same path must load the existing key. With a new key the earlier
        // box would not open, and value_or would give an empty array instead of "clave".
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        QCOMPARE(SecretBox::installation().open(sealed).value_or(QByteArray()), QByteArray("clave"));
    }

    void damagedKeyFileIsRefused() {
        QTemporaryDir other;
        QFile f(other.filePath("vexa.key"));
        f.open(QIODevice::WriteOnly);
        f.write("short");
        f.close();
        QString error;
        QVERIFY(!SecretBox::setUpInstallation(other.filePath("vexa.key"), &error));
        QVERIFY(error.contains("vexa.key"));
        // Puts the good key file back, because the later slots use the same installation.
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
    }

    void forgedBoxIsRefused() {
        QByteArray sealed = SecretBox::installation().seal("1234");
        // Flips the lowest bit of the last byte and keeps the length, so only a check of the
        // content can notice it.
        sealed[sealed.size() - 1] = char(sealed[sealed.size() - 1] ^ 1);
        QVERIFY(!SecretBox::installation().open(sealed));
        QVERIFY(!SecretBox::installation().openText("1234"));
    }

    void deploymentSecretsAreSealedOnDiskAndReadBack() {
        // The inner block closes the file, so its bytes are written out before load() reads them.
        const QString p = dir_.filePath(DeploymentSettings::FileName);
        {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write("[Despliegue]\r\nJpsClave=Secreto9\r\nServidorWeb=127.0.0.1\r\n[Configuracion]\r\nFTPCLAVE=ftp-pw-1\r\n");
        }
        DeploymentSettings d(p);
        QVERIFY(d.load());
        QCOMPARE(d.value("JpsClave"), QString("Secreto9")); // found in the clear, still readable
        d.setValue("ClaveMezcla", "mezcla-de-prueba");
        QVERIFY(d.save());
        const QByteArray disk = read(p);
        QVERIFY(!disk.contains("Secreto9"));
        QVERIFY(!disk.contains("ftp-pw-1"));
        QVERIFY(!disk.contains("mezcla-de-prueba"));
        // Settings that are not secret stay readable. This also rules out an empty read, which
        // would pass the three checks above.
        QVERIFY(disk.contains("ServidorWeb=127.0.0.1"));
        const auto perms = QFile::permissions(p);
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

        // A second object has only the file to read from, so these values prove the round trip.
        // The lower-case "jpsclave" finds JpsClave.
        DeploymentSettings again(p);
        QVERIFY(again.load());
        QCOMPARE(again.value("jpsclave"), QString("Secreto9"));
        QCOMPARE(again.sectionValue("Configuracion", "FTPCLAVE"), QString("ftp-pw-1"));
        QCOMPARE(again.value("ClaveMezcla"), QString("mezcla-de-prueba"));
        QCOMPARE(again.value("Ausente", "x"), QString("x"));
    }

    void scrambleIsSelfInverseAndKeepsShape_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "1234567890123456";
        QTest::newRow("blanks kept") << "  12 34  ";
        QTest::newRow("enye passes") << QString::fromUtf8("Año ñandú");
        QTest::newRow("all printable") << QString::fromLatin1("!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~");
        QTest::newRow("empty") << "";
    }
    void scrambleIsSelfInverseAndKeepsShape() {
        QFETCH(QString, text);
        const Scrambler s("clave-de-prueba");
        const QString once = s.apply(text);
        QCOMPARE(once.size(), text.size());
        QCOMPARE(s.apply(once), text);
        for (int i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // 33 to 126 is printable ASCII without the space. A '1' (49) must stay in that range,
            // while a space (32) or 'ñ' (241) must come through unchanged.
            if (c >= 33 && c <= 126)
                QVERIFY(once[i].unicode() >= 33 && once[i].unicode() <= 126);
            else
                QCOMPARE(once[i], text[i]);
        }
    }

    void scrambleDependsOnTheKey() {
        const QString pin = "9876543210987654";
        QVERIFY(Scrambler("a").apply(pin) != Scrambler("b").apply(pin));
        QCOMPARE(Scrambler("a").apply(pin), Scrambler("a").apply(pin));
        QVERIFY(Scrambler("a").apply(pin) != pin);
    }

    void identityIsStableAndUnsigned() {
        const quint32 a = TerminalIdentity::serial(dir_.path());
        QCOMPARE(TerminalIdentity::serial(dir_.path()), a);
        // 3000000000 is above the signed 32-bit limit of 2147483647 but fits in 32 unsigned bits,
        // so it must not turn negative.
        QCOMPARE(TerminalIdentity::serial(dir_.path(), "3000000000"), quint32(3000000000u));
        QCOMPARE(TerminalIdentity::text(3000000000u), QString("3000000000"));
        QCOMPARE(TerminalIdentity::serial(dir_.path(), "no-es-numero"), a);
        QCOMPARE(TerminalIdentity::serial(dir_.path(), "99999999999"), a); // out of 32 bits: ignored
    }
};

QTEST_APPLESS_MAIN(TstSecrets)
#include "tst_secrets.moc"
