// The installer program as a subprocess over a dummy program in a temporary folder: it waits for the
// terminal to end, swaps the program keeping a backup, and starts it again; on any failure the old program
// stays and runs.
#include "platform/update/Handoff.h"
#include "platform/update/UpdateFeed.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa::update;

namespace {

// A program that notes its version in ran.txt of its working folder when it starts.
QByteArray dummyProgram(const char* version) {
    return QByteArray("#!/bin/sh\necho ") + version + " >> ran.txt\n";
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdateInstaller : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    QString path(const QString& name) const { return dir_->filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes, QFileDevice::Permissions perms) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QVERIFY(f.setPermissions(perms));
    }

    // Starts the installer for the hand-off.
    void start(QProcess& installer, const Handoff& h) {
        QString error;
        QVERIFY2(h.write(path("entrega"), &error), qPrintable(error));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEXA_INSTALLER_WAIT_MS", "20000");
        installer.setProcessEnvironment(env);
        installer.start(QStringLiteral(VEXA_BINARY_DIR "/safeupdateinstaller"), {path("entrega")});
        QVERIFY(installer.waitForStarted(5000));
    }

    // Runs the installer for the hand-off and returns its exit code.
    int install(const Handoff& h) {
        QProcess installer;
        start(installer, h);
        [&] { QVERIFY(installer.waitForFinished(30000)); }();
        return installer.exitCode();
    }

    Handoff handoff(const QByteArray& staged) {
        Handoff h;
        h.staged = path("vexa.descarga");
        h.sha256 = sha256Hex(staged);
        h.program = path("vexa");
        h.workdir = dir_->path();
        return h;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        writeFile("vexa", dummyProgram("vieja"), exec);
    }

    // The terminal still runs: the installer waits for it, then swaps and restarts.
    void swapsKeepsBackupAndRestarts() {
        const QByteArray newer = dummyProgram("nueva");
        writeFile("vexa.descarga", newer, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess terminal;
        terminal.start("/bin/sleep", {"60"});
        QVERIFY(terminal.waitForStarted());
        Handoff h = handoff(newer);
        h.pid = terminal.processId();
        QProcess installer;
        start(installer, h);
        QTRY_VERIFY(readAll(path("safeupdateinstaller.log")).contains("instalador iniciado"));
        QTest::qWait(300);
        QCOMPARE(readAll(path("vexa")), dummyProgram("vieja")); // nothing moves while the terminal runs
        QCOMPARE(installer.state(), QProcess::Running);
        terminal.kill();
        QVERIFY(installer.waitForFinished(30000));
        terminal.waitForFinished();
        QCOMPARE(installer.exitCode(), 0);
        QCOMPARE(readAll(path("vexa")), newer);
        QCOMPARE(readAll(path("vexa.bak")), dummyProgram("vieja"));
        QVERIFY(QFileInfo(path("vexa")).isExecutable());
        QVERIFY(!QFile::exists(path("vexa.descarga")));
        QVERIFY(!QFile::exists(path("entrega")));
        QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("nueva\n"));
        const QByteArray log = readAll(path("safeupdateinstaller.log"));
        QVERIFY(log.contains("copia de respaldo"));
        QVERIFY(log.contains("programa reemplazado"));
        QCOMPARE(QFile::permissions(path("safeupdateinstaller.log")) & 0x0077, QFileDevice::Permissions());
    }

    void hashMismatchKeepsTheOldProgram() {
        writeFile("vexa.descarga", dummyProgram("nueva"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Handoff h = handoff(dummyProgram("otra"));
        QVERIFY(install(h) != 0);
        QCOMPARE(readAll(path("vexa")), dummyProgram("vieja"));
        QVERIFY(!QFile::exists(path("vexa.descarga")));
        QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("vieja\n"));
    }

    // The backup cannot be written (here a folder stands at its name): nothing is replaced.
    void backupFailureKeepsTheOldProgram() {
        const QByteArray newer = dummyProgram("nueva");
        writeFile("vexa.descarga", newer, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QDir(dir_->path()).mkpath("vexa.bak/x"));
        QVERIFY(install(handoff(newer)) != 0);
        QCOMPARE(readAll(path("vexa")), dummyProgram("vieja"));
        QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("vieja\n"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
