// vexa-sign-update as the publisher runs it: a key pair, then the signed version file of a program and the
// other files of its installation, which must read back and verify as a terminal reads it. A field that XML
// would not read back as signed (a carriage return, a line feed, a tab) is refused, never signed.
#include "platform/update/UpdateFeed.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa::update;

class TestSignUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QByteArray publicKey_;

    struct Run {
        int code = -1;
        QByteArray out, err;
    };

    static Run sign(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(SIGN_TOOL), arguments);
        Run r;
        if (!tool.waitForFinished(30000))
            return r;
        r.code = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        r.out = tool.readAllStandardOutput();
        r.err = tool.readAllStandardError();
        return r;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString p = dir_.filePath(name);
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const Run made = sign({"--new-key", dir_.filePath("clave")});
        QCOMPARE(made.code, 0);
        publicKey_ = QByteArray::fromHex(made.out.trimmed());
        QCOMPARE(publicKey_.size(), 32);
        QCOMPARE(QFile::permissions(dir_.filePath("clave")) & 0x0077, QFileDevice::Permissions());
        write("vexa", "vexa 1.28.9\n");
        write("libvexa-webengine.so", "modulo 1.28.9\n");
        write("safeupdateinstaller", "instalador 1.28.9\n");
    }

    // The program and two more files: each named by its file name, with its size and SHA-256 (from
    // sha256sum), all under one signature a terminal verifies.
    void signsTheProgramAndTheOtherFiles() {
        const Run r = sign({dir_.filePath("clave"), "VEXA", "1.28.9", dir_.filePath("vexa"),
                            dir_.filePath("libvexa-webengine.so"), dir_.filePath("safeupdateinstaller")});
        QVERIFY2(r.code == 0, r.err.constData());
        const auto feed = readFeed(r.out);
        QVERIFY(feed);
        QCOMPARE(feed->programa, QString("VEXA"));
        QCOMPARE(feed->version, QString("1.28.9"));
        QCOMPARE(feed->tamano, QString("12"));
        QCOMPARE(feed->sha256, QString("0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd"));
        QCOMPARE(feed->archivos,
                 QVector<FeedFile>({{"libvexa-webengine.so", "14",
                                     "b23a0c6327ad7361c8c6ff2d6fcb9815d3835772ddbb3d16e757b773062c41c9"},
                                    {"safeupdateinstaller", "18", sha256OfFile(dir_.filePath("safeupdateinstaller"))}}));
        QVERIFY(feed->verify(publicKey_));

        // The single-file form as before.
        const Run single = sign({dir_.filePath("clave"), "VEXA", "1.28.9", dir_.filePath("vexa")});
        QCOMPARE(single.code, 0);
        const auto alone = readFeed(single.out);
        QVERIFY(alone && alone->archivos.isEmpty() && alone->verify(publicKey_));
    }

    // Each field with a carriage return, a line feed or a tab (at its end, where a trimming reader would
    // not see it, or inside): refused with the reason, nothing written.
    void aFieldThatWouldNotReadBackIsRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("reason");
        const QPair<const char*, QString> characters[] = {{"CR", "\r"}, {"LF", "\n"}, {"tab", "\t"}};
        for (const auto& [label, c] : characters) {
            QTest::addRow("programa %s", label) << "programa" << c << "campo programa";
            QTest::addRow("version %s", label) << "version" << c << "campo version";
            QTest::addRow("version inside %s", label) << "version inside" << c << "campo version";
            QTest::addRow("file name %s", label) << "nombre" << c << "no sirve";
        }
    }
    void aFieldThatWouldNotReadBackIsRefused() {
        QFETCH(QString, field);
        QFETCH(QString, character);
        QFETCH(QString, reason);
        QString programa = "VEXA", version = "1.28.9";
        QStringList files{dir_.filePath("vexa")};
        if (field == "programa")
            programa += character;
        else if (field == "version")
            version += character;
        else if (field == "version inside")
            version = "1.28" + character + ".9";
        else
            files << write("libvexa-webengine" + character + ".so", "modulo 1.28.9\n");
        const Run r = sign(QStringList{dir_.filePath("clave"), programa, version} + files);
        QVERIFY2(r.code != 0, r.out.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
    }

    // Names no terminal would accept are refused by the signer already.
    void aFileNameThatIsNoPlainNameIsRefused() {
        const Run hidden = sign({dir_.filePath("clave"), "VEXA", "1.28.9", dir_.filePath("vexa"),
                                 write(".oculto", "x")});
        QVERIFY(hidden.code != 0 && hidden.out.isEmpty());
        // A name is plain as a whole: a final line feed makes it none.
        const Run ending = sign({dir_.filePath("clave"), "VEXA", "1.28.9", dir_.filePath("vexa"),
                                 write("libvexa-webengine.so\n", "x")});
        QVERIFY(ending.code != 0 && ending.out.isEmpty());
        QVERIFY2(ending.err.contains("no sirve"), ending.err.constData());
        QVERIFY(QDir(dir_.path()).mkpath("otra"));
        const QString twin = dir_.filePath("otra/libvexa-webengine.so");
        QVERIFY(QFile::copy(dir_.filePath("libvexa-webengine.so"), twin));
        const Run twice = sign({dir_.filePath("clave"), "VEXA", "1.28.9", dir_.filePath("vexa"),
                                dir_.filePath("libvexa-webengine.so"), twin});
        QVERIFY(twice.code != 0 && twice.out.isEmpty());
        QVERIFY(twice.err.contains("dos veces"));
    }
};

QTEST_GUILESS_MAIN(TestSignUpdate)
#include "tst_sign_update.moc"
