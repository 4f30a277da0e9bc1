#pragma once

#include "platform/Clerk.h"

#include "platform/print/SerialChannel.h"
#include "receipts/ReceiptLayout.h"

#include <QString>

#include <functional>
#include <memory>

namespace vexa {
class PrinterDriver;
class DeploymentSettings;
struct ProcessState;
namespace storage {
struct Configuracion;
}
} // namespace vexa

namespace vexa::receipts {


// The receipt settings of the terminal, read when a receipt is printed: from the configuration record and the
// quorest.ini switches of the process.
struct ReceiptSettings {
    qint64 TipoImpresora = 0;   // 0: text receipts (this engine); otherwise the voucher reports
    qint64 RS232 = 0;           // 0: printer driver; otherwise serial port (or file)
    QString NOMBREIMPRESORA;    // printer name for the driver
    SerialSettings serial;      // CON:PuertoSerial, Paridad, DataBits, StopBit
    qint64 IMPRIMIRARCHIVO = 0; // exactly 1: the serial text goes to the file instead of the port
    QString NOMBREARCIVO;
    ReceiptSwitches switches; // CON:GATEWAYSWITCH, CON:USEFTP, GLO:CORTEPAPELTM, GLO:LFTM

    static ReceiptSettings from(const storage::Configuracion& con, const ProcessState& glo);
};

// Prints text receipts: chooses the channel, sends the layout's pieces or text, and tells the clerk about any
// failure (the sale stays recorded whatever happens here).
class ReceiptPrinter {
  public:
    enum class Outcome { Printed, DriverNotReady, Failed };

    ReceiptPrinter(PrinterDriver& driver, const DeploymentSettings& deployment, clerk::MessageSink& messages);

    Outcome print(const ReceiptLayout& layout, const ReceiptSettings& settings);

    // Builds the layout once its channel is ready: through the printer driver, after the driver has started
    // (a driver that cannot start is reported and nothing is built), so a question to the clerk may come
    // between the two. `build` is told whether the receipt goes through the driver.
    using LayoutBuilder = std::function<ReceiptLayout(bool throughDriver)>;
    Outcome print(ChannelRule rule, const LayoutBuilder& build, const ReceiptSettings& settings);

    // A receipt for the serial port is handed to the terminal's serial spool (platform/print/SerialSpool) and
    // print() returns without waiting for it to leave; a failure found later is shown through this printer's
    // messages, or the application's when this printer is gone by then.

    // The message shown when the printer driver cannot start.
    static constexpr const char* DriverNotReadyText = "ERROR INICIALIZANDO IMPRESORA DE PINES";

  private:
    Outcome printDriver(const RenderedReceipt& r, const ReceiptSettings& s);
    Outcome writeDriver(const RenderedReceipt& r);
    bool startDriver(const ReceiptSettings& s);
    Outcome printSerial(const RenderedReceipt& r, const ReceiptSettings& s, const ReceiptLayout& layout);
    void report(const QString& error);

    PrinterDriver& driver_;
    const DeploymentSettings& deployment_;
    clerk::MessageSink& messages_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for failures reported after print()
};

} // namespace vexa::receipts
