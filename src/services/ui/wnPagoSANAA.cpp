/*
 * Shows a water bill looked up by notice or account number, lets the cashier pay it and prints the
 * receipt, with the decisions left to sanaa::PagoSanaaController. Buttons and a timer call into
 * the controller; its cambio signal leads to mostrarVista, which rewrites the fields from the
 * controller's record. Reversal and closing of the day run in modal windows of their own, counted
 * in hijas_; while one is open this window neither closes nor opens another from its menu. The
 * constructor fills the gaps in entorno_ before passing it on, and abrir() signs in and starts the
 * timer.
 */
#include "services/ui/wnPagoSANAA.h"

#include "platform/login/Login.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/TeclaBoton.h"
#include "platform/ui/WindowPlacement.h"
#include "receipts/Pictures.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherProgress.h"
#include "services/sanaa/CamposFijos.h"
#include "services/ui/ReportesSanaa.h"
#include "services/ui/ReversarPagoSANAA.h"
#include "services/ui/winCierre.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnPagoSanaa";
constexpr const char* Titulo = "Pagos SANAA en Linea";

using ui::boton;
} // namespace

// First makes the environment complete, then gives it to the controller, then builds the widgets,
// and connects cambio when mostrarVista has something to write to. The window can exist without
// being signed in; that is left to abrir().
wnPagoSANAA::wnPagoSANAA(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("wnPagoSANAA"));
    setWindowTitle(QString::fromLatin1(Titulo));
    // Each pointer in entorno_ ends up on the caller's object, which must outlive the window, or
    // on a default owned here. From then on none of the three is null, and mensajes() and
    // imprimirRecibo() dereference them without a test.
    if (!entorno_.mensajes) {
        mensajesPropios_ = std::make_unique<clerk::MessageBoxSink>(this);
        entorno_.mensajes = mensajesPropios_.get();
    }
    if (!entorno_.pregunta) {
        preguntaPropia_ = std::make_unique<clerk::MessageBoxQuestion>(this);
        entorno_.pregunta = preguntaPropia_.get();
    }
    if (!entorno_.salida) {
        salidaPropia_ = std::make_unique<receipts::PrinterVoucherOutput>(this);
        entorno_.salida = salidaPropia_.get();
    }
    if (!entorno_.progreso)
        entorno_.progreso = [this] { return receipts::VoucherProgress::run(this); };
    sanaa::EntornoPagoSanaa e;
    e.mensajes = entorno_.mensajes;
    e.pregunta = entorno_.pregunta;
    e.reloj = entorno_.reloj;
    e.openTimeoutMs = entorno_.openTimeoutMs;
    // Asked at the time of the call, not now: before sign-in and after closing the identity comes
    // from glo_.APPNUM, in between from this window's own session.
    e.loginCajero = [this] { return login::ds_CurrentLogin(signIn_.active() ? signIn_.handle() : glo_.APPNUM); };
    e.nombreCajero = [this] { return login::ds_CurrentName(signIn_.active() ? signIn_.handle() : glo_.APPNUM); };
    e.imprimirRecibo = [this] { imprimirRecibo(); };
    controller_ = new sanaa::PagoSanaaController(glo_, e, this);
    construir();
    connect(controller_, &sanaa::PagoSanaaController::cambio, this, &wnPagoSANAA::mostrarVista);
    // Queued, so the controller finishes its own call before closeEvent asks it puedeCerrar() and
    // tells it cerrando().
    connect(controller_, &sanaa::PagoSanaaController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    // Made here but not started: ticks begin in abrir(), when the controller has been opened.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Temporizador"));
    connect(timer_, &QTimer::timeout, controller_, &sanaa::PagoSanaaController::tick);
    mostrarVista();
}

// Covers the ways out that skip closeEvent, such as fabrica deleting a window whose abrir()
// failed. After a normal close the controller hears cerrando() twice.
wnPagoSANAA::~wnPagoSANAA() {
    controller_->cerrando();
}

