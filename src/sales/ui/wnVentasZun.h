#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "receipts/recibos/RecibosVentasZun.h"
#include "sales/pines/VentasZunController.h"
#include "sales/ui/VentanaPines.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherSink;
}

// What the ICE card window needs from around it. Every member has a working default.
struct EntornoVentanaVentasZun {
    link::MessageSink mostrar;                     // messages to the clerk (default: message boxes)
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    // The confirmation window "Confimacion de venta de PIN" (default: the window itself, modal).
    ConfirmacionVentana confirmar;
    int intervaloTickMs = telemas::IntervaloTickMs; // the window's timer; 0: none (tests tick by hand)
    int openTimeoutMs = 8000;                       // each connection attempt of the server link
};

using VentanaVentasZunBase = VentanaPines<pines::VentasZunController, EntornoVentanaVentasZun, receipts::RecibosVentasZun>;

// wnVentasZun: the window in which the clerk sells ICE Viajera and Colibri cards as electronic PINs. A thin
// view over pines::VentasZunController; every control carries its name as objectName. Each sale ends by
// closing the window; it cannot be closed while a sale waits for its reply.
class wnVentasZun : public VentanaVentasZunBase {
    Q_OBJECT
  public:
    wnVentasZun(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno = {},
                QWidget* parent = nullptr);

    // The factory the main window's action table registers under "wnVentasZun".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno = {});

  private:
    void construir();
    void mostrarVista() override;

    std::array<QPushButton*, pines::NumeroTarjetas> valores_{};
    QLabel* tasa_ = nullptr;
    QLabel* procesando_ = nullptr;
    QCheckBox* ingles_ = nullptr;
};

} // namespace vexa
