#pragma once

#include <QString>

// Small services of the operating system.
namespace vexa::systemos {
// The default printer's name as the print system sees it now (empty when there is none).
QString defaultPrinterName();
// The desktop effect that drags whole windows. Windows only; elsewhere it reads "off" and setting does nothing.
bool dragFullWindows();
void setDragFullWindows(bool on);
// Every file and folder the process creates from now on is for its own user only (files 0600, folders 0700):
// the process's file-creation mask is set to 077.
void privateNewFiles();
// An existing file that others may read or write is made the owner's only (0600). True when it was tightened.
bool tightenToOwner(const QString& path);
} // namespace vexa::systemos