// The function keeps a reference to glo, which must outlive it, and its own copies of the rest.
// Pointers inside entorno are copied as pointers, so windows made by the same function share the
// objects behind them.
std::function<QWidget*(QWidget*, const QString&)>
wnPagoSANAA::fabrica(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        auto* w = new wnPagoSANAA(glo, deployment, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

clerk::MessageSink& wnPagoSANAA::mensajes() {
    return *entorno_.mensajes;
}

// Besides placing the widgets, this fills campos_, the index by object name through which
// mostrarVista finds the display fields.
void wnPagoSANAA::construir() {
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MENUBAR"));
    QMenu* reversion = menu->addMenu(QStringLiteral("Reversion"));
    reversar_ = reversion->addAction(QStringLiteral("Reversar Pago"));
    reversar_->setObjectName(QStringLiteral("REVERSIONREVERSARPAGO"));
    QMenu* cierre = menu->addMenu(QStringLiteral("Cierre"));
    cierre_ = cierre->addAction(QStringLiteral("Cierre"));
    cierre_->setObjectName(QStringLiteral("CIERRECIERRE"));
    // Tests ocupado() itself although mostrarVista also disables the action, so a payment under
    // way never has a reversal opened on top of it.
    connect(reversar_, &QAction::triggered, this, [this] {
        if (controller_->ocupado())
            return;
        auto* w = new ReversarPagoSANAA(glo_, entorno_, this);
        // A window that did not open is deleted by hand, since the delete-on-close attribute is
        // set later, in abrirModal.
        if (!w->abrir()) {
            delete w;
            return;
        }
        abrirModal(w);
    });
    connect(cierre_, &QAction::triggered, this, [this] {
        if (controller_->ocupado())
            return;
        // Gets entorno_ with the gaps already filled, so its messages, questions and printing go
        // through the same objects as this window's.
        auto* w = new winCierre(glo_, deployment_, entorno_, this);
        if (!w->abrir()) {
            delete w;
            return;
        }
        abrirModal(w);
    });

    // Makes a display field: read-only, passed over by Tab and entered in campos_ under its name.
    // A name used twice would replace the first entry, and the first field would no longer be
    // refreshed.
    auto campo = [this](const QString& name, int chars, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // The minimum width is capped at 30 digits, so a 40-character name asks for 30 and gets
        // the rest from the layout.
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QString(qMin(chars, 30), QLatin1Char('0'))));
        campos_.insert(name, e);
        return e;
    };
    auto* abonado = new QGroupBox(QStringLiteral("Datos del Abonado"), this);
    abonado->setObjectName(QStringLiteral("GROUP1"));
    auto* g1 = new QGridLayout(abonado);
    g1->addWidget(new QLabel(QStringLiteral("Cuenta Comercial:")), 0, 0);
    g1->addWidget(campo(QStringLiteral("DTA:CUENTACOMERCIAL"), 20, abonado), 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Categoria:")), 0, 2);
    g1->addWidget(campo(QStringLiteral("DTA:CATEGORIA"), 7, abonado), 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("Sub Categoria:")), 0, 4);
    g1->addWidget(campo(QStringLiteral("DTA:SUBCATEGORIA"), 7, abonado), 0, 5);
    g1->addWidget(new QLabel(QStringLiteral("Nombre:")), 1, 0);
    g1->addWidget(campo(QStringLiteral("DTA:NOMBRE"), 40, abonado), 1, 1, 1, 5);
    g1->addWidget(new QLabel(QStringLiteral("Direccion:")), 2, 0);
    g1->addWidget(campo(QStringLiteral("DTA:DIRECCION1"), 40, abonado), 2, 1, 1, 5);
    g1->addWidget(campo(QStringLiteral("DTA:DIRECCION2"), 40, abonado), 3, 1, 1, 5);

    auto* pago = new QGroupBox(QStringLiteral("Datos del pago"), this);
    pago->setObjectName(QStringLiteral("GROUP2"));
    auto* g2 = new QGridLayout(pago);
    const struct {
        const char* label;
        const char* name;
        int fila, col;
    } campos[] = {
        {"Numero de Aviso:", "DTA:AVISO", 0, 0},
        {"Periodo:", "DTA:PERIODO", 0, 2},
        {"Agua:", "DTA:AGUA", 1, 0},
        {"Alcantarillado:", "DTA:ALCANTARILLADO", 1, 2},
        {"Lectura Actual:", "DTA:LECTURAACTUAL", 2, 0},
        {"Mora:", "DTA:MORA", 2, 2},
        {"Lectura Anterior:", "DTA:LECTURAANTERIOR", 3, 0},
        {"Descuento Jubilado:", "DTA:DESCUENTOJUBILADO", 3, 2},
        {"Consumo:", "DTA:CONSUMO", 4, 0},
        {"Saldo Pendiente:", "DTA:SALDOPENDIENTE", 4, 2},
        {"Pagado:", "LOC:PAGADO", 5, 0},
        {"Total Pagar:", "DTA:TOTALPAGAR", 5, 2},
    };
    // fila and col give the label's cell and the field takes the next one: "Mora:" at row 2,
    // column 2 has its value at row 2, column 3. Labels therefore stand in even columns.
    for (const auto& c : campos) {
        g2->addWidget(new QLabel(QString::fromLatin1(c.label)), c.fila, c.col);
        QLineEdit* e = campo(QString::fromLatin1(c.name), 14, pago);
        e->setAlignment(Qt::AlignRight);
        g2->addWidget(e, c.fila, c.col + 1);
    }
    // The loop aligned all of these to the right as amounts; these two hold text and go back to
    // the left. The names must match the table above, because value() gives null for an unknown
    // one.
    pagado_ = campos_.value(QStringLiteral("LOC:PAGADO"));
    pagado_->setAlignment(Qt::AlignLeft);
    campos_.value(QStringLiteral("DTA:PERIODO"))->setAlignment(Qt::AlignLeft);

    valor_ = new QLineEdit(this);
    valor_->setObjectName(QStringLiteral("LOC:VALORCONSULTA"));
    valor_->setMaxLength(15);
    // textEdited fires for typing and not for setText, so the value mostrarVista writes into the
    // field is not sent back to the controller.
    connect(valor_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setValorConsulta(t); });
    consultar_ = boton(QStringLiteral("BTNCONSULTAR"), QString::fromLatin1(sanaa::TextoConsultar), this);
    // Hands the text over again, so the controller works on what is on screen. The button's
    // caption follows textoBoton(), and what a click means at each stage is the controller's
    // decision.
    connect(consultar_, &QPushButton::clicked, this, [this] {
        controller_->setValorConsulta(valor_->text());
        controller_->BTNCONSULTAR();
        valor_->setFocus();
    });
    // Enter goes through the button's click(), which does nothing while the button is disabled;
    // during a request Enter is therefore ignored as well.
    connect(valor_, &QLineEdit::returnPressed, consultar_, &QPushButton::click);
    limpiar_ = boton(QStringLiteral("BUTTON3"), QStringLiteral("Limpiar"), this);
    connect(limpiar_, &QPushButton::clicked, this, [this] {
        controller_->limpiar();
        valor_->setFocus();
    });
    auto* cancelar = boton(QStringLiteral("BUTTON2"), QStringLiteral("Cancelar"), this);
    connect(cancelar, &QPushButton::clicked, this, &QWidget::close);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("DTA:ERRORMESSAGE"));
    error_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(40, QLatin1Char('M'))));

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("STATUSBAR"));
    status->setSizeGripEnabled(false);
    estado1_ = new QLabel(status);
    estado1_->setObjectName(QStringLiteral("STATUS1"));
    estado1_->setMinimumWidth(100);
    estado2_ = new QLabel(QStringLiteral("Estatus: Digite codigo comercial o numero de aviso"), status);
    estado2_->setObjectName(QStringLiteral("STATUS2"));
    estado2_->setMinimumWidth(250);
    status->addWidget(estado1_);
    status->addWidget(estado2_, 1);

    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    // Ctrl+F8 opens the access settings for the same area and item that abrir() signs in to, so
    // the three names have to stay in agreement.
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* entrada = new QHBoxLayout;
    entrada->addWidget(new QLabel(QStringLiteral("Aviso o cuenta:")));
    entrada->addWidget(valor_);
    entrada->addWidget(consultar_);
    entrada->addWidget(limpiar_);
    entrada->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    // A plain QWidget has no place for a menu, unlike QMainWindow, so the layout holds it above
    // the rows.
    layout->setMenuBar(menu);
    layout->addWidget(abonado);
    layout->addWidget(pago);
    layout->addLayout(entrada);
    layout->addWidget(error_);
    layout->addWidget(status);
}

