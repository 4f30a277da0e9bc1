#pragma once

#include <QString>

// Small services of the operating system.
namespace vexa::systemos {
// The default printer's name as the print system sees it now (empty when there is none).
QString defaultPrinterName();
// The desktop effect that drags whole windows. Windows only; elsewhere it reads "off" and setting does nothing.
bool dragFullWindows();
void setDragFullWindows(bool on);
} // namespace vexa::systemos
