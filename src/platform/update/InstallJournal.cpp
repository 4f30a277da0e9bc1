/*
 * Keeps the on-disk journal of an install and uses it to bring every file to one version after an
 * interruption. A journal is written whole and synced before the step it names, so after a crash
 * its step, together with which downloads and backups still exist, tells recoverInstall where the
 * work stopped. Recovery then drops the backups, finishes the swaps or puts the backups back, and
 * removes the journal last, so a crash during recovery can be recovered in turn.
 * recoverAtProgramStart does this under InstallLock and then starts the program file now in place
 * if it is not the one running.
 */
#include "platform/update/InstallJournal.h"

#include "platform/update/Handoff.h"
#include "platform/update/UpdateFeed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::update {

namespace {

// These words are stored in the journal. Changing one makes a journal left on disk unreadable to
// read(), and recoverInstall then returns Failed.
QString stepName(InstallJournal::Step step) {
    switch (step) {
    case InstallJournal::Step::Backups:
        return QStringLiteral("respaldos");
    case InstallJournal::Step::Swaps:
        return QStringLiteral("cambios");
    case InstallJournal::Step::Back:
        return QStringLiteral("vuelta");
    }
    return {};
}

// Searches through stepName, so both directions use the same words. A new step must be added to
// this list as well, or its journals are refused.
std::optional<InstallJournal::Step> stepNamed(const QString& name) {
    for (auto step : {InstallJournal::Step::Backups, InstallJournal::Step::Swaps, InstallJournal::Step::Back})
        if (stepName(step) == name)
            return step;
    return std::nullopt;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Every folder the install touches: the program's and each file's.
QStringList foldersOf(const InstallJournal& j) {
    QStringList folders{folderOf(j.program)};
    for (const JournalFile& f : j.files)
        folders << folderOf(f.target);
    // Files of one folder share a single fsync: ten files beside the program need one, not eleven.
    folders.removeDuplicates();
    return folders;
}

void syncFolders(const InstallJournal& j) {
    for (const QString& folder : foldersOf(j))
        syncFolder(folder);
}

// lstat looks at the name itself, so a symbolic link counts even when what it points to is gone. A
// lstat that fails for another reason also reads as absent.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A file already gone counts as removed, which lets a cleanup cut short by a crash be run again.
bool removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// Reads errno, so it must be called right after the call that failed, before another one can
// change it.
QString why() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The journal and its downloads go once every file is of one version.
bool forget(const InstallJournal& j, const QString& path) {
    for (const JournalFile& f : j.files)
        removeFile(f.staged);
    // The removal of the downloads is made durable before the journal goes. A crash in between
    // leaves the journal, and the next run repeats the cleanup.
    syncFolders(j);
    const bool gone = removeFile(path);
    syncFolder(folderOf(path));
    return gone;
}

// Every file back from its backup (a file the update added goes away), the last swapped first. Each step can be
// made again: a backup once put back is gone, an added file once taken away is gone.
bool putBack(const InstallJournal& j, const std::function<void(const QString&)>& log) {
    bool whole = true;
    // The program is swapped first, so going backwards it returns last, after the files beside it.
    for (auto f = j.files.crbegin(); f != j.files.crend(); ++f) {
        const QByteArray target = QFile::encodeName(f->target);
        if (f->existed) {
            const QString backup = backupPath(f->target);
            // No backup here means an earlier run already renamed it back, so the target is the
            // old file.
            if (!exists(backup))
                continue;
            if (::rename(QFile::encodeName(backup).constData(), target.constData()) != 0) {
                log(QStringLiteral("no se pudo devolver %1 desde su copia de respaldo (%2)").arg(f->target, why()));
                whole = false;
                continue;
            }
            log(QStringLiteral("archivo devuelto desde su copia de respaldo: %1").arg(f->target));
        } else if (!exists(f->staged) && exists(f->target)) {
            // A download that is gone was renamed to this target, so the file here is the one the
            // update added. While the download is still there the swap never happened, and
            // whatever is at the target is left alone.
            if (::unlink(target.constData()) != 0) {
                log(QStringLiteral("no se pudo quitar %1 (%2)").arg(f->target, why()));
                whole = false;
                continue;
            }
            log(QStringLiteral("archivo agregado quitado: %1").arg(f->target));
        }
    }
    // The renames must be on the disk before the caller forgets the journal, the only record that
    // they were needed.
    syncFolders(j);
    return whole;
}

} // namespace

QString journalPath(const QString& program) {
    return program + QStringLiteral(".cambios");
}

QString backupPath(const QString& target) {
    return target + QStringLiteral(".bak");
}

// On Linux, fsync of a file does not make its name durable. The folder that holds the name has to
// be synced too.
bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool swapFile(const QString& staged, const QString& target,
              const std::function<bool(const QString&, const QString&)>& rename) {
    const QByteArray stagedName = QFile::encodeName(staged);
    struct stat st {};
    // 07777 keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type.
    const mode_t mode =
        ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0700);
    // The mode is set on the download before the rename, so the target name never shows a file
    // with the wrong mode, for example a program that cannot be executed.
    if (::chmod(stagedName.constData(), mode) != 0)
        return false;
    if (rename)
        return rename(staged, target);
    return ::rename(stagedName.constData(), QFile::encodeName(target).constData()) == 0;
}

