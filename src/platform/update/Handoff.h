#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vexa::update {

// What the terminal hands its installer: the verified download, the program file it replaces, and how to
// start the program again once the terminal (its process) has ended. Kept in a file of the owner alone.
struct Handoff {
    QString staged;    // the downloaded program, in the program's folder
    QString sha256;    // its hash, checked again by the installer
    QString program;   // the program file to replace
    qint64 pid = 0;    // the terminal's process
    QString workdir;   // the terminal's working folder
    QStringList arguments;

    // Writes the file, readable and writable by the owner only; false with a Spanish *error otherwise.
    bool write(const QString& path, QString* error) const;
    static std::optional<Handoff> read(const QString& path);
};

// Writes bytes to a new file created for the owner alone (mode 0600 from the start), flushed to the disk.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

// The installer's work, step by step, each step logged to `log`: waits up to waitMs for the terminal's
// process to end, checks the download's hash again, keeps a backup of the program (program + ".bak"),
// renames the download over the program, and starts the program again. On any failure the program file is
// left (or put back) as it was and the old program is started. Returns 0 when the new program was installed.
struct InstallerOptions {
    int waitMs = 60000;
    std::function<void(const QString&)> log;
};
int runInstaller(const Handoff& handoff, const InstallerOptions& options);

} // namespace vexa::update
