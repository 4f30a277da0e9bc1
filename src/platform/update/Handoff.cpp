/*
 * Passes an update from the running program to an installer through a JSON file, then carries out
 * the installation. Handoff::write and Handoff::read are the two ends of that file, and
 * runInstaller acts on what was read. It waits for the old process to end, checks every staged
 * file, writes a journal and backups, swaps the files in and starts the program again. The order
 * matters: the journal on disk must always be ahead of the change it describes, because
 * recoverInstall is given only the program path and no state from memory.
 */
#include "platform/update/Handoff.h"

#include "platform/update/InstallJournal.h"
#include "platform/update/UpdateFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::update {

// The old name is unlinked first so that O_EXCL creates a new file with mode 0600; a symbolic link
// at that path is removed, not followed. True is returned only after fsync, and a failed write or
// sync removes the partial file. Only the contents are synced here: a caller that needs the name
// to survive a crash syncs the folder too.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("No se pudo crear %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One write may take fewer bytes than asked: of 10000 bytes the first may take 4096, so
        // the next starts at 4096 and asks for 5904. An interrupted call is repeated with done
        // unchanged.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is kept before close and unlink, which may overwrite it.
            const int e = errno;
            ::close(fd);
            ::unlink(name.constData());
            if (error)
                *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(name.constData());
        if (error)
            *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    return true;
}

bool Handoff::write(const QString& path, QString* error) const {
    QJsonObject o;
    o.insert(QStringLiteral("staged"), staged);
    o.insert(QStringLiteral("sha256"), sha256);
    o.insert(QStringLiteral("program"), program);
    QJsonArray list;
    for (const HandoffFile& f : files)
        list.append(QJsonObject{{QStringLiteral("staged"), f.staged},
                                {QStringLiteral("sha256"), f.sha256},
                                {QStringLiteral("target"), f.target}});
    o.insert(QStringLiteral("files"), list);
    // The pid travels as text because a JSON number is read as a double, and read expects a string
    // here.
    o.insert(QStringLiteral("pid"), QString::number(pid));
    o.insert(QStringLiteral("workdir"), workdir);
    o.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    return writePrivateFile(path, QJsonDocument(o).toJson(), error);
}

// A file that cannot be opened, invalid JSON and a top level that is not an object all give
// nullopt; an empty object is accepted, so callers check their own keys.
std::optional<QJsonObject> readJsonObject(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Missing keys read as empty text and a missing pid as 0, which processAlive takes as already
// ended. An absent file list is valid and means that only the program is replaced, but one
// incomplete entry rejects the whole handoff, so no part of an update is installed alone.
std::optional<Handoff> Handoff::read(const QString& path) {
    const std::optional<QJsonObject> read = readJsonObject(path);
    if (!read)
        return std::nullopt;
    const QJsonObject& o = *read;
    Handoff h;
    h.staged = o.value(QStringLiteral("staged")).toString();
    h.sha256 = o.value(QStringLiteral("sha256")).toString();
    h.program = o.value(QStringLiteral("program")).toString();
    h.pid = o.value(QStringLiteral("pid")).toString().toLongLong();
    h.workdir = o.value(QStringLiteral("workdir")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("arguments")).toArray())
        h.arguments << v.toString();
    if (h.staged.isEmpty() || h.program.isEmpty() || h.sha256.isEmpty())
        return std::nullopt;
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        HandoffFile file{f.value(QStringLiteral("staged")).toString(), f.value(QStringLiteral("sha256")).toString(),
                         f.value(QStringLiteral("target")).toString()};
        if (file.staged.isEmpty() || file.sha256.isEmpty() || file.target.isEmpty())
            return std::nullopt;
        h.files.append(file);
    }
    return h;
}

namespace {

bool processAlive(qint64 pid) {
    // kill treats zero and negative pids as process groups, so they must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
    // belongs to another user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended but whose parent has not collected it yet is a zombie: it has ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The process name stands in parentheses and may itself contain spaces or a closing one,
        // so the last one is sought. In "42 (my app) Z 1" it is at index 10 and the state letter
        // at 12.
        const int close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && line[close + 2] == 'Z')
            return false;
    }
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (!writePrivateFile(to, bytes, error))
        return false;
    // The copy was created with mode 0600; a backup of a program needs its execute bits to run
    // once it is put back.
    QFile::setPermissions(to, in.permissions());
    return true;
}

} // namespace

