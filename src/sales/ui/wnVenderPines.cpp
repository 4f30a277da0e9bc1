#include "sales/ui/wnVenderPines.h"

#include "platform/Scrambler.h"
#include "platform/TextForms.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosVenderPines.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/wnTeleMasConfirmacion.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnVenderPines";
constexpr const char* Titulo = "Venta de Pines";

// The pictures: (object name, picture or, without one, the company's name on its colour).
struct Imagen {
    const char* nombre;
    const char* recurso;
    const char* texto;
    const char* estilo;
};
constexpr std::array<Imagen, pines::NumeroImagenes> imagenes = {{
    {"IMAGE2", ":/main/titi_online.png", "TITI Online", ""},
    {"IMAGE3", nullptr, "Mudis", "background:#e0007a;color:white;font-weight:bold;padding:12px;"},
    {"IMAGE6", ":/main/bolsazun.png", "PINES", ""},
    {"IMAGE1", nullptr, "Consulta Legal", "background:#1d4f91;color:white;font-weight:bold;padding:12px;"},
}};

QTreeWidget* lista(const QString& name, const QStringList& columnas, QWidget* parent) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setColumnCount(columnas.size());
    l->setHeaderLabels(columnas);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSortingEnabled(false);
    return l;
}
} // namespace

// The receipt side of the window: the sale recording and printing, with the window's clerk dialogs.
struct wnVenderPines::Recibos {
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(wnVenderPines* w) : w_(w) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            w_->mostrarMensaje(clerk::Message{title, text, icon});
        }

      private:
        wnVenderPines* w_;
    };

    explicit Recibos(wnVenderPines* w)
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
        puente = std::make_unique<receipts::RecibosVenderPines>(receipts::PartesRecibo{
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
    std::unique_ptr<receipts::RecibosVenderPines> puente;
};

wnVenderPines::wnVenderPines(ProcessState& glo, const DeploymentSettings& deployment, const QString& modo,
                             EntornoVentanaVenderPines entorno, QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));

    pines::EntornoVenderPines e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.preguntar = [this](const QString& texto, const QString& titulo) {
        if (entorno_.preguntar)
            return entorno_.preguntar(this, texto, titulo);
        clerk::MessageBoxQuestion q(this);
        return q.ask(texto, titulo, clerk::Icon::Question);
    };
    e.confirmar = [this](const telemas::Confirmacion& c) {
        return entorno_.confirmar ? entorno_.confirmar(this, c) : wnTeleMasConfirmacion::confirmar(this, c);
    };
    e.openTimeoutMs = entorno_.openTimeoutMs;
    controller_ = new pines::VenderPinesController(glo_, deployment_, modo, e, this);

    construir();
    connect(controller_, &pines::VenderPinesController::cambio, this, &wnVenderPines::mostrarVista);
    connect(controller_, &pines::VenderPinesController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Temporizador"));
    connect(timer_, &QTimer::timeout, controller_, &pines::VenderPinesController::tick);
    mostrarVista();
}

wnVenderPines::~wnVenderPines() {
    controller_->cerrando();
}

