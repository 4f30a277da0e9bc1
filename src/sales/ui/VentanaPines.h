#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/TeclaBoton.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/LinkTypes.h"
#include "sales/telemas/TeleMasController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// What the windows that sell over a server link share: their messages, their factory, the receipt side they
// hand to their controller, and (for the PIN windows) the opening, the timer and the close guard.
namespace vexa {

// A message to the clerk: the window's own sink when it has one, otherwise a message box over the window.
void mostrarEnVentana(QWidget* ventana, const link::MessageSink& mostrar, const link::LinkMessage& m);

// The Yes/No question before a sale: the window's own when it has one, otherwise a message box over the
// window (No the default button).
using PreguntaVentana = std::function<bool(QWidget* parent, const QString& texto, const QString& titulo)>;
bool preguntarEnVentana(QWidget* ventana, const PreguntaVentana& preguntar, const QString& texto,
                        const QString& titulo);

// The confirmation of a sale's data: the window's own when it has one, otherwise the confirmation window.
using ConfirmacionVentana = std::function<bool(QWidget* parent, const telemas::Confirmacion&)>;
bool confirmarEnVentana(QWidget* ventana, const ConfirmacionVentana& confirmar,
                        const telemas::Confirmacion& c);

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

// The factory of a window made from the terminal's state, the deployment and its surroundings.
template <class Ventana, class Entorno>
std::function<QWidget*(QWidget* parent, const QString&)>
fabricaVentana(ProcessState& glo, const DeploymentSettings& deployment, Entorno entorno) {
    return fabricaVentana<Ventana>([&glo, deployment, entorno](QWidget* parent, const QString&) {
        return new Ventana(glo, deployment, entorno, parent);
    });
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

    // What the controller takes from the window: its messages, its question and confirmation (when the
    // controller asks them) and the server link's connection time.
    template <class EntornoControlador> EntornoControlador entornoControlador() {
        EntornoControlador e;
        e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
        if constexpr (requires { e.preguntar; })
            e.preguntar = [this](const QString& texto, const QString& titulo) {
                return preguntarEnVentana(this, entorno_.preguntar, texto, titulo);
            };
        if constexpr (requires { e.confirmar; })
            e.confirmar = [this](const telemas::Confirmacion& c) {
                return confirmarEnVentana(this, entorno_.confirmar, c);
            };
        e.openTimeoutMs = entorno_.openTimeoutMs;
        return e;
    }

    // The button that sells the value i: the caption, the name and the function key (none when 0) of its row.
    template <class Boton> QPushButton* botonVenta(const Boton& boton, int i) {
        QPushButton* b =
            ui::boton(QString::fromLatin1(boton.control), QString::fromUtf8(boton.caption), this);
        b->setMinimumHeight(40);
        if (boton.tecla > 0)
            ui::fijarTecla(b, QKeySequence(Qt::Key(Qt::Key_F1 + boton.tecla - 1)));
        connect(b, &QPushButton::clicked, this, [this, i] { controller_->vender(i); });
        return b;
    }

    // F10 closes the window.
    QPushButton* botonCerrarF10() {
        QPushButton* b =
            ui::boton(QStringLiteral("CLOSE"), QStringLiteral("F10 = Cerrar esta ventana"), this);
        ui::fijarTecla(b, QKeySequence(Qt::Key_F10));
        connect(b, &QPushButton::clicked, this, &QWidget::close);
        return b;
    }

    // The instruction under the sale buttons.
    QLabel* instruccionVenta() {
        auto* l = new QLabel(QStringLiteral("Haga CLICK en la tarjeta que desea vender, despues de la "
                                            "confirmacion el PIN con las instrucciones sera emitido por la "
                                            "impresora"),
                             this);
        l->setObjectName(QStringLiteral("INSTRUCCION"));
        l->setWordWrap(true);
        return l;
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
