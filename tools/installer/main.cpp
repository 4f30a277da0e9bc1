// safeupdateinstaller HANDOFF: replaces the terminal's program and the other files of its installation with
// the verified downloads the hand-off file names, all together, once the terminal has ended, and starts it
// again. Every step is logged in the terminal's working
// folder (safeupdateinstaller.log).
#include "platform/update/Handoff.h"
#include "platform/update/InstallOutcome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "uso: safeupdateinstaller ARCHIVO_DE_ENTREGA\n");
        return 64;
    }
    const auto handoff = vexa::update::Handoff::read(args[1]);
    if (!handoff) {
        std::fprintf(stderr, "safeupdateinstaller: no se puede leer %s\n", qPrintable(args[1]));
        return 65;
    }
    QFile::remove(args[1]);
    const QByteArray logPath =
        QFile::encodeName((handoff->workdir.isEmpty() ? QStringLiteral(".") : handoff->workdir) +
                          QStringLiteral("/safeupdateinstaller.log"));
    const int fd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    vexa::update::InstallerOptions options;
    options.log = [fd](const QString& line) {
        const QByteArray bytes =
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + '\n').toUtf8();
        if (fd >= 0)
            [[maybe_unused]] auto n = ::write(fd, bytes.constData(), size_t(bytes.size()));
        std::fputs(bytes.constData(), stderr);
    };
    options.self = QCoreApplication::applicationFilePath();
    const QByteArray wait = qgetenv("VEXA_INSTALLER_WAIT_MS");
    if (!wait.isEmpty())
        options.waitMs = wait.toInt();
    // The outcome is left for the terminal's next start before a program starts again (or as none does).
    const QString workdir = handoff->workdir.isEmpty() ? QStringLiteral(".") : handoff->workdir;
    options.outcome = [&workdir, log = options.log](bool installed, const QString& why) {
        QString error;
        if (!vexa::update::noteInstallerResult(workdir, installed, why, &error))
            log(error);
    };
    const int rc = vexa::update::runInstaller(*handoff, options);
    if (fd >= 0)
        ::close(fd);
    return rc;
}
