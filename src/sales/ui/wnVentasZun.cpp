#include "sales/ui/wnVentasZun.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosVentasZun.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/wnTeleMasConfirmacion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnVentasZun";
constexpr const char* Titulo = "Ventas de tarjetas ICE Telefonia";

QLabel* etiqueta(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

// The receipt side of the window: the sale recording and printing, with the window's clerk dialogs.
struct wnVentasZun::Recibos {
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(wnVentasZun* w) : w_(w) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            w_->mostrarMensaje(clerk::Message{title, text, icon});
        }

      private:
        wnVentasZun* w_;
    };

    explicit Recibos(wnVentasZun* w)
        : mensajes(w), scrambler(link::deploymentScrambler(w->deployment_)), pregunta(w) {
        PrinterDriver* driver = w->entorno_.impresora;
        if (!driver) {
            impresoraPropia = std::make_unique<CupsPrinterDriver>();
            driver = impresoraPropia.get();
        }
        printer = std::make_unique<receipts::ReceiptPrinter>(*driver, w->deployment_, mensajes);
        receipts::VoucherSink* comprobantes = w->entorno_.comprobantes;
        if (!comprobantes) {
            impresoraComprobantes = std::make_unique<receipts::VoucherPrinter>(w->glo_, w->deployment_);
            comprobantesPropios = std::make_unique<receipts::VoucherReports>(
                *impresoraComprobantes, w->controller_->configuracion(), login::ds_CurrentName(w->glo_.APPNUM),
                mensajes);
            comprobantes = comprobantesPropios.get();
        }
        puente = std::make_unique<receipts::RecibosVentasZun>(receipts::PartesRecibo{
            [w]() -> const storage::Configuracion& { return w->controller_->configuracion(); }, w->glo_,
            w->deployment_, [w] { return login::ds_CurrentLogin(w->glo_.APPNUM); },
            [w] { return login::ds_CurrentName(w->glo_.APPNUM); }, scrambler, ventas, *printer, mensajes, pregunta,
            *comprobantes});
    }

    Mensajes mensajes;
    Scrambler scrambler;
    clerk::MessageBoxQuestion pregunta; // a PIN prints without asking; the recording needs one all the same
    receipts::TableVentasStore ventas;
    std::unique_ptr<CupsPrinterDriver> impresoraPropia;
    std::unique_ptr<receipts::ReceiptPrinter> printer;
    std::unique_ptr<receipts::VoucherPrinter> impresoraComprobantes;
    std::unique_ptr<receipts::VoucherReports> comprobantesPropios;
    std::unique_ptr<receipts::RecibosVentasZun> puente;
};

wnVentasZun::wnVentasZun(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno,
                         QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));

    pines::EntornoVentasZun e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.confirmar = [this](const telemas::Confirmacion& c) {
        return entorno_.confirmar ? entorno_.confirmar(this, c) : wnTeleMasConfirmacion::confirmar(this, c);
    };
    e.openTimeoutMs = entorno_.openTimeoutMs;
    controller_ = new pines::VentasZunController(glo_, deployment_, e, this);

    construir();
    connect(controller_, &pines::VentasZunController::cambio, this, &wnVentasZun::mostrarVista);
    connect(controller_, &pines::VentasZunController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Temporizador"));
    connect(timer_, &QTimer::timeout, controller_, &pines::VentasZunController::tick);
    mostrarVista();
}

wnVentasZun::~wnVentasZun() {
    controller_->cerrando();
}

