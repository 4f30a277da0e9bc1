#pragma once

#include "core/ProcessState.h"
#include "app/ui/MainWindow.h"
#include "platform/DeploymentSettings.h"
#include "services/ui/wnRevisionPendientes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vexa::app {

// The start after the program's own start-up (Inicio), on the application's event loop: the server link's
// hosts and port pools are loaded; the operations left in flight are dealt with in their progress window,
// shown at once; then the main window opens (it signs the clerk in and sends its own requests). Nothing here
// waits: each step follows the signal of the one before.
class Arranque : public QObject {
    Q_OBJECT
  public:
    struct Entorno {
        ui::EntornoPrincipal principal;      // the main window's
        ui::EntornoRevisionVentana revision; // the progress window's
        // Fills the main window's table of actions (the windows of the other subsystems).
        std::function<void(ui::MainWindow&)> registrarVentanas;
    };

    Arranque(ProcessState& glo, const DeploymentSettings& deployment, Entorno entorno,
             QObject* parent = nullptr);
    ~Arranque() override;

    // Loads the hosts; then shows the progress window when operations are pending, else opens the main window
    // from the event loop.
    void iniciar();

    ui::wnRevisionPendientes* revision() const { return revision_; } // while the check runs
    ui::MainWindow* principal() const { return principal_.get(); }

  signals:
    void principalAbierta(); // the main window is open
    void terminado();        // the program ends: the main window did not open, or it closed

  private:
    void abrirPrincipal();
    void terminar();

    ProcessState& glo_;
    DeploymentSettings deployment_;
    Entorno entorno_;
    QPointer<ui::wnRevisionPendientes> revision_;
    std::unique_ptr<ui::MainWindow> principal_;
    bool terminado_ = false;
};

} // namespace vexa::app
