#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vexa::update {

// The installer's journal of the swaps it makes: kept beside the program (the program file's name +
// ".cambios") from before the first backup until every file is in place, each change of it written whole and
// synced (file and folder) before the step it announces. A crash, a kill or a power cut at any step leaves it
// behind, and the next run of the installer, or the program at its start, reads it and ends the install with
// every file of one version, the old or the new (recoverInstall below).
struct JournalFile {
    QString staged;  // the verified download; gone once it has been swapped
    QString sha256;  // its hash
    QString target;  // the file it becomes
    bool existed = false; // the installation had the file (its backup is target + ".bak")
    bool operator==(const JournalFile&) const = default;
};

struct InstallJournal {
    enum class Step {
        Backups, // the backups are being written: no file of the installation has changed yet
        Swaps,   // every backup is written and synced: the downloads are being renamed over their files
        Back,    // a swap failed: every file goes back to its backup
    };
    Step step = Step::Backups;
    QVector<JournalFile> files; // in the order of the swaps
    QString program;            // the program file
    QString workdir;            // where the program is started again
    QStringList arguments;

    // Written to a new file, synced, renamed over `path`, and the folder synced; false with a Spanish *error.
    bool write(const QString& path, QString* error) const;
    static std::optional<InstallJournal> read(const QString& path);
};

QString journalPath(const QString& program);
QString backupPath(const QString& target);

// fsync of a folder, so that the names made or renamed in it last.
bool syncFolder(const QString& folder);

// Gives the download the mode of the file it replaces (0700 for a file the update adds) and renames it over
// that file; `rename` in place of rename(2) when given (tests give one that fails).
bool swapFile(const QString& staged, const QString& target,
              const std::function<bool(const QString& staged, const QString& target)>& rename = {});

// One line of the installer's log in the terminal's working folder (safeupdateinstaller.log, mode 0600), and on
// the standard error.
void appendInstallerLog(const QString& workdir, const QString& line);

// Holds the lock of an install on the program's folder while it lives: the installer holds it through its swaps,
// the program's start waits for it, so a recovery never runs beside an installer at work.
class InstallLock {
  public:
    explicit InstallLock(const QString& program);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// What became of an install a journal was left behind for.
enum class Recovery {
    None,       // no journal: nothing was under way
    Finished,   // the swaps were finished: the new version, whole
    RolledBack, // every file was put back from its backup: the old version, whole
    Failed,     // a file could not be moved (the journal stays, for the next try)
};

// Ends an install that the journal beside `program` says was under way, with the install's lock held by the
// caller: while the backups were being written, nothing had changed and the backups and downloads go; once
// they were all written, the swaps are finished when every download still there is sound, and every file is
// put back from its backup otherwise (a file the update added goes away); a rollback under way is carried on.
// Each step is logged; every download and the journal go. Can run again after a crash of its own.
Recovery recoverInstall(const QString& program, const std::function<void(const QString&)>& log);

// The same at the start of the program, before anything of it is loaded (the web-engine module above all):
// takes the lock (waiting for an installer at work), recovers, and when the program's own file is no longer
// the one running (a swap finished or undone), runs the file that is there now in its place, with the same
// arguments.
void recoverAtProgramStart(char** argv);

} // namespace vexa::update
