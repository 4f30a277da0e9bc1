#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "services/jps/RegistroUnico.h"

#include <QObject>

#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vexa {

class wnJPS;
struct EntornoVentanaJps;

// The two Registro Unico tabs of the lottery window ("Registro Unico" with the search's fields, "Recibos"
// with the customer's receipts), its "Buscar" and "Pagar Evento" buttons, and the payment's recording. A thin
// view over jps::RegistroUnico. The window cannot close while a payment waits for its reply; closing it drops
// a search under way.
class RegistroUnicoJps : public QObject {
    Q_OBJECT
  public:
    RegistroUnicoJps(wnJPS& ventana, ProcessState& glo, const DeploymentSettings& deployment,
                     const EntornoVentanaJps& entorno);
    ~RegistroUnicoJps() override;

    jps::RegistroUnico& controller() { return *controller_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void mostrar();
    void registrar(const jps::PagoRU& pago);

    struct Recibos;
    wnJPS& w_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    std::unique_ptr<Recibos> recibos_;
    jps::RegistroUnico* controller_ = nullptr;
    QPushButton* buscar_ = nullptr;
    QPushButton* pagar_ = nullptr;
    QLineEdit* cedula_ = nullptr;
    QLineEdit *recibo_ = nullptr, *servicio_ = nullptr, *evento_ = nullptr, *monto_ = nullptr, *nombre_ = nullptr,
              *id_ = nullptr;
    QTableWidget* ruq_ = nullptr;
};

} // namespace vexa
