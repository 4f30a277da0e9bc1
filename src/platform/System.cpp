/*
 * Wraps a few calls to CUPS, the Windows desktop settings and the POSIX file modes, with a neutral
 * result where the platform has no such feature.
 */
#include "platform/System.h"

#include <QFileInfo>
#include <QFile>

#include <cups/cups.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vexa::systemos {

QString defaultPrinterName() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    // A null name asks CUPS for the default destination. Its name is copied into a QString here
    // because cupsFreeDests() frees the list that holds it.
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests))
        name = QString::fromUtf8(d->name);
    cupsFreeDests(n, dests);
    return name;
}

bool dragFullWindows() {
#ifdef _WIN32
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0);
    return on == TRUE;
#else
    return false;
#endif
}

void setDragFullWindows(bool on) {
#ifdef _WIN32
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, on ? 1 : 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
#else
    (void)on;
#endif
}

void privateNewFiles() {
#ifndef _WIN32
    ::umask(077);
#endif
}

bool tightenToOwner(const QString& path) {
    const QFileInfo info(path);
    // A symbolic link is refused because changing permissions would act on its target.
    if (!info.exists() || !info.isFile() || info.isSymLink())
        return false;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Mode 0644 has read bits for group and others and goes on to 0600; 0600 has none and gives
    // false.
    if (!(info.permissions() & others))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vexa::systemos
