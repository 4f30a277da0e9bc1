#pragma once

#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "services/pendientes/RevisionPendientes.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vexa {
class PrinterDriver;
}

namespace vexa::ui {

// What the window works with besides the terminal's state. Every member has a working default.
struct EntornoRevisionVentana {
    clerk::MessageSink* mensajes = nullptr;   // the receipt's messages (default: the clerk's default sink)
    clerk::YesNoQuestion* pregunta = nullptr; // the receipt's print question (default: a message box)
    PrinterDriver* impresora = nullptr;       // text receipts through the printer driver (default: CUPS)
    pendientes::EntornoRevision revision;     // time-outs and ticks of the re-queries
};

// "Operaciones pendientes": the progress of the start-up check of the operations left in flight, over its
// controller (pendientes::RevisionPendientes). Modeless: it shows which operation is being dealt with and how
// many remain, what is under way, and each notice the clerk must read, which "Aceptar" (BTNCONTINUAR)
// acknowledges. It cannot be closed while the check runs; it hides itself and emits terminada() once done.
// A confirmed top-up is recorded and its receipt offered as the top-up window does (recorded for the clerk
// who sold it).
class wnRevisionPendientes : public QWidget {
    Q_OBJECT
  public:
    wnRevisionPendientes(ProcessState& glo, const DeploymentSettings& deployment,
                         EntornoRevisionVentana entorno = {}, QWidget* parent = nullptr);
    ~wnRevisionPendientes() override;

    // Starts the check; the window shows what it does from here on.
    void iniciar();
    pendientes::RevisionPendientes& controller() { return *controller_; }

  signals:
    void terminada();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void mostrarVista();

    struct Recibos; // the receipt side of a confirmed top-up
    std::unique_ptr<Recibos> recibos_;
    pendientes::RevisionPendientes* controller_ = nullptr;
    QLabel* progreso_ = nullptr;
    QProgressBar* barra_ = nullptr;
    QLabel* operacion_ = nullptr;
    QLabel* estado_ = nullptr;
    QLabel* tituloAviso_ = nullptr;
    QPlainTextEdit* aviso_ = nullptr;
    QPushButton* continuar_ = nullptr;
};

} // namespace vexa::ui
