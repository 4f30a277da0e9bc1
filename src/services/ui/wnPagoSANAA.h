#pragma once

// The services' ui folder holds the windows of the services: SANAA (this file, the reversal and the closing),
// TelePlus, the lottery and Registro Unico, Yuplon, SIM activation and the review of pending operations. It
// is the services' window library: it uses the services' logic, receipts and its windows (vouchers), sales,
// core and platform with platform/ui; nothing of app.

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/ui/EntornoSanaa.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vexa {

// wnPagoSANAA: the clerk looks a SANAA water bill up by notice or commercial account and pays it. A thin view
// over sanaa::PagoSanaaController; every control carries its name as objectName. While a request waits for
// its reply, the action buttons and menus are off and the window cannot be closed.
class wnPagoSANAA : public QWidget {
    Q_OBJECT
  public:
    wnPagoSANAA(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno = {},
                QWidget* parent = nullptr);
    ~wnPagoSANAA() override;

    // The sign-in ("QRCliente | wnPagoSANAA"), the right to open area "wnPagoSanaa", the configuration.
    bool abrir();
    sanaa::PagoSanaaController& controller() { return *controller_; }

    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void abrirModal(QWidget* w);
    void imprimirRecibo();
    clerk::MessageSink& mensajes();

    ProcessState& glo_;
    DeploymentSettings deployment_;
    sanaa::EntornoSanaa entorno_;
    std::unique_ptr<clerk::MessageSink> mensajesPropios_;
    std::unique_ptr<clerk::YesNoQuestion> preguntaPropia_;
    std::unique_ptr<receipts::VoucherOutput> salidaPropia_;
    sanaa::PagoSanaaController* controller_ = nullptr;
    SignIn signIn_;
    QTimer* timer_ = nullptr;
    QHash<QString, QLineEdit*> campos_;
    QLineEdit* valor_ = nullptr;
    QLineEdit* pagado_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* consultar_ = nullptr;
    QPushButton* limpiar_ = nullptr;
    QAction* reversar_ = nullptr;
    QAction* cierre_ = nullptr;
    QLabel* estado1_ = nullptr;
    QLabel* estado2_ = nullptr;
    int hijas_ = 0; // modal windows opened from the menus and still open
};

} // namespace vexa
