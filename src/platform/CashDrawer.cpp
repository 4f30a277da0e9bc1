/*
 * Opens the cash drawer by starting a configured external program with the printer name as its
 * argument. CashDrawer checks the configured path and then hands over to a ProgramLauncher, which
 * either starts a real detached process or just records the request. Failures return false, with a
 * message in Spanish passed up through an optional error pointer.
 */
#include "platform/CashDrawer.h"

#include "platform/DeploymentSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vexa {

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

// The file is checked before the start so that a missing program and one that cannot be executed
// get their own messages. True means the process was started; its exit code is not awaited.
bool DetachedProcessLauncher::startDetached(const QString& program, const QStringList& arguments,
                                            QString* error) {
    const QFileInfo info(program);
    if (!info.isFile()) {
        setError(error,
                 QStringLiteral("No se encontró el programa %1.").arg(QDir::toNativeSeparators(program)));
        return false;
    }
    if (!info.isExecutable()) {
        setError(
            error,
            QStringLiteral("El programa %1 no se puede ejecutar.").arg(QDir::toNativeSeparators(program)));
        return false;
    }
    if (!QProcess::startDetached(program, arguments)) {
        setError(error,
                 QStringLiteral("No se pudo iniciar el programa %1.").arg(QDir::toNativeSeparators(program)));
        return false;
    }
    return true;
}

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments, QString* error) {
    // Recorded before the failure test, so a simulated failure still leaves its attempt in the
    // list.
    starts.append({program, arguments});
    if (fail) {
        setError(error, QStringLiteral("No se pudo iniciar el programa %1.").arg(program));
        return false;
    }
    return true;
}

// Turns " C:\Caja\abrir.exe " into "C:/Caja/abrir.exe". Just the launcher's address is kept, so it
// must outlive this object.
CashDrawer::CashDrawer(const QString& program, ProgramLauncher& launcher)
    : program_(QString(program.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'))),
      launcher_(&launcher) {}

CashDrawer CashDrawer::fromSettings(const DeploymentSettings& settings, ProgramLauncher& launcher) {
    return CashDrawer(settings.value(QString::fromLatin1(SettingKey)), launcher);
}

bool CashDrawer::open(const QString& printerName, QString* error) const {
    if (program_.isEmpty()) {
        setError(error,
                 QStringLiteral("No se abrió la gaveta: el programa de la gaveta no está configurado."));
        return false;
    }
    // A relative path would depend on the directory the process happens to run in.
    if (!QDir::isAbsolutePath(program_)) {
        setError(error,
                 QStringLiteral("No se abrió la gaveta: el programa de la gaveta debe indicarse con su "
                                "ruta completa (%1).")
                     .arg(program_));
        return false;
    }
    QString why;
    // The name travels as one list element, so a printer name with spaces stays a single argument.
    if (!launcher_->startDetached(program_, {printerName}, &why)) {
        setError(error, QStringLiteral("No se abrió la gaveta: %1").arg(why));
        return false;
    }
    return true;
}

} // namespace vexa
