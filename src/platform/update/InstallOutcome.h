#pragma once

#include <QString>

#include <optional>

namespace vexa::update {

// What became of an update handed to the installer, told to the clerk at the next start. Two small files of
// the terminal's working folder: the terminal notes the attempt (the version it hands over and the one it
// runs) as it starts the installer; the installer notes its outcome and why just before it starts a program
// again (or gives up). The next start reads both and takes them away.
QString attemptFile(const QString& folder); // actualizacion.pendiente
QString resultFile(const QString& folder);  // actualizacion.resultado

// The terminal, as it starts the installer: version is the update's, from the running one. False with a
// Spanish *error when the file cannot be written.
bool noteAttempt(const QString& folder, const QString& version, const QString& from, QString* error);
// The installer: whether the new version is in place, and why (the line of its log that says so).
bool noteInstallerResult(const QString& folder, bool installed, const QString& why, QString* error);

struct InstallOutcome {
    QString version; // the update's
    QString from;    // the version that kept running
    QString why;     // the installer's reason, without a final stop
};

// At start, with the running version: the update that did not take (the program still runs the version it
// was updated from), std::nullopt when none was attempted, the update is what runs now, or another version
// runs. Both files go either way.
std::optional<InstallOutcome> takeFailedInstall(const QString& folder, const QString& running);

} // namespace vexa::update
