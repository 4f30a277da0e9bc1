/*
 * Sells the current Yuplon offer: it collects the buyer's data, passes it to the purchase
 * controller and, when a sale is done, records it and prints its receipts. The constructor wires
 * the controller to the window through callbacks for messages, questions, the seller's login and
 * the recording. A finished sale comes back through registrar into Recibos, which plays the
 * window's part in the shared sale flow and supplies its printer, stores and dialogs. abrir has to
 * run before a sale, since it signs in and reads the configuration that the recording uses.
 */
#include "services/ui/compraYuplon.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/WindowPlacement.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/ReciboYuplon.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/Requests.h"
#include "sales/telemas/Correlativo.h"
#include "sales/ui/VentanaPines.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {
// Reads a port number from the settings. Text that is not a number, 0 and anything above 65535
// give `omision`: "8080" yields 8080, while "70000" yields the default.
quint16 puerto(const DeploymentSettings& d, const char* clave, quint16 omision) {
    bool ok = false;
    const uint p = d.value(QString::fromLatin1(clave)).trimmed().toUInt(&ok);
    return ok && p > 0 && p <= 65535 ? quint16(p) : omision;
}
QLineEdit* entrada(const char* nombre, int largo, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaxLength(largo);
    return e;
}
QLineEdit* mostrarCampo(const char* nombre, const QString& texto, QWidget* parent) {
    auto* e = new QLineEdit(texto, parent);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setReadOnly(true);
    return e;
}
} // namespace

// The sale's recording: the sale flow with the window's dialogs, printer and vouchers.
struct compraYuplon::Recibos : receipts::TopUpWindow {
    // Sends the sale flow's messages through the window's mostrarMensaje, so they take the same
    // route as the controller's own.
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(compraYuplon* w) : w_(w) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            // The order changes here: show receives the text first, while Message is filled with
            // the title first.
            w_->mostrarMensaje(clerk::Message{title, text, icon});
        }

      private:
        compraYuplon* w_;
    };

    explicit Recibos(compraYuplon* w)
        : w(w), mensajes(w), scrambler(link::deploymentScrambler(w->deployment_)) {
        // Each helper comes from the caller's entorno when set there, otherwise from an object
        // owned here. The window's deployment_ and entorno_ must therefore be initialised before a
        // Recibos is built.
        pregunta = w->entorno_.pregunta;
        if (!pregunta) {
            preguntaPropia = std::make_unique<clerk::MessageBoxQuestion>(w);
            pregunta = preguntaPropia.get();
        }
        PrinterDriver* driver = w->entorno_.impresora;
        if (!driver) {
            impresoraPropia = std::make_unique<CupsPrinterDriver>();
            driver = impresoraPropia.get();
        }
        printer = std::make_unique<receipts::ReceiptPrinter>(*driver, w->deployment_, mensajes);
    }

    // These two hooks of the sale flow do nothing here, so the typed buyer data stays in the
    // fields; only close acts on the window.
    void clearForAnother() override {}
    void resetWaiting() override {}
    // Queued, so the window does not close while RegistrarVentaYuplon, which receives this object,
    // is still running.
    void close() override { QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection); }

    void registrar(const yuplon::VentaYuplonHecha& h) {
        // Read for each sale from the process's sign-in, not kept from the opening of the window.
        const QString login = login::ds_CurrentLogin(w->glo_.APPNUM);
        const QString nombre = login::ds_CurrentName(w->glo_.APPNUM);
        receipts::VoucherPrinter* impresora = w->entorno_.comprobantes;
        // Must live to the end of the method, because `reportes` is built on the printer it may
        // own.
        std::unique_ptr<receipts::VoucherPrinter> propia;
        if (!impresora) {
            propia = std::make_unique<receipts::VoucherPrinter>(w->glo_, w->deployment_);
            impresora = propia.get();
        }
        receipts::VoucherReports reportes(*impresora, w->config_, nombre, mensajes);
        const receipts::DatosYuplon datos{h.comprador.cedula, h.comprador.nombre, h.comprador.celular,
                                          h.comprador.correo, h.oferta};
        // PrintYuplonVoucher prints the sale with its VentaYuplon row, also when that row could not be added.
        reportes.yuplon = receipts::ventaYuplonFila(h.venta.withoutMissing(), datos, login);
        receipts::SaleContext ctx{w->config_, w->glo_,  w->deployment_, login,    nombre, scrambler,
                                  ventas,     *printer, mensajes,       *pregunta, reportes};
        // Here `yuplon` is the store member below, not the namespace of the same name; `*this` is
        // passed as the window whose hooks the flow calls.
        receipts::RegistrarVentaYuplon(h.venta, datos, ctx, yuplon, *this);
    }

    compraYuplon* w;
    Mensajes mensajes;
    Scrambler scrambler;
    receipts::TableVentasStore ventas;
    receipts::TableVentaYuplonStore yuplon;
    clerk::YesNoQuestion* pregunta = nullptr;
    std::unique_ptr<clerk::MessageBoxQuestion> preguntaPropia;
    // Declared before `printer`, so that it is destroyed after the printer that was built on it.
    std::unique_ptr<CupsPrinterDriver> impresoraPropia;
    std::unique_ptr<receipts::ReceiptPrinter> printer;
};

