/*
 * Keeps the update options as text in one map and windows by option in another. For MAINTHREAD,
 * AUTOTHREAD and DOWNTHREAD, text() and number() answer 1 or 0 by whether a window is registered,
 * so a value stored for them with set() does not show.
 */
#include "platform/update/UpdateObject.h"

#include <QLoggingCategory>

namespace vexa::update {

Q_LOGGING_CATEGORY(lcUpdate, "vexa.update")

void UpdateObject::set(int option, const QString& value) { values_.insert(option, value); }

void UpdateObject::set(int option, qint64 value) { values_.insert(option, QString::number(value)); }

QString UpdateObject::text(int option) const {
    if (option == MAINTHREAD || option == AUTOTHREAD || option == DOWNTHREAD)
        return QString::number(number(option));
    return values_.value(option);
}

// Text that is missing or no whole number reads as 0; " 15 " reads as 15, because it is trimmed
// first.
qint64 UpdateObject::number(int option) const {
    if (option == MAINTHREAD || option == AUTOTHREAD || option == DOWNTHREAD)
        return windows_.value(option) ? 1 : 0;
    bool ok = false;
    const qint64 n = values_.value(option).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void UpdateObject::setWindow(int option, QObject* window) {
    if (window)
        windows_.insert(option, window);
    else
        windows_.remove(option);
}

QObject* UpdateObject::window(int option) const { return windows_.value(option).data(); }

// Unlike setWindow(), leaves a window already registered in place and returns false, so the first
// claimant keeps the option.
bool UpdateObject::claimWindow(int option, QObject* window) {
    if (windows_.value(option))
        return false;
    windows_.insert(option, window);
    return true;
}

void UpdateObject::log(const QString& line) {
    logLines_ << line;
    qCInfo(lcUpdate).noquote() << line;
}

void UpdateObject::setStartupOptions(const QString& installedVersion) {
    set(ASKBEFOREINSTALL, qint64(1));
    set(ASKUSER, qint64(1));
    set(AUTOUPDATE, qint64(1));
    set(RANDOMEND, qint64(3));
    set(RANDOMSTART, qint64(1));
    set(PROGRAMNAME, QStringLiteral("VEXA"));
    set(PROGRAMVERSION, installedVersion);
    set(UPDATEFREQ, qint64(0));
    set(SAVE, qint64(1));
    set(SAVENAME, QStringLiteral(".\\quorest.ini"));
    set(LOGERRORS, qint64(0));
    set(REGISTRYFOLDER, QStringLiteral("Capesoft\\SafeUpdate"));
}

} // namespace vexa::update
