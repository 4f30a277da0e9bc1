#pragma once

#include <QString>
#include <QStringList>
#include <QJsonObject>
#include <QVector>

#include <functional>
#include <optional>

namespace vexa::update {

// One more file of the installation the update replaces (or adds) beside the program.
struct HandoffFile {
    QString staged; // the verified download, in the program's folder
    QString sha256; // its hash, checked again by the installer
    QString target; // the file it becomes
    bool operator==(const HandoffFile&) const = default;
};

// What the terminal hands its installer: the verified downloads, the program file and the other files they
// replace, and how to start the program again once the terminal (its process) has ended. Kept in a file of
// the owner alone.
struct Handoff {
    QString staged;    // the downloaded program, in the program's folder
    QString sha256;    // its hash, checked again by the installer
    QString program;   // the program file to replace
    QVector<HandoffFile> files; // the other files, swapped after the program in this order
    qint64 pid = 0;    // the terminal's process
    QString workdir;   // the terminal's working folder
    QStringList arguments;

    // Writes the file, readable and writable by the owner only; false with a Spanish *error otherwise.
    bool write(const QString& path, QString* error) const;
    static std::optional<Handoff> read(const QString& path);
};

// Writes bytes to a new file created for the owner alone (mode 0600 from the start), flushed to the disk.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);
// The JSON object a file of the update holds; nothing when it cannot be read or holds no object.
std::optional<QJsonObject> readJsonObject(const QString& path);

// The installer's work, step by step, each step logged to `log`: waits up to waitMs for the terminal's
// process to end, takes the install's lock and ends an install a crash left half done (InstallJournal.h),
// checks the hash of every download again, writes its journal, keeps a backup of every file it replaces (the
// file's name + ".bak"), renames each download over its file (the program first, the installer's own file
// last), and starts the program again. The files change together: on any failure every file is left (or put
// back) as it was, a file the update added is taken away, and the old program is started; after a crash at any
// step the journal lets the next run of the installer or of the program do the same. Returns 0 when the whole
// new version was installed.
struct InstallerOptions {
    int waitMs = 60000;
    std::function<void(const QString&)> log;
    QString self; // the installer's own file: swapped after every other
    // The swap of one file (rename(2) when empty); tests give one that fails.
    std::function<bool(const QString& staged, const QString& target)> swap;
    // Called after each step made durable: the journal written, the backups, each swap, and before the
    // journal goes. The tests' build of the installer stops dead at one of them.
    std::function<void()> step;
    // The outcome, once: whether the new version is in place, and why (the line logged), told just before a
    // program is started again, or as the installer gives up without starting one.
    std::function<void(bool installed, const QString& why)> outcome;
};
int runInstaller(const Handoff& handoff, const InstallerOptions& options);

} // namespace vexa::update
