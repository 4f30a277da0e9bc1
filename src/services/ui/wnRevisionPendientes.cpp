/*
 * Takes the clerk through the operations left unconfirmed, one after another, and shows the notice
 * that each one produces. A controller does the checking; the window redraws on its change signal
 * and returns the clerk's acknowledgement. A supervisor may instead mark the current operation as
 * reviewed, after a question and, if needed, a separate sign-in. Receipts are printed from here in
 * the name of the clerk who made the sale. The caller connects to the end signal and then calls
 * iniciar(); the window refuses to close until the controller has finished.
 */
#include "services/ui/wnRevisionPendientes.h"

#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherProgress.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/Requests.h"
#include "sales/telemas/Correlativo.h"
#include "services/ui/ReportesSanaa.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {
// Texts here use a bar as the line break, so "A|B||C" becomes A, B, an empty line and C. The copy
// is needed because replace() changes the string in place.
QString lineas(const QString& texto) {
    QString t = texto;
    return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// The sign-in of "Dar por revisada" says whom it wants.
const QString TituloFirmaSupervisor = QStringLiteral(" | Main - Firma de un supervisor para dar por revisada");

// The signed-in user when a supervisor; else a sign-in now, for the main window's area, that must be one.
std::optional<EntornoRevisionVentana::Revisor> supervisorDelKit(ProcessState& glo, clerk::MessageSink& mensajes) {
    login::LoginKit& kit = login::LoginKit::process();
    // A zero handle means that nobody is signed in, so the kit is asked only about a real one.
    if (glo.APPNUM != 0 && kit.isSupervisor(glo.APPNUM))
        return EntornoRevisionVentana::Revisor{login::ds_CurrentLogin(glo.APPNUM), login::ds_CurrentName(glo.APPNUM)};
    // The new handle stays local and is not stored in the process state, so the clerk's own
    // sign-in remains the current one.
    const qint64 handle = login::ds_LoginText(glo.NombreAplicacion.trimmed() + TituloFirmaSupervisor,
                                              QStringLiteral("Main"));
    if (handle == 0)
        return std::nullopt; // cancelled
    const bool supervisor = kit.isSupervisor(handle);
    // Login and name are looked up by handle, so they are read before the logout below.
    const EntornoRevisionVentana::Revisor r{login::ds_CurrentLogin(handle), login::ds_CurrentName(handle)};
    // Done before the result is examined, so the temporary sign-in is ended for a refused user
    // too.
    login::ds_Logout(handle);
    if (!supervisor) {
        mensajes.show(QStringLiteral("Solo un supervisor puede dar una operacion pendiente por revisada."),
                      QStringLiteral("Acceso restringido"), clerk::Icon::Exclamation);
        return std::nullopt;
    }
    return r;
}
} // namespace

// The receipt side of a confirmed top-up: the terminal's printers and sales table, as the top-up window has
// them.
struct wnRevisionPendientes::Recibos {
    // Inside the initialisers, this->deployment is the member copy, while the plain name is the
    // parameter, which may not outlive the constructor. nombre is copied for the vouchers first
    // and moved into the receipts last; in the opposite order the vouchers would get an empty
    // function.
    Recibos(ProcessState& glo, const DeploymentSettings& deployment, const EntornoRevisionVentana& e,
            QWidget* ventana, std::function<QString()> login, std::function<QString()> nombre)
        : deployment(deployment), pregunta(ventana),
          mensajes(e.mensajes ? *e.mensajes : clerk::defaultSink()),
          printer(e.impresora ? *e.impresora : cups, this->deployment, mensajes),
          impresoraComprobantes(glo, this->deployment),
          comprobantes(impresoraComprobantes, config, nombre, mensajes), // the record's clerk sold it
          scrambler(link::deploymentScrambler(this->deployment)),
          recibos(receipts::PartesRecibo{[this]() -> const storage::Configuracion& { return config; }, glo,
                                         this->deployment, std::move(login), std::move(nombre), scrambler,
                                         ventas, printer, mensajes, e.pregunta ? *e.pregunta : pregunta,
                                         comprobantes}) {
        // The receipts reach the configuration through a function, so they see the values loaded
        // here although they were built earlier.
        telemas::LeerConfiguracion(&config);
    }

