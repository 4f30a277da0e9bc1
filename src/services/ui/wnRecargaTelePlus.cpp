/*
 * Shows the TelePlus collection, activation and coverage tabs and leaves the decisions to a
 * controller. Each edit is pushed to the controller as it happens, the buttons pass no values, and
 * every change signal redraws tabs, buttons and cursor from the controller's view. A window must
 * be opened with abrir() after construction: it signs in, builds the receipt side and hands it to
 * the controller before starting it. Closing is refused while the controller is busy with a
 * request. A small launcher window creates these windows, one mode per button.
 */
#include "services/ui/wnRecargaTelePlus.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/Teclado.h"
#include "platform/ui/WindowPlacement.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosTelePlus.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/VentanaPines.h"
#include "services/ui/ConfirmacionTelePlus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
// Serves both as the window's objectName and as the area name asked for at sign-in, so changing it
// changes which access right is checked.
constexpr const char* Area = "wnRecargaTelePlus";

using ui::boton;

// The width is a limit in characters, not a size on screen: 12 lets the clerk type at most 12
// characters. The parent owns the field.
QLineEdit* entrada(const QString& name, int width, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(width);
    return e;
}

QLabel* texto(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

// The receipt side of the window: the sale recording and printing, with the window's clerk dialogs.
struct wnRecargaTelePlus::Recibos : LadoRecibos, teleplus::RecibosTelePlus {
    // The configuration and the messages are reached through the window at each call, so the
    // receipts use the controller's present configuration. The raw window pointer is valid because
    // the window itself owns this object.
    explicit Recibos(wnRecargaTelePlus* w)
        : LadoRecibos({w, w->glo_, w->deployment_,
                       [w]() -> const storage::Configuracion& { return w->controller_->configuracion(); },
                       [w](const link::LinkMessage& m) { w->mostrarMensaje(m); }, w->entorno_.impresora,
                       w->entorno_.comprobantes, w->entorno_.pregunta}) {}

    // The sale context is built anew for each receipt from partes(), so nothing carries over from
    // an earlier sale.
    void ImprimirReciboTelePlus(const receipts::ResultadoVenta& v, receipts::TopUpWindow& ventana) override {
        receipts::SaleContext ctx = receipts::contextoVenta(partes());
        // The namespace is needed: without it the name would find this two-argument member first,
        // and the call would not compile.
        receipts::ImprimirReciboTelePlus(v, ctx, ventana);
    }
    void ImprimirReciboActivacionTelePlus(const receipts::ResultadoVenta& v,
                                          receipts::TopUpWindow& ventana) override {
        receipts::SaleContext ctx = receipts::contextoVenta(partes());
        receipts::ImprimirReciboActivacionTelePlus(v, ctx, ventana);
    }
};

// The controller comes before the widgets because the connections and the first mostrarVista() use
// it. The receipt side is left empty here and is built only in abrir(), after the sign-in.
wnRecargaTelePlus::wnRecargaTelePlus(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
                                     EntornoVentanaTelePlus entorno, QWidget* parent)
    : QWidget(parent), modo_(modo), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    teleplus::EntornoTelePlus e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    // The choice is made at each confirmation: the function supplied from outside if there is one,
    // else the modal window over this one.
    e.confirmar = [this](const teleplus::Confirmacion& c) {
        return entorno_.confirmar ? entorno_.confirmar(this, c) : ConfirmacionTelePlus::confirmar(this, c);
    };
    e.hoy = entorno_.hoy;
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.intervaloTickMs = entorno_.intervaloTickMs;
    controller_ = new teleplus::TelePlusController(modo, glo_, deployment_, e, this);
    construir();
    ui::teclado::formulario(this); // Enter on a button presses it; elsewhere it moves on as Tab does
    connect(controller_, &teleplus::TelePlusController::cambio, this, &wnRecargaTelePlus::mostrarVista);
    // Queued, so the close runs from the event loop after the controller code that emitted the
    // signal has returned. A direct call would enter closeEvent, and through it the controller, in
    // the middle of that code.
    connect(controller_, &teleplus::TelePlusController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    // The view is refreshed first, so that a tab the controller has just made visible is already
    // shown when it becomes current and its first field takes the focus.
    connect(controller_, &teleplus::TelePlusController::mostrarTab2, this, [this] {
        mostrarVista();
        sheet_->setCurrentWidget(tab2_);
        actNombre_->setFocus();
    });
    mostrarVista();
}

// This body runs before the members are destroyed, so the controller is told while the receipt
// side it was given still exists. After a normal close this is the second call of cerrando(), so
// that method must tolerate being repeated.
wnRecargaTelePlus::~wnRecargaTelePlus() {
    controller_->cerrando();
}

// Messages of the controller and of the receipt side both come through here, so one supplied sink
// receives them all.
void wnRecargaTelePlus::mostrarMensaje(const link::LinkMessage& m) {
    mostrarEnVentana(this, entorno_.mostrar, m);
}

// Data flows one way through the fields: they write to the controller and are never filled from
// it. textChanged also fires when code sets the text, so the controller's values stay equal to
// what is on screen.
void wnRecargaTelePlus::construir() {
    sheet_ = new QTabWidget(this);
    sheet_->setObjectName(QStringLiteral("SHEET1"));

    // Collection.
    tab1_ = new QWidget(sheet_);
    tab1_->setObjectName(QStringLiteral("TAB1"));
    auto* pagos = new QGroupBox(QStringLiteral("Pagos"), tab1_);
    pagos->setObjectName(QStringLiteral("GROUP1"));
    auto* f1 = new QGridLayout(pagos);
    contrato_ = entrada(QStringLiteral("LOC:CONTRATO"), 12, pagos);
    nombre_ = entrada(QStringLiteral("LOC:NOMBRE"), 40, pagos);
    nombre_->setToolTip(QStringLiteral("Nombre de cliente"));
    valor_ = entrada(QStringLiteral("LOC:VALOR"), 10, pagos);
    // Only digits can be typed: "1500" is accepted, "15.00" and "-5" are not. The empty text is
    // allowed so that the field can be cleared, which means the controller may receive an empty
    // amount. Text set by code is not held back by the validator.
    valor_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), valor_));
    f1->addWidget(texto(QStringLiteral("PROMPT:CONTRATO"), QStringLiteral("Contrato:"), pagos), 0, 0);
    f1->addWidget(contrato_, 0, 1);
    f1->addWidget(texto(QStringLiteral("STRING1"), QStringLiteral("(Opcional)"), pagos), 0, 2);
    f1->addWidget(texto(QStringLiteral("PROMPT:NOMBRE"), QStringLiteral("Nombre:"), pagos), 1, 0);
    f1->addWidget(nombre_, 1, 1);
    f1->addWidget(texto(QStringLiteral("STRING2"), QStringLiteral("(Requerido)"), pagos), 1, 2);
    f1->addWidget(texto(QStringLiteral("PROMPT:VALOR"), QStringLiteral("Valor:"), pagos), 2, 0);
    f1->addWidget(valor_, 2, 1);
    f1->addWidget(texto(QStringLiteral("STRING3"), QStringLiteral("(Requerido)"), pagos), 2, 2);
    cobrar_ = boton(QStringLiteral("BUTTON1"), QStringLiteral("Cobrar"), tab1_);
    auto* l1 = new QVBoxLayout(tab1_);
    l1->addWidget(pagos);
    l1->addWidget(cobrar_, 0, Qt::AlignRight);
    connect(contrato_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setContrato(t); });
    connect(nombre_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setNombre(t); });
    connect(valor_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setValor(t); });
    connect(cobrar_, &QPushButton::clicked, this, [this] { controller_->cobrar(); });
    sheet_->addTab(tab1_, QStringLiteral("Recaudacion "));

    // Activation.
    tab2_ = new QWidget(sheet_);
    tab2_->setObjectName(QStringLiteral("TAB2"));
    auto* activaciones = new QGroupBox(QStringLiteral("Activaciones"), tab2_);
    activaciones->setObjectName(QStringLiteral("GROUP2"));
    auto* f2 = new QGridLayout(activaciones);
    actNombre_ = entrada(QStringLiteral("LOC:ACTNOMBRE"), 50, activaciones);
    actTel1_ = entrada(QStringLiteral("LOC:ACTTEL1"), 20, activaciones);
    actTel2_ = entrada(QStringLiteral("LOC:ACTTEL2"), 20, activaciones);
    verificacion_ = new QCheckBox(
        QStringLiteral("Cliente verifica disponibilidad de señal y cliente esta en el GAM y Guapiles centro"),
        activaciones);
    verificacion_->setObjectName(QStringLiteral("LOC:ACTVERIFICACION"));
    f2->addWidget(texto(QStringLiteral("PROMPT:ACTNOMBRE"), QStringLiteral("Nombre:"), activaciones), 0, 0);
    f2->addWidget(actNombre_, 0, 1);
    f2->addWidget(texto(QStringLiteral("PROMPT:ACTTEL1"), QStringLiteral("Telefono 1:"), activaciones), 1, 0);
    f2->addWidget(actTel1_, 1, 1);
    f2->addWidget(texto(QStringLiteral("PROMPT:ACTTEL2"), QStringLiteral("Telefono 2:"), activaciones), 2, 0);
    f2->addWidget(actTel2_, 2, 1);
    f2->addWidget(verificacion_, 3, 0, 1, 2);
    activar_ = boton(QStringLiteral("BUTTON3"), QStringLiteral("Activar"), tab2_);
    auto* l2 = new QVBoxLayout(tab2_);
    l2->addWidget(activaciones);
    l2->addWidget(activar_, 0, Qt::AlignRight);
    connect(actNombre_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setActNombre(t); });
    connect(actTel1_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setActTel1(t); });
    connect(actTel2_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setActTel2(t); });
    connect(verificacion_, &QCheckBox::toggled, this, [this](bool on) { controller_->setActVerificacion(on); });
    connect(activar_, &QPushButton::clicked, this, [this] { controller_->activar(); });
    sheet_->addTab(tab2_, QStringLiteral("Activacion"));

    // Coverage notice.
    tab3_ = new QWidget(sheet_);
    tab3_->setObjectName(QStringLiteral("TAB3"));
    auto* l3 = new QVBoxLayout(tab3_);
    l3->addWidget(texto(QStringLiteral("STRING4"), QStringLiteral("Tele-plus solo  tiene cobertura en el"), tab3_));
    l3->addWidget(texto(QStringLiteral("STRING5"), QStringLiteral("GAM y en Guapiles Centro para"), tab3_));
    l3->addWidget(texto(QStringLiteral("STRING6"), QStringLiteral("Activaciones"), tab3_));
    // Kept as a local because the view never enables or disables this button; the other two action
    // buttons are members for that reason.
    auto* siguiente = boton(QStringLiteral("BUTTON4"), QStringLiteral("SIGUIENTE "), tab3_);
    l3->addWidget(siguiente, 0, Qt::AlignRight);
    connect(siguiente, &QPushButton::clicked, this, [this] { controller_->siguiente(); });
    sheet_->addTab(tab3_, QStringLiteral("Cobertura"));

    auto* cerrar = boton(QStringLiteral("CLOSE"), QStringLiteral("Cerrar"), this);
    // Takes the same path as the title bar's close, so closeEvent can refuse it as well.
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet_);
    layout->addWidget(cerrar, 0, Qt::AlignRight);
}

