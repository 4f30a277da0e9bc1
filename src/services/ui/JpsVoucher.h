#pragma once

#include "receipts/ui/VoucherLayout.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vexa {
struct ProcessState;
class DeploymentSettings;
class PrinterDriver;
namespace clerk {
class MessageSink;
}
namespace receipts {
class VoucherOutput;
}
} // namespace vexa

// The lottery receipt as printed: on printer kind 0 the text receipt (services/jps/ReciboJps.h) through the
// printer driver, the serial port or the print file; on the other kinds a voucher page, always previewed
// first, on the program's current printer. The voucher never starts the cash-drawer program: the drawer opens
// only through the text receipt's kick.
namespace vexa::jps {

// The voucher page: 18 rows of lines, the block of further lines in Courier New 9, and the signature lines.
receipts::VoucherLayout JPS_VoucherLayout();
receipts::VoucherValues valoresVoucherJps(const QStringList& lineas);

// Where the receipt goes; every pointer left empty takes the terminal's own.
struct EntornoVoucherJps {
    EntornoVoucherJps(const ProcessState& g, const DeploymentSettings& d) : glo(g), deployment(d) {}
    const ProcessState& glo;
    const DeploymentSettings& deployment;
    PrinterDriver* impresora = nullptr;         // the receipt printer driver (CUPS)
    receipts::VoucherOutput* salida = nullptr;  // the system's printers with their preview
    clerk::MessageSink* mensajes = nullptr;     // the application's message boxes
    QString vendedor;                           // the clerk's full name; empty: the one signed in now
    QWidget* padre = nullptr;                   // the preview's parent
    // The report's "Progress..." window before the receipt goes out (false: "Cancel", nothing is printed);
    // empty: the window itself, over `padre`.
    std::function<bool()> progreso;
};

// Prints the receipt from the lines given (a receipt whose rows could not be stored).
void ImprimirVoucherJPS(const QString& recibo, const QStringList& lineas, const EntornoVoucherJps& entorno);

// Prints the stored receipt with that number (the receipt number as text), with the configuration record as
// it is now.
void JPS_Voucher(const QString& recibo, const EntornoVoucherJps& entorno);

// The same on the terminal's own printers and message boxes: what the reprint window calls.
void JPS_Voucher(const QString& recibo, const ProcessState& glo, const DeploymentSettings& deployment);

} // namespace vexa::jps