    // Members are initialised in this order, whatever the constructor's list says, and later ones
    // are built from earlier ones. recibos uses nearly all the others and must stay last, which
    // also makes it the first to be destroyed.
    DeploymentSettings deployment;
    storage::Configuracion config;
    // The fallback when no question is supplied; the window's own pregunta() uses it too.
    clerk::MessageBoxQuestion pregunta;
    clerk::MessageSink& mensajes;
    CupsPrinterDriver cups;
    receipts::ReceiptPrinter printer;
    receipts::VoucherPrinter impresoraComprobantes;
    receipts::VoucherReports comprobantes;
    receipts::TableVentasStore ventas;
    Scrambler scrambler;
    receipts::RecibosTeleMas recibos;
};

// The environment's gaps are filled first, then the controller is built, then the receipt side,
// and the widgets last. The check does not start here but in iniciar().
wnRevisionPendientes::wnRevisionPendientes(ProcessState& glo, const DeploymentSettings& deployment,
                                           EntornoRevisionVentana entorno, QWidget* parent)
    : QWidget(parent, Qt::Window), glo_(glo), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("wnRevisionPendientes"));
    setWindowTitle(QStringLiteral("Operaciones pendientes"));
    // The environment holds only a plain pointer; salidaPropia_ owns the default output and keeps
    // it alive with the window.
    if (!entorno_.salidaSanaa) {
        salidaPropia_ = std::make_unique<receipts::PrinterVoucherOutput>(this);
        entorno_.salidaSanaa = salidaPropia_.get();
    }
    if (!entorno_.progresoSanaa)
        entorno_.progresoSanaa = [this] { return receipts::VoucherProgress::run(this); };
    // The callback is set on a copy, so the stored environment keeps what the caller gave. Any
    // receipt callback already in it is replaced for the controller.
    pendientes::EntornoRevision revision = entorno_.revision;
    revision.imprimirReciboSanaa = [this] { imprimirReciboSanaa(); };
    controller_ = new pendientes::RevisionPendientes(glo, revision, this);
    // The receipt names the clerk who sold the top-up, as its window would have.
    recibos_ = std::make_unique<Recibos>(
        glo, deployment, entorno_, this, [this] { return controller_->actual().Vendedor; },
        [this] { return controller_->actual().NombreVendedor; });
    controller_->setRecibos(&recibos_->recibos);

    auto* intro =
        new QLabel(QStringLiteral("Estas operaciones quedaron sin confirmar la ultima vez que se uso el "
                                  "terminal. Se revisan antes de abrir la ventana principal."),
                   this);
    intro->setWordWrap(true);
    progreso_ = new QLabel(this);
    progreso_->setObjectName(QStringLiteral("LOC:PROGRESO"));
    QFont negrita = progreso_->font();
    negrita.setBold(true);
    progreso_->setFont(negrita);
    barra_ = new QProgressBar(this);
    barra_->setObjectName(QStringLiteral("PROGRESSBAR"));
    barra_->setTextVisible(false);
    operacion_ = new QLabel(this);
    operacion_->setObjectName(QStringLiteral("LOC:OPERACION"));
    operacion_->setWordWrap(true);
    operacion_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    estado_ = new QLabel(this);
    estado_->setObjectName(QStringLiteral("LOC:ESTADO"));
    tituloAviso_ = new QLabel(this);
    tituloAviso_->setObjectName(QStringLiteral("LOC:TITULOAVISO"));
    tituloAviso_->setFont(negrita);
    aviso_ = new QPlainTextEdit(this);
    aviso_->setObjectName(QStringLiteral("LOC:AVISO"));
    aviso_->setReadOnly(true);
    continuar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    continuar_->setObjectName(QStringLiteral("BTNCONTINUAR"));
    continuar_->setDefault(true);
    connect(continuar_, &QPushButton::clicked, controller_, &pendientes::RevisionPendientes::continuar);
    revisada_ = new QPushButton(QStringLiteral("Dar por revisada"), this);
    revisada_->setObjectName(QStringLiteral("BTNREVISADA"));
    revisada_->setToolTip(QStringLiteral("Un supervisor da por terminada esta operacion despues de leerla: "
                                         "no se consultara mas (queda en la auditoria del terminal)."));
    connect(revisada_, &QPushButton::clicked, this, &wnRevisionPendientes::darPorRevisada);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(progreso_);
    layout->addWidget(barra_);
    layout->addWidget(operacion_);
    layout->addWidget(estado_);
    layout->addWidget(tituloAviso_);
    layout->addWidget(aviso_, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(revisada_);
    botones->addWidget(continuar_);
    layout->addLayout(botones);
    resize(620, 480);

    connect(controller_, &pendientes::RevisionPendientes::cambio, this, &wnRevisionPendientes::mostrarVista);
    // The window only hides and reports; what follows is up to whoever connected. Hiding first
    // means it is off the screen before a listener opens something else.
    connect(controller_, &pendientes::RevisionPendientes::terminado, this, [this] {
        hide();
        emit terminada();
    });
    mostrarVista();
}

