#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// The network log: what the TCP, HTTP and FTP clients write to the debug trace (category "vexa.net").
// It never carries a secret: only operation names, hosts, ports, sizes and error texts are written, never a
// request or reply body, a URL query, a header value or a password (URLs are logged as scheme://host:port/path).
namespace vexa::net {

Q_DECLARE_LOGGING_CATEGORY(lcNet)

enum class LogLevel {
    None,   // nothing
    Talk,   // opens, sends, receives and closes (sizes only)
    Errors, // failures only
    All     // talk and failures
};

void setLogLevel(LogLevel level); // process-wide; GUI thread at start-up
LogLevel logLevel();

// The level chosen by the program's command line: "/netnolog" wins over everything; otherwise "/netall" gives
// All, "/nettalklog" Talk, "/nettalklogerrors" or "/neterrors" Errors (Talk and Errors together give All);
// none of them gives None. Switches are compared without regard to case.
LogLevel logLevelFromArguments(const QStringList& arguments);

// Write one line of the given kind when the level lets it through (thread-safe).
void logTalk(const QString& line);
void logError(const QString& line);

} // namespace vexa::net