// The keys written here are the ones read() looks up, so the two must change together.
bool InstallJournal::write(const QString& path, QString* error) const {
    QJsonObject o;
    o.insert(QStringLiteral("paso"), stepName(step));
    QJsonArray list;
    for (const JournalFile& f : files)
        list.append(QJsonObject{{QStringLiteral("staged"), f.staged},
                                {QStringLiteral("sha256"), f.sha256},
                                {QStringLiteral("target"), f.target},
                                {QStringLiteral("existed"), f.existed}});
    o.insert(QStringLiteral("files"), list);
    o.insert(QStringLiteral("program"), program);
    o.insert(QStringLiteral("workdir"), workdir);
    o.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    // Whole or not at all: a new file, synced, then renamed over the old one, and the rename synced.
    const QString fresh = path + QStringLiteral(".nuevo");
    if (!writePrivateFile(fresh, QJsonDocument(o).toJson(), error))
        return false;
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, why());
        removeFile(fresh);
        return false;
    }
    // When only this sync fails, the new journal already stands under its name, but nothing
    // assures that it would outlast a power cut, so the caller must not go on to the step it
    // announces.
    if (!syncFolder(folderOf(path))) {
        if (error)
            *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, why());
        return false;
    }
    return true;
}

// Gives nothing for an unreadable file, an unknown step, an empty program or a file entry lacking
// its download, hash or target. One bad entry refuses the whole journal, because acting on the
// rest of the list could leave files of two versions.
std::optional<InstallJournal> InstallJournal::read(const QString& path) {
    const std::optional<QJsonObject> read = readJsonObject(path);
    if (!read)
        return std::nullopt;
    const QJsonObject& o = *read;
    InstallJournal j;
    const auto step = stepNamed(o.value(QStringLiteral("paso")).toString());
    j.program = o.value(QStringLiteral("program")).toString();
    j.workdir = o.value(QStringLiteral("workdir")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("arguments")).toArray())
        j.arguments << v.toString();
    if (!step || j.program.isEmpty())
        return std::nullopt;
    j.step = *step;
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = v.toObject();
        JournalFile jf{file.value(QStringLiteral("staged")).toString(), file.value(QStringLiteral("sha256")).toString(),
                       file.value(QStringLiteral("target")).toString(), file.value(QStringLiteral("existed")).toBool()};
        if (jf.staged.isEmpty() || jf.target.isEmpty() || jf.sha256.isEmpty())
            return std::nullopt;
        j.files.append(jf);
    }
    return j;
}

void appendInstallerLog(const QString& workdir, const QString& line) {
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + '\n').toUtf8();
    const QByteArray path = QFile::encodeName((workdir.isEmpty() ? QStringLiteral(".") : workdir) +
                                              QStringLiteral("/safeupdateinstaller.log"));
    // O_APPEND puts each line at the end even when the installer and a starting program both
    // write. The mode counts only when the file is created. A log that cannot be opened is no
    // error: the line still goes to the standard error.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        [[maybe_unused]] auto n = ::write(fd, bytes.constData(), size_t(bytes.size()));
        ::close(fd);
    }
    std::fputs(bytes.constData(), stderr);
}