std::function<QWidget*(QWidget*, const QString&)>
wnVenderPines::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVenderPines entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString& modo) -> QWidget* {
        auto* w = new wnVenderPines(glo, deployment, modo, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

void wnVenderPines::mostrarMensaje(const link::LinkMessage& m) {
    if (entorno_.mostrar) {
        entorno_.mostrar(m);
        return;
    }
    clerk::MessageBoxSink sink(this);
    sink.show(m.text, m.title, m.icon);
}

void wnVenderPines::construir() {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SHEET1"));
    auto* hoja = new QWidget(tabs);
    hoja->setObjectName(QStringLiteral("TAB1"));
    tabs->addTab(hoja, QStringLiteral("Ventas de productos PINES"));

    promptEmpresas_ = new QLabel(QStringLiteral("Producto:"), hoja);
    promptEmpresas_->setObjectName(QStringLiteral("PROMPT1"));
    empresas_ = lista(QStringLiteral("LIST1"), {QStringLiteral("Nombre")}, hoja);
    auto* promptTipos = new QLabel(QStringLiteral("Tipos de productos"), hoja);
    promptTipos->setObjectName(QStringLiteral("PROMPT2"));
    tipos_ = lista(QStringLiteral("LIST2"), {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Valor")},
                   hoja);
    tipos_->header()->setDefaultAlignment(Qt::AlignLeft);
    tipos_->setColumnWidth(0, 90);
    tipos_->setColumnWidth(1, 220);
    // A row is chosen when the clerk selects it (a click or the arrow keys), not when the list takes focus.
    connect(empresas_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> elegidas = empresas_->selectedItems();
        if (!mostrando_ && !elegidas.isEmpty())
            controller_->elegirEmpresa(empresas_->indexOfTopLevelItem(elegidas.first()));
    });
    connect(tipos_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> elegidas = tipos_->selectedItems();
        if (!mostrando_ && !elegidas.isEmpty())
            controller_->elegirTipo(tipos_->indexOfTopLevelItem(elegidas.first()));
    });

    auto* fotos = new QHBoxLayout;
    for (int i = 0; i < pines::NumeroImagenes; ++i) {
        auto* l = new QLabel(hoja);
        l->setObjectName(QString::fromLatin1(imagenes[i].nombre));
        if (imagenes[i].recurso) {
            l->setPixmap(QPixmap(QString::fromLatin1(imagenes[i].recurso)));
            l->setToolTip(QString::fromLatin1(imagenes[i].texto));
        } else {
            l->setText(QString::fromLatin1(imagenes[i].texto));
            l->setStyleSheet(QString::fromLatin1(imagenes[i].estilo));
        }
        l->setAlignment(Qt::AlignCenter);
        fotos->addWidget(l);
        imagenes_[i] = l;
    }
    fotos->addStretch();

    vender_ = new QPushButton(QStringLiteral("Vender"), this);
    vender_->setObjectName(QStringLiteral("BUTTON1"));
    vender_->setAutoDefault(false);
    connect(vender_, &QPushButton::clicked, controller_, &pines::VenderPinesController::vender);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("CLOSE"));
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* grid = new QGridLayout(hoja);
    grid->addLayout(fotos, 0, 0, 1, 2);
    grid->addWidget(promptEmpresas_, 1, 0);
    grid->addWidget(promptTipos, 1, 1);
    grid->addWidget(empresas_, 2, 0);
    grid->addWidget(tipos_, 2, 1);
    grid->setColumnStretch(1, 2);

    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(vender_);
    pie->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(pie);
    resize(720, 480);
}

bool wnVenderPines::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true,
                                QString::fromLatin1(Area));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    recibos_ = std::make_unique<Recibos>(this);
    controller_->setRecibos(recibos_->puente.get());
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    QPointer<wnVenderPines> alive(this);
    controller_->abrir();
    if (alive)
        mostrarVista();
    return alive;
}

void wnVenderPines::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a sale waits for its reply
        return;
    }
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    event->accept();
}

void wnVenderPines::mostrarVista() {
    const pines::VistaVenderPines& v = controller_->vista();
    mostrando_ = true;
    // The lists are filled again only when their rows changed, so a chosen row stays chosen.
    QStringList filasEmpresas;
    for (const pines::EmpresaPin& e : v.empresas)
        filasEmpresas << e.nombre;
    QStringList actuales;
    for (int i = 0; i < empresas_->topLevelItemCount(); ++i)
        actuales << empresas_->topLevelItem(i)->text(0);
    if (actuales != filasEmpresas) {
        empresas_->clear();
        for (const QString& n : filasEmpresas)
            empresas_->addTopLevelItem(new QTreeWidgetItem(QStringList{n}));
    }
    QList<QStringList> filasTipos;
    for (const pines::TipoPinVenta& t : v.tipos)
        filasTipos << QStringList{t.codigo, t.nombre,
                                  textforms::groupedNumber(t.valor).rightJustified(10, QLatin1Char(' '))};
    QList<QStringList> tiposActuales;
    for (int i = 0; i < tipos_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = tipos_->topLevelItem(i);
        tiposActuales << QStringList{it->text(0), it->text(1), it->text(2)};
    }
    if (tiposActuales != filasTipos) {
        tipos_->clear();
        for (const QStringList& f : filasTipos) {
            auto* it = new QTreeWidgetItem(f);
            it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            tipos_->addTopLevelItem(it);
        }
    }
    if (v.empresa >= 0 && v.empresa < empresas_->topLevelItemCount())
        empresas_->setCurrentItem(empresas_->topLevelItem(v.empresa));
    else
        empresas_->clearSelection();
    if (v.tipo >= 0 && v.tipo < tipos_->topLevelItemCount())
        tipos_->setCurrentItem(tipos_->topLevelItem(v.tipo));
    else
        tipos_->clearSelection();
    mostrando_ = false;

    empresas_->setVisible(v.listaEmpresas);
    promptEmpresas_->setVisible(v.listaEmpresas);
    for (int i = 0; i < pines::NumeroImagenes; ++i)
        imagenes_[i]->setVisible(v.imagenes[i]);
    empresas_->setEnabled(!v.ocupada);
    tipos_->setEnabled(!v.ocupada);
    vender_->setEnabled(v.vender && !v.ocupada);
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
