// The installer program as a subprocess over a dummy program in a temporary folder: it waits for the
// terminal to end, swaps the program keeping a backup, and starts it again; on any failure the old program
// stays and runs. An update of several files changes them all or none; a program and its web-engine module
// move from one version to the next together, through the kit, the HTTP double and the installer.
#include "fakes/HttpDouble.h"
#include "platform/CashDrawer.h"
#include "platform/update/Handoff.h"
#include "platform/update/InstallOutcome.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <sodium.h>

using namespace vexa::update;
using vexa::fakes::HttpDouble;
using vexa::fakes::HttpResponse;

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
    void start(QProcess& installer, const Handoff& h, const QString& waitMs = "20000") {
        QString error;
        QVERIFY2(h.write(path("entrega"), &error), qPrintable(error));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEXA_INSTALLER_WAIT_MS", waitMs);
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

    void stageThreeFiles(bool moduleIsNew);
    Handoff threeFileHandoff();
    void copyTo(const QString& from, const QString& name, QFileDevice::Permissions perms) {
        QFile::remove(path(name));
        QVERIFY2(QFile::copy(from, path(name)), qPrintable(name));
        QVERIFY(QFile::setPermissions(path(name), perms));
    }

    // Version N+1 of the program and its module, offered by a signed feed of the loopback server, looked at,
    // downloaded and handed to the installer through the kit; `module` is where the installation has it.
    void updateThroughTheKit(const QString& program, const QString& module, const QByteArray& newProgram,
                             const QByteArray& newModule) {
        QVERIFY(sodium_init() >= 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        UpdateFeed feed;
        feed.programa = "VEXA";
        feed.version = VEXA_VERSION;
        feed.tamano = QString::number(newProgram.size());
        feed.sha256 = sha256Hex(newProgram);
        feed.archivos = {FeedFile{"libvexa-webengine.so", QString::number(newModule.size()), sha256Hex(newModule)}};
        feed.firma = signFeed(feed, QByteArray(reinterpret_cast<char*>(sk), sizeof sk));
        HttpDouble web;
        QVERIFY(web.listen() != 0);
        web.route("/vexa.xml", HttpResponse::ok(feed.toXml()));
        web.route("/vexa", HttpResponse::ok(newProgram, "application/octet-stream"));
        web.route("/libvexa-webengine.so", HttpResponse::ok(newModule, "application/octet-stream"));

        UpdateObject object;
        object.setStartupOptions("0.0.0");
        vexa::DetachedProcessLauncher launcher;
        KitEnvironment e;
        e.quorest = path("quorest.ini");
        e.program = program;
        e.installer = INSTALLER;
        e.workdir = dir_->path();
        e.publicKey = QByteArray(reinterpret_cast<char*>(pk), sizeof pk);
        e.companions = {module};
        e.launcher = &launcher;
        e.today = [] { return qint64(80000); };
        UpdateKit kit(object, e);
        QSignalSpy looked(&kit, &UpdateKit::lookDone);
        kit.look(web.url("/vexa.xml"));
        QVERIFY(looked.wait(10000));
        QCOMPARE(looked.first().first().value<UpdateKit::Look>(), UpdateKit::Look::NewVersion);
        QSignalSpy downloaded(&kit, &UpdateKit::downloaded);
        kit.download(web.url("/vexa"), kit.feed());
        QVERIFY(downloaded.wait(30000));
        QString error;
        QVERIFY2(kit.install(&error), qPrintable(error));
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
    // The swaps go program, module, installer; when one fails, every file swapped before it goes back, a file
    // the update added goes away, and the old program starts. Without a failure all three change, each with
    // its backup.
    void aSwapThatFailsHalfWayLeavesTheOldVersionWhole_data() {
        QTest::addColumn<int>("failing"); // the swap that fails, from 0; -1: none
        QTest::addColumn<bool>("moduleIsNew");
        QTest::newRow("program fails") << 0 << false;
        QTest::newRow("module fails") << 1 << false;
        QTest::newRow("installer fails") << 2 << false;
        QTest::newRow("installer fails, module added") << 2 << true;
        QTest::newRow("none fails") << -1 << false;
    }
    void aSwapThatFailsHalfWayLeavesTheOldVersionWhole() {
        QFETCH(int, failing);
        QFETCH(bool, moduleIsNew);
        stageThreeFiles(moduleIsNew);
        QStringList swapped;
        InstallerOptions options;
        options.waitMs = 20000;
        options.self = path("safeupdateinstaller");
        options.swap = [&](const QString& staged, const QString& target) {
            if (swapped.size() == failing) {
                errno = EIO;
                return false;
            }
            swapped << QFileInfo(target).fileName();
            return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0;
        };
        QStringList log;
        options.log = [&log](const QString& line) { log << line; };
        const int rc = runInstaller(threeFileHandoff(), options);

        const QStringList order{"vexa", "libvexa-webengine.so", "safeupdateinstaller"};
        QCOMPARE(swapped, order.mid(0, failing < 0 ? 3 : failing));
        for (const QString& name : order)
            QVERIFY2(!QFile::exists(path(name + ".descarga")), qPrintable(name));
        if (failing < 0) {
            QCOMPARE(rc, 0);
            QCOMPARE(readAll(path("vexa")), dummyProgram("nueva"));
            QCOMPARE(readAll(path("libvexa-webengine.so")), QByteArray("modulo nuevo\n"));
            QCOMPARE(readAll(path("safeupdateinstaller")), QByteArray("instalador nuevo\n"));
            QCOMPARE(readAll(path("vexa.bak")), dummyProgram("vieja"));
            QCOMPARE(readAll(path("libvexa-webengine.so.bak")), QByteArray("modulo viejo\n"));
            QCOMPARE(readAll(path("safeupdateinstaller.bak")), QByteArray("instalador viejo\n"));
            QVERIFY(QFileInfo(path("safeupdateinstaller")).isExecutable());
            QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("nueva\n"));
            return;
        }
        QVERIFY(rc != 0);
        QCOMPARE(readAll(path("vexa")), dummyProgram("vieja"));
        QVERIFY(QFileInfo(path("vexa")).isExecutable());
        if (moduleIsNew)
            QVERIFY(!QFile::exists(path("libvexa-webengine.so")));
        else
            QCOMPARE(readAll(path("libvexa-webengine.so")), QByteArray("modulo viejo\n"));
        QCOMPARE(readAll(path("safeupdateinstaller")), QByteArray("instalador viejo\n"));
        QVERIFY2(log.join('\n').contains("se conserva la version anterior"), qPrintable(log.join('\n')));
        QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("vieja\n"));
    }

    // A staged module that is not the one signed: no file changes, not even the program.
    void aStagedModuleOfOtherBytesChangesNothing() {
        stageThreeFiles(false);
        writeFile("libvexa-webengine.so.descarga", "modulo cambiado\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(install(threeFileHandoff()) != 0);
        QCOMPARE(readAll(path("vexa")), dummyProgram("vieja"));
        QCOMPARE(readAll(path("libvexa-webengine.so")), QByteArray("modulo viejo\n"));
        QCOMPARE(readAll(path("safeupdateinstaller")), QByteArray("instalador viejo\n"));
        QCOMPARE(QDir(dir_->path()).entryList({"*.descarga", "*.bak"}, QDir::Files), QStringList());
        QTRY_COMPARE(readAll(path("ran.txt")), QByteArray("vieja\n"));
    }

    // Version N (a program and the module of its version) to N+1 through the kit and the installer: both
    // files change, and the new program loads the new module from beside it.
    void aProgramAndItsModuleMoveToTheNextVersionTogether() {
        QVERIFY(QFile::copy(OLD_MODULE, path("libvexa-webengine.so")));
        const QByteArray oldModule = readAll(OLD_MODULE);
        const QByteArray newProgram = readAll(NEW_PROGRAM);
        const QByteArray newModule = readAll(NEW_MODULE);
        QVERIFY(!newProgram.isEmpty() && !newModule.isEmpty() && newModule != oldModule);

        updateThroughTheKit(path("vexa"), "libvexa-webengine.so", newProgram, newModule);
        if (QTest::currentTestFailed())
            return;

        QTRY_COMPARE_WITH_TIMEOUT(readAll(path("ran.txt")), QByteArray("nueva: modulo cargado\n"), 60000);
        QCOMPARE(readAll(path("vexa")), newProgram);
        QCOMPARE(readAll(path("libvexa-webengine.so")), newModule);
        QCOMPARE(readAll(path("vexa.bak")), dummyProgram("vieja"));
        QCOMPARE(readAll(path("libvexa-webengine.so.bak")), oldModule);
    }

    // An install that dies between its steps (a crash, a power cut: the installer kills itself at the step),
    // then the next run of the installer or the program's start: the program, its module and the installer
    // all of the old version or all of the new, the new program loading its module, and nothing of the install
    // left but the backups of a finished one. The steps: 1 the journal written, 2 the backups, 3 4 5 the swaps
    // of the program, the module and the installer, 6 before the journal goes. A download that no longer
    // matches its hash after the crash has the install undone.
    void aKilledInstallEndsInOneVersionWhole_data() {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QString>("next"); // who runs next: "installer" (--reparar) or "program"
        QTest::addColumn<bool>("damaged"); // the module's download damaged after the kill
        QTest::addColumn<QString>("version");
        const char* const steps[] = {"", "journal", "backups", "program swapped", "module swapped",
                                     "installer swapped", "before clean-up"};
        for (const QString next : {"installer", "program"}) {
            for (int k = 1; k <= 6; ++k)
                QTest::addRow("%s, then the %s", steps[k], qPrintable(next))
                    << k << next << false << (k == 1 ? "vieja" : "nueva");
            for (int k : {2, 3})
                QTest::addRow("%s, module download damaged, then the %s", steps[k], qPrintable(next))
                    << k << next << true << "vieja";
        }
    }
    void aKilledInstallEndsInOneVersionWhole() {
        QFETCH(int, stopAt);
        QFETCH(QString, next);
        QFETCH(bool, damaged);
        QFETCH(QString, version);
        const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        copyTo(OLD_PROGRAM, "vexa", exec);
        copyTo(OLD_MODULE, "libvexa-webengine.so", plain);
        writeFile("safeupdateinstaller", "instalador viejo\n", exec);
        copyTo(NEW_PROGRAM, "vexa.descarga", plain);
        copyTo(NEW_MODULE, "libvexa-webengine.so.descarga", plain);
        writeFile("safeupdateinstaller.descarga", "instalador nuevo\n", plain);
        const QByteArray oldProgram = readAll(OLD_PROGRAM), newProgram = readAll(NEW_PROGRAM);
        const QByteArray oldModule = readAll(OLD_MODULE), newModule = readAll(NEW_MODULE);
        Handoff h = handoff(newProgram);
        h.files = {{path("libvexa-webengine.so.descarga"), sha256Hex(newModule), path("libvexa-webengine.so")},
                   {path("safeupdateinstaller.descarga"), sha256Hex("instalador nuevo\n"), path("safeupdateinstaller")}};
        QString error;
        QVERIFY2(h.write(path("entrega"), &error), qPrintable(error));

        QProcess installer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEXA_INSTALLER_STOP_AT", QString::number(stopAt));
        installer.setProcessEnvironment(env);
        installer.start(STOPPING_INSTALLER, {path("entrega")});
        QVERIFY(installer.waitForFinished(30000));
        QCOMPARE(installer.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(path("vexa.cambios")));
        QVERIFY(!QFile::exists(path("ran.txt"))); // no program was started
        if (stopAt == 3) { // the new program beside the old module: the state nothing must be left in
            QCOMPARE(readAll(path("vexa")), newProgram);
            QCOMPARE(readAll(path("libvexa-webengine.so")), oldModule);
        }
        if (damaged)
            writeFile("libvexa-webengine.so.descarga", "modulo cambiado\n", plain);

        if (next == "installer") {
            QProcess again;
            // The program it starts outlives it: not on a pipe of this test.
            again.setStandardOutputFile(QProcess::nullDevice());
            again.setStandardErrorFile(QProcess::nullDevice());
            again.start(INSTALLER, {"--reparar", path("vexa")});
            QVERIFY(again.waitForFinished(30000));
            QCOMPARE(again.exitStatus(), QProcess::NormalExit);
            QCOMPARE(again.exitCode(), 0);
        } else {
            QProcess program;
            program.setWorkingDirectory(dir_->path());
            program.start(path("vexa"));
            QVERIFY(program.waitForFinished(30000));
            QCOMPARE(program.exitCode(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(readAll(path("ran.txt")).endsWith('\n'), 30000);
        const QByteArray ran = readAll(path("ran.txt"));
        const QByteArray log = readAll(path("safeupdateinstaller.log"));
        QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        if (version == "nueva") {
            QCOMPARE(ran, QByteArray("nueva: modulo cargado\n"));
            QCOMPARE(readAll(path("vexa")), newProgram);
            QCOMPARE(readAll(path("libvexa-webengine.so")), newModule);
            QCOMPARE(readAll(path("safeupdateinstaller")), QByteArray("instalador nuevo\n"));
            QCOMPARE(readAll(path("vexa.bak")), oldProgram);
            QCOMPARE(readAll(path("libvexa-webengine.so.bak")), oldModule);
            QCOMPARE(readAll(path("safeupdateinstaller.bak")), QByteArray("instalador viejo\n"));
            QCOMPARE(left, QStringList({"libvexa-webengine.so", "libvexa-webengine.so.bak", "ran.txt",
                                        "safeupdateinstaller", "safeupdateinstaller.bak", "safeupdateinstaller.log",
                                        "vexa", "vexa.bak"}));
        } else {
            QVERIFY2(ran.startsWith("vieja: "), ran.constData());
            QCOMPARE(readAll(path("vexa")), oldProgram);
            QCOMPARE(readAll(path("libvexa-webengine.so")), oldModule);
            QCOMPARE(readAll(path("safeupdateinstaller")), QByteArray("instalador viejo\n"));
            QCOMPARE(left, QStringList({"libvexa-webengine.so", "ran.txt", "safeupdateinstaller",
                                        "safeupdateinstaller.log", "vexa"}));
        }
        QVERIFY(QFileInfo(path("vexa")).isExecutable());
        QVERIFY(QFileInfo(path("safeupdateinstaller")).isExecutable());
        QVERIFY2(log.contains("instalacion interrumpida"), log.constData());
    }

    // The installed layout (cmake --install): the program and the installer in bin/, the module in lib/vexa/.
    // An update of the program and its module replaces the module there, where the program takes it from,
    // and puts no second copy beside the program; the new program loads the new module.
    void theInstalledLayoutHasItsModuleReplacedInPlace() {
        QVERIFY(QDir(dir_->path()).mkpath("bin"));
        QVERIFY(QDir(dir_->path()).mkpath("lib/vexa"));
        QVERIFY(QFile::rename(path("vexa"), path("bin/vexa")));
        QVERIFY(QFile::copy(OLD_MODULE, path("lib/vexa/libvexa-webengine.so")));
        const QByteArray oldModule = readAll(OLD_MODULE);
        const QByteArray newProgram = readAll(NEW_PROGRAM);
        const QByteArray newModule = readAll(NEW_MODULE);

        updateThroughTheKit(path("bin/vexa"), path("lib/vexa/libvexa-webengine.so"), newProgram, newModule);
        if (QTest::currentTestFailed())
            return;

        QTRY_COMPARE_WITH_TIMEOUT(readAll(path("ran.txt")), QByteArray("nueva: modulo cargado\n"), 60000);
        QCOMPARE(readAll(path("bin/vexa")), newProgram);
        QCOMPARE(readAll(path("lib/vexa/libvexa-webengine.so")), newModule);
        QCOMPARE(readAll(path("lib/vexa/libvexa-webengine.so.bak")), oldModule);
        QCOMPARE(QDir(path("bin")).entryList(QDir::Files | QDir::Hidden), QStringList({"vexa", "vexa.bak"}));
        QCOMPARE(QDir(path("lib/vexa")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"libvexa-webengine.so", "libvexa-webengine.so.bak"}));
    }

    // What became of the update is left in the working folder before a program starts again (each program
    // here copies what it finds there as it starts), or as the installer gives up; the next start is told of
    // one that did not take, and of none that did.
    void theOutcomeIsLeftForTheNextStart_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("why");
        QTest::newRow("installed") << "installed" << true << "se inicia la version nueva";
        QTest::newRow("other bytes") << "hash" << false << "no coincide: no se cambia ningun archivo";
        QTest::newRow("backup fails") << "backup" << false << "no se pudo guardar la copia de respaldo";
        QTest::newRow("terminal does not end")
            << "wait" << false << "no termino a tiempo: no se instala nada";
    }
    void theOutcomeIsLeftForTheNextStart() {
        QFETCH(QString, what);
        QFETCH(bool, installed);
        QFETCH(QString, why);
        auto notingProgram = [](const char* version) {
            return QByteArray("#!/bin/sh\ncat actualizacion.resultado >> ran.txt\necho ") + version +
                   " >> ran.txt\n";
        };
        const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        writeFile("vexa", notingProgram("vieja"), exec);
        const QByteArray newer = notingProgram("nueva");
        writeFile("vexa.descarga", what == "hash" ? notingProgram("otra") : newer,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (what == "backup")
            QVERIFY(QDir(dir_->path()).mkpath("vexa.bak/x"));
        QString error;
        QVERIFY2(noteAttempt(dir_->path(), "1.28.9", "1.28.8", &error), qPrintable(error));
        Handoff h = handoff(newer);
        QProcess terminal; // for "wait": a terminal that does not end
        if (what == "wait") {
            terminal.start("/bin/sleep", {"60"});
            QVERIFY(terminal.waitForStarted());
            h.pid = terminal.processId();
        }
        QProcess installer;
        start(installer, h, what == "wait" ? "300" : "20000");
        QVERIFY(installer.waitForFinished(30000));
        terminal.kill();
        terminal.waitForFinished();
        QCOMPARE(installer.exitCode() == 0, installed);

        const QJsonObject result = QJsonDocument::fromJson(readAll(resultFile(dir_->path()))).object();
        QCOMPARE(result.value("instalada").toBool(), installed);
        const QString motivo = result.value("motivo").toString();
        QVERIFY2(motivo.contains(why), qPrintable(motivo));
        QCOMPARE(QFile::permissions(resultFile(dir_->path())) & 0x0077, QFileDevice::Permissions());
        if (what != "wait") // the program that started found it there
            QTRY_VERIFY(
                readAll(path("ran.txt")).endsWith((installed ? "nueva" : "vieja") + QByteArray("\n")));
        else
            QVERIFY(!QFile::exists(path("ran.txt")));
        QVERIFY2(what == "wait" || readAll(path("ran.txt")).contains(motivo.toUtf8()),
                 readAll(path("ran.txt")));

        const auto failed = takeFailedInstall(dir_->path(), installed ? "1.28.9" : "1.28.8");
        QCOMPARE(bool(failed), !installed);
        if (failed) {
            QCOMPARE(failed->version, QString("1.28.9"));
            QCOMPARE(failed->from, QString("1.28.8"));
            QVERIFY2(failed->why.contains(why), qPrintable(failed->why));
        }
        QVERIFY(!QFile::exists(attemptFile(dir_->path())));
        QVERIFY(!QFile::exists(resultFile(dir_->path())));
    }

    // What the next start makes of the two notes: a failure only when the program still runs the version it
    // was updated from; both notes go in every case.
    void theNextStartReadsTheNotes_data() {
        QTest::addColumn<bool>("attempt");
        QTest::addColumn<int>("result"); // -1 none, 0 not installed, 1 installed
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("told"); // empty: nothing told
        QTest::newRow("no attempt") << false << 0 << "1.28.8"
                                    << "";
        QTest::newRow("failed") << true << 0 << "1.28.8"
                                << "no se pudo reemplazar vexa (Permission denied)";
        QTest::newRow("no word from the installer") << true << -1 << "1.28.8"
                                                    << "el instalador no termino su trabajo";
        QTest::newRow("installed") << true << 1 << "1.28.9"
                                   << "";
        QTest::newRow("installed, the old program") << true << 1 << "1.28.8"
                                                    << "el programa que trae es de la version 1.28.8";
        QTest::newRow("another version runs") << true << 0 << "1.30"
                                              << "";
    }
    void theNextStartReadsTheNotes() {
        QFETCH(bool, attempt);
        QFETCH(int, result);
        QFETCH(QString, running);
        QFETCH(QString, told);
        QString error;
        if (attempt)
            QVERIFY(noteAttempt(dir_->path(), "1.28.9", "1.28.8", &error));
        if (result >= 0)
            QVERIFY(noteInstallerResult(dir_->path(), result == 1,
                                        "no se pudo reemplazar vexa (Permission denied).", &error));
        const auto failed = takeFailedInstall(dir_->path(), running);
        QCOMPARE(failed ? failed->why : QString(), told);
        QVERIFY(!QFile::exists(attemptFile(dir_->path())));
        QVERIFY(!QFile::exists(resultFile(dir_->path())));
        QVERIFY(!takeFailedInstall(dir_->path(), running));
    }
};

// ---- an update of several files ----

// An update of the program, its module and the installer, staged beside them; the module may be one the
// installation does not have yet.
void TestUpdateInstaller::stageThreeFiles(bool moduleIsNew) {
    const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!moduleIsNew)
        writeFile("libvexa-webengine.so", "modulo viejo\n", plain);
    writeFile("safeupdateinstaller", "instalador viejo\n", exec);
    writeFile("vexa.descarga", dummyProgram("nueva"), plain);
    writeFile("libvexa-webengine.so.descarga", "modulo nuevo\n", plain);
    writeFile("safeupdateinstaller.descarga", "instalador nuevo\n", plain);
}

Handoff TestUpdateInstaller::threeFileHandoff() {
    Handoff h = handoff(dummyProgram("nueva"));
    // Listed before the module: the installer still swaps its own file last.
    h.files = {{path("safeupdateinstaller.descarga"), sha256Hex("instalador nuevo\n"), path("safeupdateinstaller")},
               {path("libvexa-webengine.so.descarga"), sha256Hex("modulo nuevo\n"), path("libvexa-webengine.so")}};
    return h;
}

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
