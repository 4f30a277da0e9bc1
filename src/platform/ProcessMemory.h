#pragma once

#include <QByteArray>
#include <QFile>

namespace vexa::systemos {

// The resident memory of this process in KiB (VmRSS of /proc/self/status); -1 where it cannot be read.
// Header-only: the start-up benchmark's bare dialog uses it without the terminal's libraries.
inline qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace vexa::systemos