// Sign-in, controller, title and timer, in that order. A false return leaves no session open and
// no timer running.
bool wnPagoSANAA::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), false,
                                QStringLiteral("wnPagoSANAA"));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    // By now the session is already held in signIn_, so a failure here has to end it explicitly
    // before returning.
    if (!controller_->abrir()) {
        mensajes().show(QStringLiteral("Error con archivo de configuracion"), {}, clerk::Icon::Exclamation);
        signIn_.end();
        return false;
    }
    // Read through signIn_, because the handle has been moved out of s.
    const QString nombre = login::ds_CurrentName(signIn_.handle()).trimmed();
    setWindowTitle(QString::fromLatin1(Titulo) + QStringLiteral(" Cajero: ") + nombre);
    estado1_->setText(QStringLiteral("Usuario: ") + nombre);
    // With an interval of 0 the timer stays still and tick() has to be called from elsewhere.
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    valor_->setFocus();
    mostrarVista();
    return true;
}

// Takes over a child window that has already opened. Closing it deletes it, its destroyed signal
// lowers hijas_, and the repaint gives the menu back. The count goes up before the window shows,
// and the last call here disables the menu actions at once.
void wnPagoSANAA::abrirModal(QWidget* w) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    ++hijas_;
    connect(w, &QObject::destroyed, this, [this] {
        --hijas_;
        mostrarVista();
    });
    placement::placeOnOpening(*w, this);
    w->show();
    mostrarVista();
}

