#pragma once

// The net folder holds the network clients, one of each: TCP (TcpClient.h), HTTP (HttpClient.h), FTP
// (FtpClient.h), and the log they all write to (this file). It belongs to the platform layer and uses only
// the rest of the platform; every server link and download above it is built on these.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// The network log: what the TCP, HTTP and FTP clients write to the debug trace (category "vexa.net").
// It never carries a secret nor a deployment setting: only operation names, port numbers, sizes, status codes
// and error texts are written; never a host name or address, a URL, a request or reply body, a header value,
// a user name or a password.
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