compraYuplon::compraYuplon(ProcessState& glo, const DeploymentSettings& deployment, EntornoCompraYuplon entorno,
                           QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QStringLiteral("Compra Yuplon"));
    // Comes before the controller is made, because the preguntar and registrar callbacks reach
    // through recibos_.
    recibos_ = std::make_unique<Recibos>(this);

    yuplon::EntornoCompra e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.preguntar = [this](const QString& texto, const QString& titulo) {
        return recibos_->pregunta->ask(texto, titulo, clerk::Icon::Exclamation);
    };
    e.registrar = [this](const yuplon::VentaYuplonHecha& h) { registrar(h); };
    e.ahora = entorno_.ahora;
    e.vendedor = [this] { return login::ds_CurrentLogin(glo_.APPNUM); };
    e.nombreVendedor = [this] { return login::ds_CurrentName(glo_.APPNUM); };
    // Host and port are read once, so a later change of the settings does not reach an open
    // window.
    e.host = deployment_.value(QStringLiteral("ServidorYuplon"));
    e.port = puerto(deployment_, "PuertoYuplon", yuplon::PuertoYuplonPredeterminado);
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.tickIntervalMs = entorno_.intervaloTickMs;
    controller_ = new yuplon::CompraController(glo_, glo_.QMOActual, e, this);
    connect(controller_, &yuplon::CompraController::cambio, this, &compraYuplon::mostrarVista);
    // Queued, so that closeEvent runs after the controller's emitting method has returned.
    connect(controller_, &yuplon::CompraController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    // Has to follow the controller's creation, because it reads the offer from it.
    construir();
}

compraYuplon::~compraYuplon() {
    // Ends the sign-in also for a window that is destroyed without a close event.
    signIn_.end();
}

void compraYuplon::mostrarMensaje(const link::LinkMessage& m) {
    mostrarEnVentana(this, entorno_.mostrar, m);
}

bool compraYuplon::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true);
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    // Only a refused sign-in keeps the window from opening; a configuration that cannot be read is
    // reported and abrir still returns true.
    if (!telemas::LeerConfiguracion(&config_))
        mostrarMensaje({QStringLiteral("Error"), QStringLiteral("Archivo de configuracion esta vacio!"),
                        clerk::Icon::Exclamation});
    return true;
}

