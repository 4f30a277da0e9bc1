#include "sales/ui/wnMacrotel.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosMacrotel.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"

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
constexpr const char* Area = "wnMacrotel";
// The sign-in window names the ICE card window's area, as the terminal always has.
constexpr const char* AreaInicioSesion = "wnVentasZun";
constexpr const char* Titulo = "Ventas de Pines para Internet de RACSA";

QLabel* etiqueta(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* encabezado(const QString& name, const QString& text, QWidget* parent) {
    QLabel* l = etiqueta(name, text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    l->setFont(f);
    return l;
}
} // namespace

// The receipt side of the window: the sale recording and printing, with the window's clerk dialogs.
struct wnMacrotel::Recibos {
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(wnMacrotel* w) : w_(w) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            w_->mostrarMensaje(clerk::Message{title, text, icon});
        }

      private:
        wnMacrotel* w_;
    };

    explicit Recibos(wnMacrotel* w)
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
        puente = std::make_unique<receipts::RecibosMacrotel>(receipts::PartesRecibo{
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
    std::unique_ptr<receipts::RecibosMacrotel> puente;
};

wnMacrotel::wnMacrotel(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno,
                       QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));

    pines::EntornoMacrotel e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.preguntar = [this](const QString& texto, const QString& titulo) {
        if (entorno_.preguntar)
            return entorno_.preguntar(this, texto, titulo);
        clerk::MessageBoxQuestion pregunta(this);
        return pregunta.ask(texto, titulo, clerk::Icon::Question);
    };
    e.openTimeoutMs = entorno_.openTimeoutMs;
    controller_ = new pines::MacrotelController(glo_, deployment_, e, this);

    construir();
    connect(controller_, &pines::MacrotelController::cambio, this, &wnMacrotel::mostrarVista);
    connect(controller_, &pines::MacrotelController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Temporizador"));
    connect(timer_, &QTimer::timeout, controller_, &pines::MacrotelController::tick);
    mostrarVista();
}

wnMacrotel::~wnMacrotel() {
    controller_->cerrando();
}

std::function<QWidget*(QWidget*, const QString&)>
wnMacrotel::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        auto* w = new wnMacrotel(glo, deployment, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

void wnMacrotel::mostrarMensaje(const link::LinkMessage& m) {
    if (entorno_.mostrar) {
        entorno_.mostrar(m);
        return;
    }
    clerk::MessageBoxSink sink(this);
    sink.show(m.text, m.title, m.icon);
}

void wnMacrotel::construir() {
    const auto& botones = pines::botonesInternet();
    auto crear = [this, &botones](int i) {
        auto* b = new QPushButton(QString::fromUtf8(botones[i].caption), this);
        b->setObjectName(QString::fromLatin1(botones[i].control));
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        b->setShortcut(QKeySequence(Qt::Key(Qt::Key_F1 + botones[i].tecla - 1)));
        connect(b, &QPushButton::clicked, this, [this, i] { controller_->vender(i); });
        valores_[i] = b;
        return b;
    };
    auto* racsa = new QVBoxLayout;
    for (int i = 0; i < pines::BotonKids; ++i)
        racsa->addWidget(crear(i));
    auto* gamex = new QVBoxLayout;
    for (int i = pines::BotonKids; i < pines::NumeroInternet; ++i)
        gamex->addWidget(crear(i));

    auto* cerrar = new QPushButton(QStringLiteral("F10 = Cerrar esta ventana"), this);
    cerrar->setObjectName(QStringLiteral("CLOSE"));
    cerrar->setAutoDefault(false);
    cerrar->setShortcut(QKeySequence(Qt::Key_F10));
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

    auto* logo = etiqueta(QStringLiteral("IMAGE1"), QString(), this);
    logo->setPixmap(QPixmap(QStringLiteral(":/main/racsa.png")));
    auto* internet = encabezado(QStringLiteral("PROMPT_INTERNET"), QStringLiteral("INTERNET"), this);
    auto* tituloGamex =
        encabezado(QStringLiteral("PROMPT_GAMEX"), QStringLiteral("----- GAMEX JUEGOS POR INTERNET -----"), this);
    auto* promptTasa = etiqueta(QStringLiteral("PROMPT_TASA"), QStringLiteral("Tasa Cambio Dolar: : "), this);
    tasaKids_ = etiqueta(QStringLiteral("LOC:GMX_TASA795"), QString(), this);
    tasaPremium_ = etiqueta(QStringLiteral("LOC:GMX_TASA1495"), QString(), this);
    auto* instruccion = etiqueta(QStringLiteral("INSTRUCCION"),
                                 QStringLiteral("Haga CLICK en la tarjeta que desea vender, despues de la "
                                                "confirmacion el PIN con las instrucciones sera emitido por la "
                                                "impresora"),
                                 this);
    instruccion->setWordWrap(true);

    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* cabeza = new QHBoxLayout;
    cabeza->addWidget(logo);
    cabeza->addWidget(internet, 1);
    auto* tasas = new QHBoxLayout;
    tasas->addWidget(promptTasa);
    tasas->addWidget(tasaKids_);
    tasas->addWidget(tasaPremium_);
    tasas->addStretch();
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabeza);
    layout->addLayout(racsa);
    layout->addWidget(tituloGamex);
    layout->addLayout(tasas);
    layout->addLayout(gamex);
    layout->addWidget(instruccion);
    layout->addLayout(pie);
}

bool wnMacrotel::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true,
                                QString::fromLatin1(AreaInicioSesion));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    setWindowTitle(QString::fromLatin1(Titulo) + QStringLiteral(" Vendedor: ") +
                   login::ds_CurrentName(glo_.APPNUM).trimmed());
    recibos_ = std::make_unique<Recibos>(this);
    controller_->setRecibos(recibos_->puente.get());
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    QPointer<wnMacrotel> alive(this);
    controller_->abrir();
    if (alive)
        mostrarVista();
    return alive;
}

void wnMacrotel::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a sale waits for its reply
        return;
    }
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

void wnMacrotel::mostrarVista() {
    const pines::VistaMacrotel& v = controller_->vista();
    for (int i = 0; i < pines::NumeroInternet; ++i) {
        valores_[i]->setVisible(!v.oculto[i]);
        valores_[i]->setEnabled(v.botonesHabilitados);
        valores_[i]->setText(v.caption[i]);
    }
    tasaKids_->setText(pines::textoTasaGamex(v.tasaKids));
    tasaPremium_->setText(pines::textoTasaGamex(v.tasaPremium));
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
