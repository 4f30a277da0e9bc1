#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "sales/pines/MacrotelController.h"
#include "sales/telemas/TeleMasController.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherSink;
}

// What the internet PIN window needs from around it. Every member has a working default.
struct EntornoVentanaMacrotel {
    link::MessageSink mostrar;                     // messages to the clerk (default: message boxes)
    // The Yes/No question that confirms a sale (default: a message box, No the default button).
    std::function<bool(QWidget* parent, const QString& texto, const QString& titulo)> preguntar;
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    int intervaloTickMs = telemas::IntervaloTickMs; // the window's timer; 0: none (tests tick by hand)
    int openTimeoutMs = 8000;                      // each connection attempt of the server link
};

// wnMacrotel: the window in which the clerk sells RACSA internet access and Gamex memberships as electronic
// PINs. A thin view over pines::MacrotelController; every control carries its name as objectName. A sale
// ends by closing the window; it cannot be closed while a sale waits for its reply.
class wnMacrotel : public QWidget {
    Q_OBJECT
  public:
    wnMacrotel(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno = {},
               QWidget* parent = nullptr);
    ~wnMacrotel() override;

    // The opening: the sign-in (unless the no-login switch is on), the right to open area "wnMacrotel", the
    // configuration record, the stock request. False when it must not open.
    bool abrir();

    pines::MacrotelController& controller() { return *controller_; }

    // The factory the main window's action table registers under "wnMacrotel".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void mostrarMensaje(const link::LinkMessage& m);

    struct Recibos;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentanaMacrotel entorno_;
    std::unique_ptr<Recibos> recibos_;
    pines::MacrotelController* controller_ = nullptr;
    SignIn signIn_;
    QTimer* timer_ = nullptr;
    std::array<QPushButton*, pines::NumeroInternet> valores_{};
    QLabel* tasaKids_ = nullptr;
    QLabel* tasaPremium_ = nullptr;
};

} // namespace vexa
