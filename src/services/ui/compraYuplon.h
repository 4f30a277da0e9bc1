#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "services/yuplon/CompraYuplon.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vexa {
class PrinterDriver;
namespace clerk {
class YesNoQuestion;
}
namespace receipts {
class VoucherPrinter;
}
} // namespace vexa

namespace vexa::ui {

// What the purchase window needs from around it; every member has a working default.
struct EntornoCompraYuplon {
    link::MessageSink mostrar;                          // default: message boxes over the window
    clerk::YesNoQuestion* pregunta = nullptr;           // default: message boxes (No by default)
    PrinterDriver* impresora = nullptr;                 // the text receipt's printer driver (default: CUPS)
    receipts::VoucherPrinter* comprobantes = nullptr;   // printer kinds 1 to 3 (default: the terminal's)
    std::function<QDateTime()> ahora;                   // default: the clock
    int openTimeoutMs = 8000;
    int intervaloTickMs = 250; // 0: the sale's time-out ticks are given by hand
};

// "Compra Yuplon": the buyer's fields for the current offer (glo.QMOActual), "Comprar" and "Close"; a thin
// view over yuplon::CompraController. The window cannot close while a sale waits for its reply.
class compraYuplon : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* Area = "compraYuplon";

    compraYuplon(ProcessState& glo, const DeploymentSettings& deployment, EntornoCompraYuplon entorno = {},
                 QWidget* parent = nullptr);
    ~compraYuplon() override;

    // The sign-in to the window's area and the configuration record; false when the window must not open.
    bool abrir();
    yuplon::CompraController& controller() { return *controller_; }

    // Opens the window over `parent` (modal) and returns when it has closed: the hook "Comprar" of the offer
    // list calls.
    static std::function<void(QWidget* parent)> abrirModal(ProcessState& glo, const DeploymentSettings& deployment,
                                                           EntornoCompraYuplon entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void registrar(const yuplon::VentaYuplonHecha& venta);
    void mostrarMensaje(const link::LinkMessage& m);

    struct Recibos;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoCompraYuplon entorno_;
    storage::Configuracion config_;
    SignIn signIn_;
    std::unique_ptr<Recibos> recibos_;
    yuplon::CompraController* controller_ = nullptr;
    QLineEdit *cedula_ = nullptr, *nombre_ = nullptr, *celular_ = nullptr, *correo_ = nullptr;
    QPushButton *comprar_ = nullptr, *cerrar_ = nullptr;
};

} // namespace vexa::ui