// Call it once, before the window is shown. On false no receipt side exists and the controller has
// not been started, so the caller should discard the window.
bool wnRecargaTelePlus::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true);
    if (!s.opened)
        return false;
    // The sign-in is kept for the life of the window and ended in closeEvent.
    signIn_ = std::move(s.signIn);
    recibos_ = std::make_unique<Recibos>(this);
    // Handed over before the controller opens, so a receipt side is in place from its first step.
    controller_->setRecibos(recibos_.get());
    controller_->abrir();
    mostrarVista();
    return true;
}

// An ignored event leaves the sign-in and the controller untouched, so the work goes on. When the
// close is accepted, the controller is told first and the sign-in ended after it.
void wnRecargaTelePlus::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a collection or an activation waits for its reply
        return;
    }
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

// Leaves the text fields alone, so a change signal that arrives while the clerk is typing cannot
// disturb the text or the caret.
void wnRecargaTelePlus::mostrarVista() {
    const teleplus::Vista& v = controller_->vista();
    setWindowTitle(v.titulo);
    // Hiding keeps the page inside the tab widget, so indexOf() still finds it and it can be shown
    // again later. A removed page would give -1.
    sheet_->setTabVisible(sheet_->indexOf(tab1_), v.tab1);
    sheet_->setTabVisible(sheet_->indexOf(tab2_), v.tab2);
    sheet_->setTabVisible(sheet_->indexOf(tab3_), v.tab3);
    cobrar_->setEnabled(v.cobrarHabilitado);
    activar_->setEnabled(v.activarHabilitado);
    setCursor(v.ocupado ? Qt::BusyCursor : Qt::ArrowCursor);
}