std::function<void(QWidget*)> compraYuplon::abrirModal(ProcessState& glo, const DeploymentSettings& deployment,
                                                       EntornoCompraYuplon entorno) {
    // `glo` is captured by reference and must outlive the returned function. The settings and
    // entorno are copied, but the pointers inside entorno still belong to the caller.
    return [&glo, deployment, entorno](QWidget* parent) {
        QPointer<compraYuplon> w = new compraYuplon(glo, deployment, entorno, parent);
        if (!w->abrir()) {
            // Deleted by hand, because delete-on-close is set only after a successful opening and
            // this window never gets a close event.
            delete w.data();
            return;
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The constructor passes no window flag, so with a parent the widget would be drawn inside
        // it. Changing the flag hides a widget, hence it comes before show.
        w->setWindowFlag(Qt::Window, true);
        w->setWindowModality(Qt::ApplicationModal);
        // Application-modal: the offer list stays below it, untouchable, until it closes.
        placement::placeOnOpening(*w, parent);
        // show returns at once: it is the modality that blocks the other windows, not this call.
        w->show();
    };
}

void compraYuplon::construir() {
    const OfertaYuplon& o = controller_->oferta();
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("IMAGE1"));
    logo->setPixmap(QPixmap(QStringLiteral(":/yuplon.png")));

    cedula_ = entrada("LOC:CEDULA", 20, this);
    nombre_ = entrada("LOC:NOMBRE", 50, this);
    celular_ = entrada("LOC:CELULAR", 20, this);
    correo_ = entrada("LOC:CORREO", 255, this);
    auto* comprador = new QFormLayout;
    comprador->addRow(QStringLiteral("Cedula:"), cedula_);
    comprador->addRow(QStringLiteral("Nombre:"), nombre_);
    comprador->addRow(QStringLiteral("Celular:"), celular_);
    comprador->addRow(QStringLiteral("Correo:"), correo_);

    auto* grupo = new QGroupBox(QStringLiteral("Oferta"), this);
    grupo->setObjectName(QStringLiteral("GROUP1"));
    auto* oferta = new QFormLayout(grupo);
    // The offer's fields are filled once, here, and are read-only; another offer needs a new
    // window.
    oferta->addRow(QStringLiteral("Codigo:"), mostrarCampo("QMO:CODIGO", o.CODIGO, grupo));
    oferta->addRow(QStringLiteral("Nombre:"), mostrarCampo("QMO:TITULO", o.TITULO, grupo));
    oferta->addRow(QStringLiteral("Precio:"), mostrarCampo("QMO:PRECIO", o.PRECIO, grupo));

    auto* aviso = new QLabel(QStringLiteral("VENTAS DE YUPLON NO TIENEN REVERSION"), this);
    aviso->setObjectName(QStringLiteral("STRING1"));
    QFont f = aviso->font();
    f.setBold(true);
    aviso->setFont(f);

    comprar_ = new QPushButton(QStringLiteral("Comprar"), this);
    comprar_->setObjectName(QStringLiteral("BUTTON1"));
    comprar_->setAutoDefault(false);
    cerrar_ = new QPushButton(QStringLiteral("Close"), this);
    cerrar_->setObjectName(QStringLiteral("CLOSE"));
    cerrar_->setAutoDefault(false);
    connect(comprar_, &QPushButton::clicked, this, [this] {
        // The braces fill the buyer by position: cedula, nombre, celular, correo. The texts go in
        // as typed, untrimmed.
        controller_->SolicitarVentaYuplon(
            {cedula_->text(), nombre_->text(), celular_->text(), correo_->text()});
    });
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(comprar_);
    botones->addWidget(cerrar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addLayout(comprador);
    layout->addWidget(grupo);
    layout->addWidget(aviso);
    layout->addLayout(botones);
    resize(560, 420);
}

// Runs on each cambio of the controller. While a sale is being sent, both buttons are off, which
// prevents a second request and matches the refusal in closeEvent.
void compraYuplon::mostrarVista() {
    const bool libre = !controller_->enviando();
    comprar_->setEnabled(libre);
    cerrar_->setEnabled(libre);
    setCursor(libre ? Qt::ArrowCursor : Qt::WaitCursor);
}

void compraYuplon::registrar(const yuplon::VentaYuplonHecha& venta) {
    recibos_->registrar(venta);
}

void compraYuplon::closeEvent(QCloseEvent* event) {
    if (controller_->enviando()) {
        event->ignore(); // a sale waits for its reply
        return;
    }
    // Reached only with no sale under way, so closing the link cannot cut off a reply.
    controller_->enlace().close();
    signIn_.end();
    event->accept();
}

} // namespace vexa::ui
