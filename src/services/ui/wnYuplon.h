#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "services/yuplon/OfertasYuplon.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vexa::ui {

// What the window needs from around it; every member has a working default.
struct EntornoYuplon {
    link::MessageSink mostrar; // default: message boxes over the window
    // Opens a window over the current offer (glo.QMOActual) and returns when it has closed. "Ver Oferta" and
    // "Comprar" stay disabled while theirs is not set.
    std::function<void(QWidget* parent)> verOferta;
    std::function<void(QWidget* parent)> comprar;
    int openTimeoutMs = 20000;
    int inactivityTimeoutMs = 300000;
};

// "Yuplon": the list of coupon offers, fetched at opening and by "Buscar Oferta"; a thin view over
// yuplon::OfertasController. Every control carries its name as objectName.
class wnYuplon : public QWidget {
    Q_OBJECT
  public:
    wnYuplon(ProcessState& glo, const DeploymentSettings& deployment, EntornoYuplon entorno = {},
             QWidget* parent = nullptr);
    ~wnYuplon() override;

    yuplon::OfertasController& controller() { return *controller_; }

    // The factory the main window's action table registers under "wnYuplon".
    static std::function<QWidget*(QWidget* parent, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoYuplon entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void mostrarVista();
    void abrirSobreOferta(const std::function<void(QWidget*)>& abrir);

    ProcessState& glo_;
    EntornoYuplon entorno_;
    yuplon::OfertasController* controller_ = nullptr;
    QTreeWidget* lista_ = nullptr;
    QLabel* engranajes_ = nullptr;
    QPushButton *buscar_ = nullptr, *ver_ = nullptr, *comprar_ = nullptr, *cerrar_ = nullptr;
};

} // namespace vexa::ui
