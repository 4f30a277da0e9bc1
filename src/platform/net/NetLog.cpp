/*
 * Keeps the process-wide log level in an atomic and passes on only the lines that it admits, so
 * the network clients can log without testing the level themselves.
 */
#include "platform/net/NetLog.h"

#include <atomic>

namespace vexa::net {

Q_LOGGING_CATEGORY(lcNet, "vexa.net")

namespace {
std::atomic<LogLevel> level{LogLevel::None};
}

void setLogLevel(LogLevel newLevel) {
    level.store(newLevel);
}
LogLevel logLevel() {
    return level.load();
}

LogLevel logLevelFromArguments(const QStringList& arguments) {
    bool talk = false;
    bool errors = false;
    for (const QString& argument : arguments) {
        const QString lower = argument.trimmed().toLower();
        // Returning at once lets this switch win even after others have been read.
        if (lower == u"/netnolog")
            return LogLevel::None;
        if (lower == u"/netall")
            talk = errors = true;
        else if (lower == u"/nettalklog")
            talk = true;
        else if (lower == u"/nettalklogerrors" || lower == u"/neterrors")
            errors = true;
    }
    if (talk && errors)
        return LogLevel::All;
    if (talk)
        return LogLevel::Talk;
    return errors ? LogLevel::Errors : LogLevel::None;
}

void logTalk(const QString& line) {
    // Read once, so both tests see the same value if another thread changes it. Equality is used
    // because the levels are not ordered by severity: Errors does not include Talk.
    const LogLevel current = level.load();
    if (current == LogLevel::Talk || current == LogLevel::All)
        qCInfo(lcNet).noquote() << line;
}

void logError(const QString& line) {
    const LogLevel current = level.load();
    if (current == LogLevel::Errors || current == LogLevel::All)
        qCWarning(lcNet).noquote() << line;
}

} // namespace vexa::net