// ---- wnTeleplus ----

wnTeleplus::wnTeleplus(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTelePlus entorno,
                       QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    // This window asks for no sign-in; each window it opens does that for itself in abrir().
    setObjectName(QStringLiteral("wnTeleplus"));
    setWindowTitle(QStringLiteral("Teleplus"));
    auto* pagos = boton(QStringLiteral("BUTTON1"), QStringLiteral("Pagos"), this);
    auto* activacion = boton(QStringLiteral("BUTTON2"), QStringLiteral("Activacion"), this);
    pagos->setMinimumHeight(40);
    activacion->setMinimumHeight(40);
    connect(pagos, &QPushButton::clicked, this, [this] { abrirRecarga(QStringLiteral("0")); });
    connect(activacion, &QPushButton::clicked, this, [this] { abrirRecarga(QStringLiteral("1")); });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pagos);
    layout->addWidget(activacion);
}

wnRecargaTelePlus* wnTeleplus::abrirRecarga(const QString& modo) {
    auto* w = new wnRecargaTelePlus(modo, glo_, deployment_, entorno_, this);
    // With a parent but without this flag the new widget would be drawn inside the launcher
    // instead of as a window of its own.
    w->setWindowFlag(Qt::Window, true);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    // Becomes null if the window is destroyed while abrir() runs, since a close deletes it. An
    // opening that succeeded but left no window is then answered with nullptr.
    QPointer<wnRecargaTelePlus> alive(w);
    if (!w->abrir()) {
        // The window was never shown or closed, so the delete-on-close attribute does not come
        // into play and it is deleted by hand.
        delete w;
        return nullptr;
    }
    if (!alive)
        return nullptr;
    connect(w, &QObject::destroyed, this, [this] { update(); }); // refreshed when the call returns
    placement::placeOnOpening(*w, this);
    w->show();
    return w;
}

std::function<QWidget*(QWidget*, const QString&)>
wnTeleplus::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTelePlus entorno) {
    // The process state is captured by reference and must outlive the factory and its windows. The
    // deployment and the environment are copied, but pointers inside the environment still refer
    // to the caller's objects. The second argument is not used.
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        return new wnTeleplus(glo, deployment, entorno, parent);
    };
}

} // namespace vexa