std::function<QWidget*(QWidget*, const QString&)>
wnVentasZun::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        auto* w = new wnVentasZun(glo, deployment, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

void wnVentasZun::mostrarMensaje(const link::LinkMessage& m) {
    if (entorno_.mostrar) {
        entorno_.mostrar(m);
        return;
    }
    clerk::MessageBoxSink sink(this);
    sink.show(m.text, m.title, m.icon);
}

void wnVentasZun::construir() {
    auto* grid = new QGridLayout;
    const auto& botones = pines::botonesTarjeta();
    for (int i = 0; i < pines::NumeroTarjetas; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(botones[i].caption), this);
        b->setObjectName(QString::fromLatin1(botones[i].control));
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        if (botones[i].tecla > 0)
            b->setShortcut(QKeySequence(Qt::Key(Qt::Key_F1 + botones[i].tecla - 1)));
        connect(b, &QPushButton::clicked, this, [this, i] { controller_->vender(i); });
        grid->addWidget(b, i / 2, i % 2);
        valores_[i] = b;
    }
    auto* cerrar = new QPushButton(QStringLiteral("F10 = Cerrar esta ventana"), this);
    cerrar->setObjectName(QStringLiteral("CLOSE"));
    cerrar->setAutoDefault(false);
    cerrar->setShortcut(QKeySequence(Qt::Key_F10));
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

    auto* logo = etiqueta(QStringLiteral("IMAGE1"), QString(), this);
    logo->setPixmap(QPixmap(QStringLiteral(":/main/ice_new.png")));
    auto* encabezado = etiqueta(QStringLiteral("PROMPT_VIAJERA"), QStringLiteral("ICE Tarjeta Viajera"), this);
    QFont f = encabezado->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    encabezado->setFont(f);
    auto* promptTasa = etiqueta(QStringLiteral("PROMPT_TASA"), QStringLiteral("Tipo Cambio:"), this);
    tasa_ = etiqueta(QStringLiteral("LOC:VIA5_TASA"), QString(), this);
    procesando_ = etiqueta(QStringLiteral("PROMPT5"), QStringLiteral("PROCESANDO! POR FAVOR ESPERE...."), this);
    procesando_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    auto* instruccion = etiqueta(QStringLiteral("INSTRUCCION"),
                                 QStringLiteral("Haga CLICK en la tarjeta que desea vender, despues de la "
                                                "confirmacion el PIN con las instrucciones sera emitido por la "
                                                "impresora"),
                                 this);
    instruccion->setWordWrap(true);
    ingles_ = new QCheckBox(QStringLiteral("IMPRIMIR EN INGLES "), this);
    ingles_->setObjectName(QStringLiteral("LOC:IMPRIMIRENINGLES"));
    connect(ingles_, &QCheckBox::toggled, this, [this](bool on) { controller_->setImprimirEnIngles(on); });

    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* cabeza = new QHBoxLayout;
    cabeza->addWidget(logo);
    cabeza->addWidget(encabezado, 1);
    cabeza->addWidget(promptTasa);
    cabeza->addWidget(tasa_);
    auto* pie = new QHBoxLayout;
    pie->addWidget(ingles_);
    pie->addStretch();
    pie->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabeza);
    layout->addWidget(procesando_);
    layout->addLayout(grid);
    layout->addWidget(instruccion);
    layout->addLayout(pie);
}

bool wnVentasZun::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true,
                                QString::fromLatin1(Area));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    setWindowTitle(QString::fromLatin1(Titulo) + QStringLiteral(" Vendedor: ") +
                   login::ds_CurrentName(glo_.APPNUM).trimmed());
    recibos_ = std::make_unique<Recibos>(this);
    controller_->setRecibos(recibos_->puente.get());
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    QPointer<wnVentasZun> alive(this);
    controller_->abrir();
    if (alive)
        mostrarVista();
    return alive;
}

void wnVentasZun::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a sale waits for its reply
        return;
    }
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

void wnVentasZun::mostrarVista() {
    const pines::VistaVentasZun& v = controller_->vista();
    for (int i = 0; i < pines::NumeroTarjetas; ++i) {
        valores_[i]->setVisible(!v.oculto[i]);
        valores_[i]->setText(v.caption[i]);
    }
    tasa_->setText(pines::textoTasa(v.tasas[0]));
    procesando_->setVisible(v.procesando);
    if (ingles_->isChecked() != v.imprimirEnIngles)
        ingles_->setChecked(v.imprimirEnIngles);
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
