#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "receipts/reimpresion/Reimpresion.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vexa {

class PrinterDriver;

// What the reprint window needs from around it. Every member has a working default.
struct EntornoReimpresion {
    clerk::MessageSink* mensajes = nullptr;                     // default: message boxes
    clerk::YesNoQuestion* pregunta = nullptr;                   // default: a Yes/No message box
    PrinterDriver* impresora = nullptr;                         // default: the CUPS printer driver
    receipts::ComprobantesReimpresion* comprobantes = nullptr;  // default: the voucher printer
    receipts::GanchosReimpresion ganchos;                       // the services' vouchers
};

// wnReimprimirUltimoBoleto: the window in which a clerk prints a past sale again ("Re-Imprimir Recibos") or
// a lottery receipt ("Reimpresion JPS"). Opened with "0" it proposes the sale stored last and waits; opened
// with a transaction number it reprints that sale at once and closes. A sale reprint always closes it.
class wnReimprimirUltimoBoleto : public QWidget {
    Q_OBJECT
  public:
    wnReimprimirUltimoBoleto(const QString& parametro, ProcessState& glo, const DeploymentSettings& deployment,
                             EntornoReimpresion entorno = {}, QWidget* parent = nullptr);
    ~wnReimprimirUltimoBoleto() override;

    // The opening: the sign-in to area "wnReimprimirUltimoBoleto" (unless the no-login switch is on), the
    // configuration record ("Error con archivo de configuracion!" when missing), the title, the number. False
    // when the window must not open.
    bool abrir();

    // The factory the main window's action table registers under "wnReimprimirUltimoBoleto".
    static std::function<QWidget*(QWidget* parent, const QString& parametro)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoReimpresion entorno = {});

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void reimprimirRecibos();
    void reimpresionJps();
    clerk::MessageSink& mensajes();

    struct Partes;
    QString parametro_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoReimpresion entorno_;
    storage::Configuracion config_;
    SignIn signIn_;
    std::unique_ptr<Partes> partes_;
    QLineEdit* numero_ = nullptr;
};

} // namespace vexa
