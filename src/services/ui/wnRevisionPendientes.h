#pragma once

#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "services/pendientes/RevisionPendientes.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vexa {
class PrinterDriver;
}
namespace vexa::receipts {
class VoucherOutput;
}

namespace vexa::ui {

// What the window works with besides the terminal's state. Every member has a working default.
struct EntornoRevisionVentana {
    clerk::MessageSink* mensajes = nullptr;   // the receipt's messages (default: the clerk's default sink)
    clerk::YesNoQuestion* pregunta = nullptr; // the window's questions: a receipt's print, "Dar por revisada"
                                              // (default: a message box)
    PrinterDriver* impresora = nullptr;       // text receipts through the printer driver (default: CUPS)
    pendientes::EntornoRevision revision;     // time-outs and ticks of the re-queries
    receipts::VoucherOutput* salidaSanaa = nullptr; // a SANAA payment's receipt (default: the printers)
    std::function<bool()> progresoSanaa;            // its progress window (default: VoucherProgress)
    // The supervisor who ends a record with "Dar por revisada": the signed-in user when a supervisor, else
    // whoever signs in now for the main window's area and holds its "Menu Supervisor" right (default: the
    // sign-in kit). nullopt: nobody may (the clerk has been told why).
    struct Revisor {
        QString login;
        QString nombre;
    };
    std::function<std::optional<Revisor>()> supervisor;
};

// "Operaciones pendientes": the progress of the start-up check of the operations left in flight, over its
// controller (pendientes::RevisionPendientes). Modeless: it shows which operation is being dealt with and how
// many remain, what is under way, and each notice the clerk must read, which "Aceptar" (BTNCONTINUAR)
// acknowledges. It cannot be closed while the check runs; it hides itself and emits terminada() once done.
// A confirmed top-up is recorded and its receipt offered as the top-up window does (recorded for the clerk
// who sold it); a SANAA payment recorded here prints its receipt as the payment window does. A notice of a
// record that stays may be ended by a supervisor after reading it ("Dar por revisada", BTNREVISADA; the
// terminal's audit table keeps it). The main window opens it again (fabrica()) while records remain: it then
// closes itself once done; with none it says so instead.
class wnRevisionPendientes : public QWidget {
    Q_OBJECT
  public:
    wnRevisionPendientes(ProcessState& glo, const DeploymentSettings& deployment,
                         EntornoRevisionVentana entorno = {}, QWidget* parent = nullptr);
    ~wnRevisionPendientes() override;

    // Starts the check; the window shows what it does from here on.
    void iniciar();
    // The main window's action: the window, started, closing itself once the check is done.
    static std::function<QWidget*(QWidget*, const QString&)> fabrica(ProcessState& glo,
                                                                     const DeploymentSettings& deployment,
                                                                     EntornoRevisionVentana entorno = {});
    pendientes::RevisionPendientes& controller() { return *controller_; }

  signals:
    void terminada();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void mostrarVista();
    void darPorRevisada(); // BTNREVISADA: asked first, then a supervisor's sign-in, then said on screen
    clerk::YesNoQuestion& pregunta();
    void imprimirReciboSanaa();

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
    QPushButton* revisada_ = nullptr;
    ProcessState& glo_;
    EntornoRevisionVentana entorno_;
    std::unique_ptr<receipts::VoucherOutput> salidaPropia_;
};

} // namespace vexa::ui