// Returns 0 when installed, 2 when the old program did not end in time, 3 for a checksum mismatch,
// 4 when the journal or a backup failed, 5 when a swap failed and 6 when an earlier install could
// not be recovered. Every result but 2 tries to start the program; with 2 the old one is still
// running.
int runInstaller(const Handoff& h, const InstallerOptions& options) {
    auto log = [&options](const QString& line) {
        if (options.log)
            options.log(line);
    };
    // For three files this runs six times: after the first journal, after the backups, after each
    // swap and once at the end.
    auto stepDone = [&options] {
        if (options.step)
            options.step();
    };
    // Every file of the update, the program first and the installer's own file last.
    QVector<HandoffFile> files{HandoffFile{h.staged, h.sha256, h.program}};
    files += h.files;
    if (!options.self.isEmpty()) {
        const QString self = QFileInfo(options.self).absoluteFilePath();
        // Relative order is kept: program, self, library becomes program, library, self. Both
        // paths are made absolute so that different spellings still match.
        std::stable_partition(files.begin(), files.end(),
                              [&self](const HandoffFile& f) { return QFileInfo(f.target).absoluteFilePath() != self; });
    }
    auto startProgram = [&](const QString& why, bool installed = false) {
        log(why);
        if (options.outcome)
            options.outcome(installed, why);
        qint64 pid = 0;
        if (QProcess::startDetached(h.program, h.arguments, h.workdir, &pid))
            log(QStringLiteral("programa iniciado (pid %1)").arg(pid));
        else
            log(QStringLiteral("no se pudo iniciar el programa %1").arg(h.program));
    };
    auto dropStaged = [&] {
        for (const HandoffFile& f : files)
            if (QFile::remove(f.staged))
                log(QStringLiteral("descarga borrada: %1").arg(f.staged));
    };

    log(QStringLiteral("instalador iniciado para %1").arg(h.program));
    QElapsedTimer waited;
    waited.start();
    while (processAlive(h.pid)) {
        if (waited.elapsed() > options.waitMs) {
            const QString why =
                QStringLiteral("el programa (pid %1) no termino a tiempo: no se instala nada").arg(h.pid);
            log(why);
            dropStaged();
            if (options.outcome)
                options.outcome(false, why);
            return 2;
        }
        QThread::msleep(50);
    }
    log(QStringLiteral("el programa termino"));

    // From here on no other install and no start of the program runs beside this one; an install a crash left
    // half done is ended first.
    const InstallLock lock(h.program);
    if (recoverInstall(h.program, log) == Recovery::Failed) {
        dropStaged();
        startProgram(QStringLiteral("una instalacion anterior quedo a medias: no se cambia ningun archivo"));
        return 6;
    }

    // All sums are checked before anything is changed, so a mismatch in the last file still leaves
    // every target as it was.
    for (const HandoffFile& f : files) {
        if (sha256OfFile(f.staged) != f.sha256) {
            dropStaged();
            startProgram(QStringLiteral("la suma de verificacion de la descarga de %1 no coincide: no se cambia "
                                        "ningun archivo")
                             .arg(f.target));
            return 3;
        }
    }
    log(QStringLiteral("suma de verificacion correcta"));

    // The journal first, then a backup of every file there is (a file the update adds has none), each synced.
    InstallJournal journal;
    journal.program = h.program;
    journal.workdir = h.workdir;
    journal.arguments = h.arguments;
    // Whether a target exists is recorded before any swap; afterwards an added file would look
    // like one that had been there.
    for (const HandoffFile& f : files)
        journal.files.append(JournalFile{f.staged, f.sha256, f.target, QFileInfo::exists(f.target)});
    const QString journalFile = journalPath(h.program);
    // Usable only once the journal has been written, since recoverInstall works without the
    // variables here. The files are restored before the program is started.
    auto undo = [&](const QString& why, int rc) {
        recoverInstall(h.program, log);
        dropStaged();
        startProgram(why);
        return rc;
    };
    QString error;
    if (!journal.write(journalFile, &error)) {
        // No backup or swap has been made yet, so there is nothing to undo; the journal is removed
        // so that a later recovery does not find it.
        QFile::remove(journalFile);
        dropStaged();
        startProgram(QStringLiteral("%1: no se cambia ningun archivo").arg(error));
        return 4;
    }
    stepDone();
    for (const JournalFile& f : journal.files) {
        // A backup left by an earlier update goes even when the target is new, so it cannot be
        // mistaken for one made now.
        QFile::remove(backupPath(f.target));
        if (f.existed && !copyFile(f.target, backupPath(f.target), &error))
            return undo(QStringLiteral("no se pudo guardar la copia de respaldo de %1 (%2): no se cambia ningun "
                                       "archivo")
                            .arg(f.target, error),
                        4);
        if (f.existed)
            log(QStringLiteral("copia de respaldo guardada en %1").arg(backupPath(f.target)));
    }
    // The backups' names must be on disk before the journal moves on to Swaps, the step that lets
    // targets be replaced.
    for (const JournalFile& f : journal.files)
        syncFolder(QFileInfo(f.target).absolutePath());
    journal.step = InstallJournal::Step::Swaps;
    if (!journal.write(journalFile, &error))
        return undo(QStringLiteral("%1: no se cambia ningun archivo").arg(error), 4);
    stepDone();

    for (const JournalFile& f : journal.files) {
        if (swapFile(f.staged, f.target, options.swap)) {
            syncFolder(QFileInfo(f.target).absolutePath());
            log(QStringLiteral("archivo reemplazado: %1").arg(f.target));
            stepDone();
            continue;
        }
        // errno is read straight after swapFile, before logging can change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        log(QStringLiteral("no se pudo reemplazar %1 (%2): se vuelve a la version anterior").arg(f.target, why));
        // Every file goes back to its backup; one the update added goes away.
        journal.step = InstallJournal::Step::Back;
        // The decision to go back reaches recoverInstall through the disk, so it is written before
        // undo; if that fails, the error is logged and undo still runs.
        if (!journal.write(journalFile, &error))
            log(error);
        return undo(QStringLiteral("no se pudo reemplazar %1 (%2): se conserva la version anterior").arg(f.target, why),
                    5);
    }
    stepDone();
    // Removing the journal ends the install, so it comes after the last swap and before the
    // program starts. The folder sync makes the removal last through a crash.
    QFile::remove(journalFile);
    syncFolder(QFileInfo(journalFile).absolutePath());
    log(QStringLiteral("programa reemplazado"));
    startProgram(QStringLiteral("se inicia la version nueva"), true);
    return 0;
}

} // namespace vexa::update
