#pragma once

// sales/ui: the sale windows, thin views over the controllers of sales/. Window library of the sales layer:
// uses sales, core and platform, and records and prints through receipts (its windows library included).

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "sales/telemas/TeleMasController.h"
#include "sales/ui/VentanaPines.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vexa {

class PrinterDriver;
class FavoritosPanel;
namespace clerk {
class YesNoQuestion;
}
namespace receipts {
class VoucherSink;
}

// What the top-up window needs from around it. Every member has a working default.
struct EntornoVentanaTeleMas {
    link::MessageSink mostrar;                     // messages to the clerk (default: message boxes)
    clerk::YesNoQuestion* pregunta = nullptr;      // the print question (default: a message box)
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    // The confirmation window "Confimacion de venta de PIN" (default: the window itself, modal).
    ConfirmacionVentana confirmar;
    // The confirmation of a favourite's delete (default: a Yes/No message box).
    std::function<bool(QWidget* parent, const QString& texto)> confirmarBorrar;
    int intervaloTickMs = telemas::IntervaloTickMs; // the window's timer; 0: none (tests tick by hand)
    std::function<qint64()> reloj; // hundredths of a second, for the ticker (default: system)
    std::function<QDate()> hoy;    // today, for the requests (default: the system date)
    int openTimeoutMs = 8000;      // each connection attempt of the server link
};

// wnTeleMas: the window in which the clerk sells ICE prepaid mobile PINs (mode "0") and airtime top-ups of
// Kolbi ("1"), Full Movil ("2") and Tuyo ("3"). A thin view over telemas::TeleMasController; every control
// carries its name as objectName. It cannot be closed while a sale waits for its reply.
class wnTeleMas : public QWidget {
    Q_OBJECT
  public:
    wnTeleMas(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
              EntornoVentanaTeleMas entorno = {}, QWidget* parent = nullptr);
    ~wnTeleMas() override;

    // The opening: the sign-in ("QRCliente | wnVentasZun", unless the no-login switch is on), the right to
    // open area "wnTeleMas", the configuration record, the tabs, the stock. False when it must not open.
    bool abrir();

    telemas::TeleMasController& controller() { return *controller_; }
    FavoritosPanel* favoritos() const { return favoritos_; }
    // The right bits of area "wnTeleMas" as the sign-in kit last gave them: at the opening and again each
    // time the window becomes active (a supervisor may have changed them meanwhile). No control depends on
    // them once the window is open.
    qint64 derechos() const { return derechos_; }

    // The factory the main window's action table registers under "wnTeleMas".
    static std::function<QWidget*(QWidget* parent, const QString& modo)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTeleMas entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void seleccionarTab(telemas::Tab tab);
    void mostrarMensaje(const link::LinkMessage& m);
    QWidget* tabWidget(telemas::Tab tab) const;

    QString modo_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentanaTeleMas entorno_;
    std::unique_ptr<RecibosVentana<receipts::RecibosTeleMas>> recibos_;
    telemas::TeleMasController* controller_ = nullptr;
    SignIn signIn_;
    QTimer* timer_ = nullptr;

    QTabWidget* sheet1_ = nullptr;
    QTabWidget* sheet2_ = nullptr;
    std::array<QWidget*, 5> tabs_{};
    std::array<QPushButton*, telemas::NumeroBotones> valores_{};
    QCheckBox* ingles_ = nullptr;
    QLineEdit* nombreSelect_ = nullptr;
    QLineEdit* numero_ = nullptr;
    QLineEdit* monto_ = nullptr;
    QPushButton* limpiar_ = nullptr;
    QPushButton* recargar_ = nullptr;
    QLabel* ocupado_ = nullptr;
    QProgressBar* progreso_ = nullptr;
    QLabel* espera_ = nullptr;
    QPlainTextEdit* mensajeTA_ = nullptr;
    QLabel* imagen4_ = nullptr;
    QLabel* ticker_ = nullptr;
    QCheckBox* deNuevo_ = nullptr;
    FavoritosPanel* favoritos_ = nullptr;
    bool abierta_ = false;
    qint64 derechos_ = 0;
};

} // namespace vexa
