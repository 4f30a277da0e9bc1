#include "platform/net/NetLog.h"

namespace vexa::net {
Q_LOGGING_CATEGORY(lcNet, "vexa.net")
void setLogLevel(LogLevel) {}
LogLevel logLevel() { return LogLevel::None; }
LogLevel logLevelFromArguments(const QStringList&) { return LogLevel::None; }
void logTalk(const QString&) {}
void logError(const QString&) {}
} // namespace vexa::net
