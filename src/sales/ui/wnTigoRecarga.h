#pragma once

#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QLineEdit;

namespace vexa {

// What the Tigo window needs from around it. Every member has a working default.
struct EntornoTigoRecarga {
    link::MessageSink mostrar;                // messages to the clerk (default: message boxes)
    clerk::YesNoQuestion* pregunta = nullptr; // the question before a top-up (default: a message box)
};

// wnTigoRecarga "TIGO RECARGA": the Tigo (Honduras) top-up form. It checks the number and the amount and asks
// for confirmation; no Tigo service is wired to the terminal, so nothing is sent and nothing is recorded.
// The contact lines of the service's seller come from the deployment (TelefonoTigo, CorreoTigo, WebTigo).
class wnTigoRecarga : public QWidget {
    Q_OBJECT
  public:
    explicit wnTigoRecarga(const DeploymentSettings& deployment, EntornoTigoRecarga entorno = {},
                           QWidget* parent = nullptr);
    ~wnTigoRecarga() override;

    int monto() const; // MONTOARECARGAR: 0 to 5, or telefonia::SinMonto

  private:
    void recargar(); // "RECARGAR"
    void mostrar(const QString& texto, const QString& titulo, clerk::Icon icono);

    EntornoTigoRecarga entorno_;
    std::unique_ptr<clerk::YesNoQuestion> preguntaPropia_;
    QLineEdit* numero_ = nullptr;
    QButtonGroup* montos_ = nullptr;
};

} // namespace vexa