// Defined in this source because Recibos is complete only here, and deleting it through the
// unique_ptr needs the full type.
wnRevisionPendientes::~wnRevisionPendientes() = default;

void wnRevisionPendientes::iniciar() {
    controller_->iniciar();
    mostrarVista();
}

std::function<QWidget*(QWidget*, const QString&)>
wnRevisionPendientes::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoRevisionVentana entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        storage::Error error;
        // Only an empty list read without an error means that nothing is pending. If the read
        // failed, the emptiness proves nothing, so the window is opened all the same.
        if (pendientes::todas(&error).isEmpty() && !error) {
            (entorno.mensajes ? *entorno.mensajes : clerk::defaultSink())
                .show(QStringLiteral("No hay operaciones pendientes."), QStringLiteral("Operaciones pendientes"),
                      clerk::Icon::Information);
            // The caller must accept a null result as "nothing to show", not as a failure; the
            // clerk has already had the message.
            return nullptr;
        }
        auto* w = new wnRevisionPendientes(glo, deployment, entorno, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Connected before iniciar(), so an end reached during that call is not lost. Being
        // queued, the close and the deletion it brings wait until iniciar() has returned.
        connect(w, &wnRevisionPendientes::terminada, w, &QWidget::close, Qt::QueuedConnection);
        w->iniciar();
        return w;
    };
}

