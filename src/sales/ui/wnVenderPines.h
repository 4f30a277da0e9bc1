#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "receipts/recibos/RecibosVenderPines.h"
#include "sales/pines/VenderPinesController.h"
#include "sales/ui/VentanaPines.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherSink;
}

// What the PIN sale window needs from around it. Every member has a working default.
struct EntornoVentanaVenderPines {
    link::MessageSink mostrar;                     // messages to the clerk (default: message boxes)
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    // The question "Esta seguro ..." (default: a Yes/No message box, No the default).
    PreguntaVentana preguntar;
    // The confirmation window "Confimacion de venta de PIN" (default: the window itself, modal).
    ConfirmacionVentana confirmar;
    int intervaloTickMs = telemas::IntervaloTickMs; // the window's timer; 0: none (tests tick by hand)
    int openTimeoutMs = 8000;                       // each connection attempt of the server link
};

using VentanaVenderPinesBase = VentanaPines<pines::VenderPinesController, EntornoVentanaVenderPines, receipts::RecibosVenderPines>;

// wnVenderPines: the window in which the clerk sells the PINs of the companies the server lists (mode "1":
// TITI Online only). A thin view over pines::VenderPinesController; every control carries its name as
// objectName. A sale ends by closing the window; it cannot be closed while a sale waits for its reply.
class wnVenderPines : public VentanaVenderPinesBase {
    Q_OBJECT
  public:
    wnVenderPines(ProcessState& glo, const DeploymentSettings& deployment, const QString& modo,
                  EntornoVentanaVenderPines entorno = {}, QWidget* parent = nullptr);

    // The factory the main window's action table registers under "wnVenderPines" (its text is the mode).
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVenderPines entorno = {});

  private:
    void construir();
    void mostrarVista() override;

    QTreeWidget* empresas_ = nullptr;
    QTreeWidget* tipos_ = nullptr;
    QLabel* promptEmpresas_ = nullptr;
    QPushButton* vender_ = nullptr;
    std::array<QLabel*, pines::NumeroImagenes> imagenes_{};
    bool mostrando_ = false;
};

} // namespace vexa
