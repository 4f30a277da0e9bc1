// safeupdateinstaller HANDOFF: replaces the terminal's program and the other files of its installation with
// the verified downloads the hand-off file names, all together, once the terminal has ended, and starts it
// again. safeupdateinstaller --reparar PROGRAM: ends an install of PROGRAM that a crash or a power cut left
// half done (the old version or the new, whole) and starts the program. Every step is logged in the terminal's
// working folder (safeupdateinstaller.log).
#include "platform/update/Handoff.h"
#include "platform/update/InstallJournal.h"
#include "platform/update/InstallOutcome.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <signal.h>

namespace {

// ---reparar PROGRAM: the journal beside the program tells what was under way and how to start it again.
int repair(const QString& program) {
    const auto journal = vexa::update::InstallJournal::read(vexa::update::journalPath(program));
    const QString workdir = journal ? journal->workdir : QFileInfo(program).absolutePath();
    auto log = [&workdir](const QString& line) { vexa::update::appendInstallerLog(workdir, line); };
    vexa::update::Recovery result;
    {
        const vexa::update::InstallLock lock(program);
        result = vexa::update::recoverInstall(program, log);
    }
    if (result == vexa::update::Recovery::None) {
        log(QStringLiteral("no hay ninguna instalacion interrumpida de %1").arg(program));
        return 0;
    }
    if (result == vexa::update::Recovery::Failed)
        return 5;
    qint64 pid = 0;
    if (QProcess::startDetached(program, journal ? journal->arguments : QStringList(), workdir, &pid))
        log(QStringLiteral("programa iniciado (pid %1)").arg(pid));
    else
        log(QStringLiteral("no se pudo iniciar el programa %1").arg(program));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--reparar"))
        return repair(QFileInfo(args[2]).absoluteFilePath());
    if (args.size() != 2) {
        std::fprintf(stderr, "uso: safeupdateinstaller ARCHIVO_DE_ENTREGA\n"
                             "     safeupdateinstaller --reparar PROGRAMA\n");
        return 64;
    }
    const auto handoff = vexa::update::Handoff::read(args[1]);
    if (!handoff) {
        std::fprintf(stderr, "safeupdateinstaller: no se puede leer %s\n", qPrintable(args[1]));
        return 65;
    }
    QFile::remove(args[1]);
    vexa::update::InstallerOptions options;
    options.log = [workdir = handoff->workdir](const QString& line) {
        vexa::update::appendInstallerLog(workdir, line);
    };
    options.self = QCoreApplication::applicationFilePath();
    const QByteArray wait = qgetenv("VEXA_INSTALLER_WAIT_MS");
    if (!wait.isEmpty())
        options.waitMs = wait.toInt();
#ifdef VEXA_INSTALLER_TEST_BUILD
    // The tests' build only: dies at the step VEXA_INSTALLER_STOP_AT names (1: the journal written, 2: the
    // backups, then one for each swap, and the last before the clean-up), as a crash or a power cut would.
    const int stopAt = qEnvironmentVariableIntValue("VEXA_INSTALLER_STOP_AT");
    options.step = [stopAt, done = 0]() mutable {
        if (++done == stopAt)
            ::raise(SIGKILL);
    };
#endif
    // The outcome is left for the terminal's next start before a program starts again (or as none does).
    const QString workdir = handoff->workdir.isEmpty() ? QStringLiteral(".") : handoff->workdir;
    options.outcome = [&workdir, log = options.log](bool installed, const QString& why) {
        QString error;
        if (!vexa::update::noteInstallerResult(workdir, installed, why, &error))
            log(error);
    };
    return vexa::update::runInstaller(*handoff, options);
}
