#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa {

// A stable 32-bit number of the file system that holds the working folder, the terminal's "drive serial number".
// Taken from the file system's UUID when the system names one (it survives reboots), else from the file
// system id. The deployment may override it for a terminal the server already knows.
class TerminalIdentity {
public:
    // overrideText: the deployment's "IdentidadTerminal" (unsigned decimal); used when it is a valid number.
    static quint32 serial(const QString& folder, const QString& overrideText = {});
    // The decimal text the server sees, always unsigned ("3000000000", never negative).
    static QString text(quint32 serial) { return QString::number(serial); }
};

} // namespace vexa