// The right to mark is checked on entry and again after the question, because the controller may
// have moved on while the dialog was open. Cancelling either the question or the sign-in leaves
// without a message.
void wnRevisionPendientes::darPorRevisada() {
    if (!controller_->puedeDarPorRevisada())
        return;
    clerk::MessageSink& mensajes = entorno_.mensajes ? *entorno_.mensajes : clerk::defaultSink();
    // A copy, so the closing message describes the operation that was confirmed even after the
    // controller has gone on to another.
    const pendientes::OperacionPendiente op = controller_->actual();
    // The question and the sign-in may run event loops of their own, in which this window can be
    // destroyed. The pointer is tested after each before any member is used.
    QPointer<wnRevisionPendientes> vivo(this);
    // Final: the record is not asked about again.
    if (!pregunta().ask(QStringLiteral("Dar por revisada esta operacion pendiente?|") + pendientes::detalles(op) +
                            QStringLiteral("||No se consultara mas: si se hizo o no, debe comprobarse aparte."),
                        QStringLiteral("Dar por revisada"), clerk::Icon::Question) ||
        !vivo || !controller_->puedeDarPorRevisada())
        return;
    // An empty result means cancelled or not a supervisor; in the second case supervisorDelKit has
    // already told the user.
    const std::optional<EntornoRevisionVentana::Revisor> quien =
        entorno_.supervisor ? entorno_.supervisor() : supervisorDelKit(glo_, mensajes);
    if (!vivo || !quien)
        return;
    QString error;
    if (!controller_->darPorRevisada(quien->login, quien->nombre, &error)) {
        // A refusal without a text ends silently.
        if (!error.isEmpty())
            mensajes.show(error, QStringLiteral("Error"), clerk::Icon::Exclamation);
        return;
    }
    // arg() applies to the first sentence alone, before the details are appended, so a "%1" inside
    // the details would be left as it stands.
    mensajes.show(QStringLiteral("La operacion pendiente quedo dada por revisada por %1:|")
                          .arg(quien->login.trimmed()) +
                      pendientes::detalles(op) + QStringLiteral("||Queda anotada en la auditoria del terminal."),
                  QStringLiteral("Operacion dada por revisada"), clerk::Icon::Information);
}

clerk::YesNoQuestion& wnRevisionPendientes::pregunta() {
    return entorno_.pregunta ? *entorno_.pregunta : recibos_->pregunta;
}

// The controller calls this through the callback set in the constructor, which also guarantees an
// output. Only a failure is reported, and the message adds that the payment stands, so that a
// missing receipt is not taken for a missing payment.
void wnRevisionPendientes::imprimirReciboSanaa() {
    const receipts::VoucherResult r = sanaa::PrintReciboSanaa(glo_, *entorno_.salidaSanaa, entorno_.progresoSanaa);
    if (r.status == receipts::VoucherResult::Status::Failed)
        (entorno_.mensajes ? *entorno_.mensajes : clerk::defaultSink())
            .show(r.error + QStringLiteral("|El pago si quedo registrado."), QStringLiteral("Recibo SANAA"),
                  clerk::Icon::Exclamation);
}

void wnRevisionPendientes::mostrarVista() {
    const pendientes::RevisionPendientes& c = *controller_;
    using Estado = pendientes::RevisionPendientes::Estado;
    progreso_->setText(c.textoProgreso());
    // The maximum is at least 1 because a range of 0 to 0 would turn the bar into a moving busy
    // indicator.
    barra_->setRange(0, qMax(1, c.total()));
    // The bar counts operations already finished, not the one in hand: at number 3 of 4 it stands
    // at 2, and at 4 once the check has ended. Before the first operation, number 0 would give -1,
    // so it is held at 0.
    barra_->setValue(c.estado() == Estado::Terminada ? c.total() : qMax(0, c.numero() - 1));
    // With number 0 there is no current operation, so actual() is not asked for and the text is
    // cleared.
    operacion_->setText(c.numero() > 0 ? lineas(pendientes::detalles(c.actual())) : QString());
    estado_->setText(c.textoEstado());
    const bool avisando = c.estado() == Estado::Avisando;
    tituloAviso_->setText(avisando ? c.aviso().titulo : QString());
    aviso_->setPlainText(avisando ? lineas(c.aviso().texto) : QString());
    // Continuing is possible only while a notice is on screen, so the clerk cannot skip ahead
    // during a check.
    continuar_->setEnabled(avisando);
    revisada_->setVisible(c.puedeDarPorRevisada());
    // Comes after the enabling above, since a disabled button cannot take the focus.
    if (avisando)
        continuar_->setFocus();
}

// The refusal also holds before iniciar() has been called, and the factory's own queued close
// passes through the same test.
void wnRevisionPendientes::closeEvent(QCloseEvent* event) {
    // The check runs to its end: the main window opens after it.
    if (controller_->estado() != pendientes::RevisionPendientes::Estado::Terminada) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vexa::ui
