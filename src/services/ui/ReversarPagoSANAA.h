#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "services/sanaa/ReversionSanaa.h"
#include "services/ui/EntornoSanaa.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;

namespace vexa {

// ReversarPagoSANAA: a supervisor reverses a SANAA payment by its notice number. It signs in on its own
// (area "ReversionPagoSanaa"); the supervisor's login marks the payment's audit row.
class ReversarPagoSANAA : public QWidget {
    Q_OBJECT
  public:
    ReversarPagoSANAA(ProcessState& glo, sanaa::EntornoSanaa entorno = {}, QWidget* parent = nullptr);
    ~ReversarPagoSANAA() override;

    bool abrir();
    sanaa::ReversionSanaaController& controller() { return *controller_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void mostrarVista();

    ProcessState& glo_;
    sanaa::EntornoSanaa entorno_;
    std::unique_ptr<clerk::MessageSink> mensajesPropios_;
    sanaa::ReversionSanaaController* controller_ = nullptr;
    SignIn signIn_;
    QTimer* timer_ = nullptr;
    QLineEdit* numero_ = nullptr;
    QPushButton* reversar_ = nullptr;
};

} // namespace vexa
