#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "receipts/recibos/RecibosMacrotel.h"
#include "sales/pines/MacrotelController.h"
#include "sales/ui/VentanaPines.h"
#include "sales/telemas/TeleMasController.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherSink;
}

// What the internet PIN window needs from around it. Every member has a working default.
struct EntornoVentanaMacrotel {
    link::MessageSink mostrar;                     // messages to the clerk (default: message boxes)
    // The Yes/No question that confirms a sale (default: a message box, No the default button).
    PreguntaVentana preguntar;
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    int intervaloTickMs = telemas::IntervaloTickMs; // the window's timer; 0: none (tests tick by hand)
    int openTimeoutMs = 8000;                      // each connection attempt of the server link
};

using VentanaMacrotelBase = VentanaPines<pines::MacrotelController, EntornoVentanaMacrotel, receipts::RecibosMacrotel>;

// wnMacrotel: the window in which the clerk sells RACSA internet access and Gamex memberships as electronic
// PINs. A thin view over pines::MacrotelController; every control carries its name as objectName. A sale
// ends by closing the window; it cannot be closed while a sale waits for its reply.
class wnMacrotel : public VentanaMacrotelBase {
    Q_OBJECT
  public:
    wnMacrotel(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno = {},
               QWidget* parent = nullptr);

    // The factory the main window's action table registers under "wnMacrotel".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno = {});

  private:
    void construir();
    void mostrarVista() override;

    std::array<QPushButton*, pines::NumeroInternet> valores_{};
    QLabel* tasaKids_ = nullptr;
    QLabel* tasaPremium_ = nullptr;
};

} // namespace vexa
