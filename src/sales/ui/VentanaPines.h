#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/LinkTypes.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// What the windows that sell over a server link share: their messages, their factory, the receipt side they
// hand to their controller, and (for the PIN windows) the opening, the timer and the close guard.
namespace vexa {

// A message to the clerk: the window's own sink when it has one, otherwise a message box over the window.
void mostrarEnVentana(QWidget* ventana, const link::MessageSink& mostrar, const link::LinkMessage& m);

// The factory a window registers in the main window's action table: the window is made, then opened, and
// dropped when it must not open.
template <class Ventana, class Crear>
std::function<QWidget*(QWidget* parent, const QString&)> fabricaVentana(Crear crear) {
    return [crear](QWidget* parent, const QString& texto) -> QWidget* {
        Ventana* w = crear(parent, texto);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// The receipt side of a sale window: the sale recording and printing, with the window's clerk dialogs. The
// printer and voucher sink are the window's when given, otherwise the terminal's own (CUPS, the voucher
// printer). The question is the window's when given, otherwise a message box over the window.
class LadoRecibos {
  public:
    struct Partes {
        QWidget* ventana;
        ProcessState& glo;
        const DeploymentSettings& deployment;
        std::function<const storage::Configuracion&()> configuracion;
        link::MessageSink mostrar;                     // the window's messages
        PrinterDriver* impresora = nullptr;
        receipts::VoucherSink* comprobantes = nullptr;
        clerk::YesNoQuestion* pregunta = nullptr;
    };
    explicit LadoRecibos(Partes p);
    LadoRecibos(const LadoRecibos&) = delete;
    LadoRecibos& operator=(const LadoRecibos&) = delete;

    // What the window's receipt operations are made with.
    receipts::PartesRecibo partes();

  private:
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(link::MessageSink mostrar) : mostrar_(std::move(mostrar)) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            mostrar_(clerk::Message{title, text, icon});
        }

      private:
        link::MessageSink mostrar_;
    };

    ProcessState& glo_;
    const DeploymentSettings& deployment_;
    std::function<const storage::Configuracion&()> configuracion_;
    Mensajes mensajes_;
    Scrambler scrambler_;
    receipts::TableVentasStore ventas_;
    std::unique_ptr<clerk::MessageBoxQuestion> preguntaPropia_;
    clerk::YesNoQuestion* pregunta_ = nullptr;
    std::unique_ptr<CupsPrinterDriver> impresoraPropia_;
    std::unique_ptr<receipts::ReceiptPrinter> printer_;
    std::unique_ptr<receipts::VoucherPrinter> impresoraComprobantes_;
    std::unique_ptr<receipts::VoucherReports> comprobantesPropios_;
    receipts::VoucherSink* comprobantes_ = nullptr;
};

// The receipt side with the window's receipt operations (made last, dropped first).
template <class Puente>
struct RecibosVentana : LadoRecibos {
    explicit RecibosVentana(Partes p) : LadoRecibos(std::move(p)), puente(std::make_unique<Puente>(partes())) {}
    std::unique_ptr<Puente> puente;
};

// How a PIN window opens.
struct AperturaVentanaPines {
    const char* area;             // the area whose right opens it (and its object name)
    const char* areaInicioSesion; // the area the sign-in window names
    const char* titulo;
    bool tituloConVendedor;       // once open, the title names the clerk
};

// The common frame of the PIN windows: a thin view over a controller of the PIN family, with the controller's
// timer ("Temporizador"), the opening (sign-in, receipts, stock), the messages to the clerk and the close
// guard (no close while a sale waits for its reply). The window builds its controls and shows the view.
template <class Controlador, class Entorno, class Puente>
class VentanaPines : public QWidget {
  public:
    ~VentanaPines() override { controller_->cerrando(); }

    // The opening: the sign-in (unless the no-login switch is on), the right to open the area, the
    // configuration record, the controller's first request. False when it must not open.
    bool abrir() {
        AreaSignIn s = signInToArea(glo_, QString::fromLatin1(apertura_.area), QStringLiteral("Access"), true,
                                    QString::fromLatin1(apertura_.areaInicioSesion));
        if (!s.opened)
            return false;
        signIn_ = std::move(s.signIn);
        if (apertura_.tituloConVendedor)
            setWindowTitle(QString::fromLatin1(apertura_.titulo) + QStringLiteral(" Vendedor: ") +
                           login::ds_CurrentName(glo_.APPNUM).trimmed());
        recibos_ = std::make_unique<RecibosVentana<Puente>>(LadoRecibos::Partes{
            this, glo_, deployment_, [this]() -> const storage::Configuracion& { return controller_->configuracion(); },
            [this](const link::LinkMessage& m) { mostrarMensaje(m); }, entorno_.impresora, entorno_.comprobantes,
            nullptr});
        controller_->setRecibos(recibos_->puente.get());
        if (entorno_.intervaloTickMs > 0)
            timer_->start(entorno_.intervaloTickMs);
        QPointer<VentanaPines> alive(this);
        controller_->abrir();
        if (alive)
            mostrarVista();
        return alive;
    }

    Controlador& controller() { return *controller_; }

  protected:
    VentanaPines(ProcessState& glo, const DeploymentSettings& deployment, Entorno entorno,
                 AperturaVentanaPines apertura, QWidget* parent)
        : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)), apertura_(apertura) {
        setObjectName(QString::fromLatin1(apertura_.area));
        setWindowTitle(QString::fromLatin1(apertura_.titulo));
    }

    // After the controls are built: the controller's signals, the timer, the first view.
    void enlazar() {
        connect(controller_, &Controlador::cambio, this, [this] { mostrarVista(); });
        connect(controller_, &Controlador::cerrar, this, &QWidget::close, Qt::QueuedConnection);
        timer_ = new QTimer(this);
        timer_->setObjectName(QStringLiteral("Temporizador"));
        connect(timer_, &QTimer::timeout, controller_, &Controlador::tick);
        mostrarVista();
    }

    void closeEvent(QCloseEvent* event) override {
        if (!controller_->puedeCerrar()) {
            event->ignore(); // a sale waits for its reply
            return;
        }
        timer_->stop();
        controller_->cerrando();
        signIn_.end();
        event->accept();
    }

    void mostrarMensaje(const link::LinkMessage& m) { mostrarEnVentana(this, entorno_.mostrar, m); }

    // Ctrl+F8: the access window of the window's area.
    void crearAtajoAcceso();

    virtual void mostrarVista() = 0;

    ProcessState& glo_;
    DeploymentSettings deployment_;
    Entorno entorno_;
    AperturaVentanaPines apertura_;
    std::unique_ptr<RecibosVentana<Puente>> recibos_;
    Controlador* controller_ = nullptr;
    SignIn signIn_;
    QTimer* timer_ = nullptr;
};

// Ctrl+F8 on a window: the access window of its area.
void atajoAccesoArea(QWidget* ventana, ProcessState& glo, const char* area);

template <class Controlador, class Entorno, class Puente>
void VentanaPines<Controlador, Entorno, Puente>::crearAtajoAcceso() {
    atajoAccesoArea(this, glo_, apertura_.area);
}

} // namespace vexa