// Runs when the payment has already been made, so a failed print is reported with the assurance
// that the payment stands and nothing is undone. Other results are not reported here.
void wnPagoSANAA::imprimirRecibo() {
    const receipts::VoucherResult r = sanaa::PrintReciboSanaa(glo_, *entorno_.salida, entorno_.progreso);
    if (r.status == receipts::VoucherResult::Status::Failed)
        mensajes().show(r.error + QStringLiteral("|El pago si quedo procesado."), QStringLiteral("Recibo SANAA"),
                        clerk::Icon::Exclamation);
}

// Refused while the controller is waiting or a child window is open, since the child works with
// objects that belong to this window.
void wnPagoSANAA::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar() || hijas_ > 0) {
        event->ignore();
        return;
    }
    // The timer stops first, so no tick reaches the controller after cerrando(); the session ends
    // last.
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

void wnPagoSANAA::mostrarVista() {
    using receipts::formatPicture;
    const GrupoSanaa& d = controller_->dta();
    // Writes just on a difference, which spares needless redraws on frequent repaints. A name
    // missing from campos_ is passed over without a message, so a misspelt one shows up as a field
    // that stays empty.
    auto poner = [this](const char* name, const QString& text) {
        QLineEdit* e = campos_.value(QString::fromLatin1(name));
        if (e && e->text() != text)
            e->setText(text);
    };
    // In this first group the picture sizes repeat the widths given to campo(): s20 with 20, n-7
    // with 7, s40 with 40. A change to one calls for the other.
    poner("DTA:CUENTACOMERCIAL", formatPicture(d.CuentaComercial, QStringLiteral("s20")));
    poner("DTA:CATEGORIA", formatPicture(d.Categoria, QStringLiteral("n-7")));
    poner("DTA:SUBCATEGORIA", formatPicture(d.SubCategoria, QStringLiteral("n-7")));
    poner("DTA:NOMBRE", formatPicture(d.Nombre, QStringLiteral("s40")));
    poner("DTA:DIRECCION1", formatPicture(d.Direccion1, QStringLiteral("s40")));
    poner("DTA:DIRECCION2", formatPicture(d.Direccion2, QStringLiteral("s40")));
    poner("DTA:AVISO", formatPicture(d.Aviso, QStringLiteral("n13")));
    poner("DTA:AGUA", formatPicture(d.Agua, QStringLiteral("n-13.2")));
    poner("DTA:PERIODO", formatPicture(d.Periodo, QStringLiteral("s19")));
    poner("DTA:ALCANTARILLADO", formatPicture(d.Alcantarillado, QStringLiteral("n-14.2")));
    poner("DTA:LECTURAACTUAL", formatPicture(d.LecturaActual, QStringLiteral("n-7")));
    poner("DTA:MORA", formatPicture(d.Mora, QStringLiteral("n-10.2")));
    poner("DTA:LECTURAANTERIOR", formatPicture(d.LecturaAnterior, QStringLiteral("n-7")));
    poner("DTA:DESCUENTOJUBILADO", formatPicture(d.DescuentoJubilado, QStringLiteral("n-14.2")));
    poner("DTA:SALDOPENDIENTE", formatPicture(d.SaldoPendiente, QStringLiteral("n-14.2")));
    poner("DTA:CONSUMO", formatPicture(d.Consumo, QStringLiteral("n-7")));
    poner("DTA:TOTALPAGAR", formatPicture(d.TotalPagar, QStringLiteral("n-14.2")));
    // This value comes from the controller and not from the bill's record, hence the LOC: prefix
    // and no picture.
    poner("LOC:PAGADO", controller_->pagado());
    error_->setText(sanaa::recortado(d.ErrorMessage));
    // Compared first because setText sends the caret to the end, which would disturb a cashier
    // correcting a digit in the middle while a repaint comes in.
    if (valor_->text() != controller_->valorConsulta())
        valor_->setText(controller_->valorConsulta());
    ui::ponerTexto(consultar_, controller_->textoBoton());
    const bool libre = !controller_->ocupado();
    consultar_->setEnabled(libre);
    limpiar_->setEnabled(libre);
    // The menu also needs hijas_ to be 0, which keeps it to one child window at a time. The two
    // buttons do without that test, since an application-modal child already keeps input away from
    // them.
    reversar_->setEnabled(libre && hijas_ == 0);
    cierre_->setEnabled(libre && hijas_ == 0);
    setCursor(libre ? Qt::ArrowCursor : Qt::BusyCursor);
}

} // namespace vexa
