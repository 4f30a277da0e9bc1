#include "platform/System.h"

#include <cups/cups.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace vexa::systemos {

QString defaultPrinterName() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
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

} // namespace vexa::systemos
