#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "services/teleplus/TelePlusController.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vexa {

class PrinterDriver;
namespace clerk {
class YesNoQuestion;
}
namespace receipts {
class VoucherSink;
}

// What the TelePlus window needs from around it. Every member has a working default.
struct EntornoVentanaTelePlus {
    link::MessageSink mostrar;                     // messages (default: message boxes)
    clerk::YesNoQuestion* pregunta = nullptr;      // the print question (default: a message box)
    PrinterDriver* impresora = nullptr;            // the receipt printer driver (default: CUPS)
    receipts::VoucherSink* comprobantes = nullptr; // printer kinds 1-3 (default: the voucher printer)
    // The confirmation windows (default: ConfirmacionTelePlus, modal).
    std::function<bool(QWidget* parent, const teleplus::Confirmacion&)> confirmar;
    int intervaloTickMs = teleplus::IntervaloTickMs; // the reply's wait; 0: ticks given by hand
    std::function<QDate()> hoy;
    int openTimeoutMs = 8000;
};

// wnRecargaTelePlus: a TelePlus collection (mode "0") or activation (any other mode). A thin view over
// teleplus::TelePlusController; every control carries its name as objectName. It cannot be closed while a
// collection or an activation waits for its reply.
class wnRecargaTelePlus : public QWidget {
    Q_OBJECT
  public:
    wnRecargaTelePlus(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
                      EntornoVentanaTelePlus entorno = {}, QWidget* parent = nullptr);
    ~wnRecargaTelePlus() override;

    // The opening: the sign-in to area "wnRecargaTelePlus" (unless the no-login switch is on), the
    // configuration record, the tabs; in activation mode the price request. False when it must not open.
    bool abrir();

    teleplus::TelePlusController& controller() { return *controller_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void mostrarMensaje(const link::LinkMessage& m);

    struct Recibos;
    QString modo_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentanaTelePlus entorno_;
    std::unique_ptr<Recibos> recibos_;
    teleplus::TelePlusController* controller_ = nullptr;
    SignIn signIn_;

    QTabWidget* sheet_ = nullptr;
    QWidget* tab1_ = nullptr;
    QWidget* tab2_ = nullptr;
    QWidget* tab3_ = nullptr;
    QLineEdit* contrato_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    QLineEdit* valor_ = nullptr;
    QLineEdit* actNombre_ = nullptr;
    QLineEdit* actTel1_ = nullptr;
    QLineEdit* actTel2_ = nullptr;
    QCheckBox* verificacion_ = nullptr;
    QPushButton* cobrar_ = nullptr;
    QPushButton* activar_ = nullptr;
};

// wnTeleplus: "Pagos" opens a collection, "Activacion" an activation, each modal over it.
class wnTeleplus : public QWidget {
    Q_OBJECT
  public:
    wnTeleplus(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTelePlus entorno = {},
               QWidget* parent = nullptr);

    // Opens wnRecargaTelePlus(mode) over this window; nullptr when it did not open.
    wnRecargaTelePlus* abrirRecarga(const QString& modo);

    // The factory the main window's action table registers under "wnTeleplus".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTelePlus entorno = {});

  private:
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentanaTelePlus entorno_;
};

} // namespace vexa
