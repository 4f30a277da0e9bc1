/*
 * Keeps two small JSON notes in a folder, one of the update attempted and one of the installer's
 * result, and turns them into the reason an update did not take. noteAttempt clears the old result
 * and must come before noteInstallerResult, or it would erase the new one. takeFailedInstall
 * consumes both notes.
 */
#include "platform/update/InstallOutcome.h"

#include "platform/update/Handoff.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexa::update {

namespace {
// A missing or unreadable note becomes an empty object, whose fields read as empty text and false.
QJsonObject readObject(const QString& path) {
    return readJsonObject(path).value_or(QJsonObject());
}

// Written beside the file and renamed over it: a reader sees the whole note or the one before.
bool writeObject(const QString& path, const QJsonObject& o, QString* error) {
    const QString next = path + QStringLiteral(".nuevo");
    if (!writePrivateFile(next, QJsonDocument(o).toJson(), error))
        return false;
    // QFile::rename does not replace an existing file, so the old note has to go first.
    QFile::remove(path);
    if (!QFile::rename(next, path)) {
        QFile::remove(next);
        if (error)
            *error = QStringLiteral("No se pudo escribir %1").arg(path);
        return false;
    }
    return true;
}
} // namespace

QString attemptFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("actualizacion.pendiente"));
}

QString resultFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("actualizacion.resultado"));
}

bool noteAttempt(const QString& folder, const QString& version, const QString& from, QString* error) {
    QFile::remove(resultFile(folder)); // an outcome left from before belongs to no attempt of this one
    return writeObject(attemptFile(folder),
                       QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("anterior"), from}},
                       error);
}

bool noteInstallerResult(const QString& folder, bool installed, const QString& why, QString* error) {
    return writeObject(resultFile(folder),
                       QJsonObject{{QStringLiteral("instalada"), installed}, {QStringLiteral("motivo"), why}},
                       error);
}

std::optional<InstallOutcome> takeFailedInstall(const QString& folder, const QString& running) {
    const QJsonObject attempt = readObject(attemptFile(folder));
    const QJsonObject result = readObject(resultFile(folder));
    // Both notes go before the verdict, so a failure is not told again at the next start.
    QFile::remove(attemptFile(folder));
    QFile::remove(resultFile(folder));
    InstallOutcome o;
    o.version = attempt.value(QStringLiteral("version")).toString();
    o.from = attempt.value(QStringLiteral("anterior")).toString();
    // With an update from 1.4 to 1.5, only running 1.4 is a failure; 1.5 means it took, and 1.3
    // belongs to neither. Versions are compared as text.
    if (o.version.isEmpty() || o.from.isEmpty() || running != o.from || running == o.version)
        return std::nullopt;
    o.why = result.value(QStringLiteral("motivo")).toString().trimmed();
    if (result.value(QStringLiteral("instalada")).toBool()) // in place, yet the program is the one of before
        o.why = QStringLiteral("el programa que trae es de la version %1").arg(running);
    else if (o.why.isEmpty())
        o.why = QStringLiteral("el instalador no termino su trabajo");
    // Takes off every final stop: "fallo..." becomes "fallo".
    while (o.why.endsWith(QLatin1Char('.')))
        o.why.chop(1);
    return o;
}

} // namespace vexa::update
