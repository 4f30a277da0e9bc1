/*
 * Lets a supervisor type a notice number and have that SANAA payment reversed. The window holds no
 * reversal logic: the button hands the text to the controller, whose signals come back to block or
 * free the inputs and to close the window. abrir must succeed first, because it signs in to the
 * area, opens the controller and starts the timer that drives its ticks; closing stops the timer,
 * tells the controller and ends the sign-in, in that order.
 */
#include "services/ui/ReversarPagoSANAA.h"

#include "platform/login/Login.h"
#include "platform/ui/ClerkDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "ReversionPagoSanaa";
}

ReversarPagoSANAA::ReversarPagoSANAA(ProcessState& glo, sanaa::EntornoSanaa entorno, QWidget* parent)
    : QWidget(parent, Qt::Window), glo_(glo), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("ReversarPagoSANAA"));
    setWindowTitle(QStringLiteral("Reversion de pago del SANAA"));
    // Must run before `e` is filled below, which copies the pointer as it stands then.
    if (!entorno_.mensajes) {
        mensajesPropios_ = std::make_unique<clerk::MessageBoxSink>(this);
        entorno_.mensajes = mensajesPropios_.get();
    }
    sanaa::EntornoReversionSanaa e;
    e.mensajes = entorno_.mensajes;
    e.reloj = entorno_.reloj;
    e.openTimeoutMs = entorno_.openTimeoutMs;
    // Evaluated at each call, so it gives the area's own login once abrir has stored that sign-in,
    // and the process's login before.
    e.loginSupervisor = [this] { return login::ds_CurrentLogin(signIn_.active() ? signIn_.handle() : glo_.APPNUM); };
    e.nombreSupervisor = [this] { return login::ds_CurrentName(signIn_.active() ? signIn_.handle() : glo_.APPNUM); };
    controller_ = new sanaa::ReversionSanaaController(glo_, e, this);
    connect(controller_, &sanaa::ReversionSanaaController::cambio, this, &ReversarPagoSANAA::mostrarVista);
    // Queued, so the close runs from the event loop and not inside the controller's emitting
    // method.
    connect(controller_, &sanaa::ReversionSanaaController::cerrar, this, &QWidget::close, Qt::QueuedConnection);

    numero_ = new QLineEdit(this);
    numero_->setObjectName(QStringLiteral("LOC:NUMERODEAVISO"));
    numero_->setMaxLength(10);
    reversar_ = new QPushButton(QStringLiteral("Reversar pago"), this);
    reversar_->setObjectName(QStringLiteral("BUTTON1"));
    reversar_->setAutoDefault(false);
    connect(reversar_, &QPushButton::clicked, this, [this] {
        // reversar takes no argument, so the number has to be set first.
        controller_->setNumeroDeAviso(numero_->text());
        controller_->reversar();
    });
    connect(numero_, &QLineEdit::returnPressed, reversar_, &QPushButton::click);
    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });
    auto* fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Numero de aviso:")));
    fila->addWidget(numero_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fila);
    layout->addWidget(reversar_);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, controller_, &sanaa::ReversionSanaaController::tick);
}

ReversarPagoSANAA::~ReversarPagoSANAA() {
    // Covers a window destroyed without a close event; after a normal close this is the second
    // call.
    controller_->cerrando();
}

bool ReversarPagoSANAA::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), false,
                                QStringLiteral("ReversarPagoSANAA"));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    if (!controller_->abrir()) {
        signIn_.end();
        return false;
    }
    // With an interval of 0 the timer stays stopped and ticks must be given by hand.
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    numero_->setFocus();
    return true;
}

void ReversarPagoSANAA::closeEvent(QCloseEvent* event) {
    // On refusal the timer keeps running, so the controller still gets its ticks.
    if (!controller_->puedeCerrar()) {
        event->ignore();
        return;
    }
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

void ReversarPagoSANAA::mostrarVista() {
    const bool libre = !controller_->ocupado();
    reversar_->setEnabled(libre);
    numero_->setEnabled(libre);
    setCursor(libre ? Qt::ArrowCursor : Qt::BusyCursor);
}

} // namespace vexa