// The lock is taken on the folder itself, so no lock file is left behind, and installs of programs
// in the same folder exclude each other. The constructor blocks until the lock is free; held() is
// false when the folder could not be opened or locked.
InstallLock::InstallLock(const QString& program) {
    fd_ = ::open(QFile::encodeName(folderOf(program)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int rc = -1;
    // A signal can interrupt the wait without anything being wrong, so it is simply taken up
    // again.
    do
        rc = ::flock(fd_, LOCK_EX);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Closing the descriptor releases the lock. The kernel does the same when the process dies, so a
// crash leaves no stale lock.
InstallLock::~InstallLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Say A, B and C were to be swapped and the crash came after A. A's download is gone, B's and C's
// are there: if both match their hashes they are swapped and the result is Finished. If C's does
// not match, B is not swapped either, the step becomes Back, and C, B and A return from their
// backups.
Recovery recoverInstall(const QString& program, const std::function<void(const QString&)>& logTo) {
    auto log = [&logTo](const QString& line) {
        if (logTo)
            logTo(line);
    };
    const QString path = journalPath(program);
    removeFile(path + QStringLiteral(".nuevo")); // a journal not yet in place never counted
    if (!exists(path))
        return Recovery::None;
    std::optional<InstallJournal> journal = InstallJournal::read(path);
    if (!journal) {
        log(QStringLiteral("el diario de la instalacion %1 no se puede leer: no se cambia ningun archivo").arg(path));
        return Recovery::Failed;
    }
    InstallJournal& j = *journal;
    log(QStringLiteral("se encontro una instalacion interrumpida (paso: %1)").arg(stepName(j.step)));

    if (j.step == InstallJournal::Step::Backups) {
        // No file had changed yet: the backups made so far and the downloads go.
        for (const JournalFile& f : j.files)
            if (f.existed)
                removeFile(backupPath(f.target));
        // The backups go before the journal, so a crash halfway through still finds the step
        // Backups and starts this cleanup again.
        forget(j, path);
        log(QStringLiteral("instalacion interrumpida antes de cambiar archivos: se conserva la version anterior"));
        return Recovery::RolledBack;
    }

    if (j.step == InstallJournal::Step::Swaps) {
        // A download still there has not been swapped yet; one that is gone has.
        const auto damaged = std::find_if(j.files.cbegin(), j.files.cend(), [](const JournalFile& f) {
            // A download that cannot be read hashes to an empty text, which never equals the
            // journal's hash, since read() refuses an empty one. It therefore counts as damaged.
            return exists(f.staged) && sha256OfFile(f.staged) != f.sha256;
        });
        // All remaining downloads are checked before the first is renamed, so a damaged one stops
        // the install before it changes another file.
        bool finished = damaged == j.files.cend();
        if (!finished)
            log(QStringLiteral("la descarga de %1 ya no coincide con su suma de verificacion").arg(damaged->target));
        for (qsizetype i = 0; finished && i < j.files.size(); ++i) {
            const JournalFile& f = j.files[i];
            if (!exists(f.staged))
                continue;
            if (!swapFile(f.staged, f.target)) {
                log(QStringLiteral("no se pudo reemplazar %1 (%2)").arg(f.target, why()));
                finished = false;
                break;
            }
            // Each rename is made durable before the next one, which keeps the swaps on the disk
            // in the order of the list.
            syncFolder(folderOf(f.target));
            log(QStringLiteral("archivo reemplazado: %1").arg(f.target));
        }
        if (finished) {
            forget(j, path);
            log(QStringLiteral("instalacion interrumpida completada: version nueva"));
            return Recovery::Finished;
        }
        // Back must be on the disk before the first file returns. Under Swaps, a file put back
        // with its download gone would look swapped to the next run, which could then finish with
        // an old A beside a new B.
        j.step = InstallJournal::Step::Back;
        QString error;
        if (!j.write(path, &error)) {
            log(error);
            return Recovery::Failed;
        }
    }

    // On failure the journal stays with the step Back, and the next run carries on with the files
    // whose backups are still there.
    if (!putBack(j, log)) {
        log(QStringLiteral("la instalacion interrumpida no se pudo deshacer del todo: se intentara de nuevo"));
        return Recovery::Failed;
    }
    forget(j, path);
    log(QStringLiteral("instalacion interrumpida deshecha: se conserva la version anterior"));
    return Recovery::RolledBack;
}

void recoverAtProgramStart(char** argv) {
    char self[PATH_MAX + 1];
    // readlink adds no terminating zero and writes at most PATH_MAX bytes, so the extra byte of
    // the buffer has room for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (n <= 0)
        return;
    self[n] = '\0';
    const QString program = QFile::decodeName(QByteArray(self, int(n)));
    struct stat running {};
    // Taken before recovery: this follows the link to the file being executed, even once another
    // file has taken its name.
    if (::stat("/proc/self/exe", &running) != 0)
        return;
    {
        // The block ends the lock before execv, so the program started next can take it in its
        // turn.
        InstallLock lock(program);
        if (!exists(journalPath(program)))
            return;
        const std::optional<InstallJournal> j = InstallJournal::read(journalPath(program));
        // The lines go to the log of the folder the interrupted install worked for, or to the
        // current folder when the journal names none.
        const QString workdir = j && !j->workdir.isEmpty() ? j->workdir : QDir::currentPath();
        recoverInstall(program, [&workdir](const QString& line) { appendInstallerLog(workdir, line); });
    }
    struct stat now {};
    // Device and inode together identify a file. When they are equal the program's file was not
    // replaced and startup goes on, which also keeps the program started by execv from starting
    // itself again.
    if (::stat(self, &now) != 0 || (now.st_dev == running.st_dev && now.st_ino == running.st_ino))
        return;
    // The file running is no longer the program's: the one there now starts in its place.
    ::execv(self, argv);
}

} // namespace vexa::update
