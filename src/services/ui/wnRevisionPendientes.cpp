#include "services/ui/wnRevisionPendientes.h"

#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/Requests.h"
#include "sales/telemas/Correlativo.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {
QString lineas(const QString& texto) {
    QString t = texto;
    return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
}
} // namespace

// The receipt side of a confirmed top-up: the terminal's printers and sales table, as the top-up window has
// them.
struct wnRevisionPendientes::Recibos {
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
        telemas::LeerConfiguracion(&config);
    }

    DeploymentSettings deployment;
    storage::Configuracion config;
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

wnRevisionPendientes::wnRevisionPendientes(ProcessState& glo, const DeploymentSettings& deployment,
                                           EntornoRevisionVentana entorno, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("wnRevisionPendientes"));
    setWindowTitle(QStringLiteral("Operaciones pendientes"));
    controller_ = new pendientes::RevisionPendientes(glo, entorno.revision, this);
    // The receipt names the clerk who sold the top-up, as its window would have.
    recibos_ = std::make_unique<Recibos>(
        glo, deployment, entorno, this, [this] { return controller_->actual().Vendedor; },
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(progreso_);
    layout->addWidget(barra_);
    layout->addWidget(operacion_);
    layout->addWidget(estado_);
    layout->addWidget(tituloAviso_);
    layout->addWidget(aviso_, 1);
    layout->addWidget(continuar_, 0, Qt::AlignRight);
    resize(620, 480);

    connect(controller_, &pendientes::RevisionPendientes::cambio, this, &wnRevisionPendientes::mostrarVista);
    connect(controller_, &pendientes::RevisionPendientes::terminado, this, [this] {
        hide();
        emit terminada();
    });
    mostrarVista();
}

wnRevisionPendientes::~wnRevisionPendientes() = default;

void wnRevisionPendientes::iniciar() {
    controller_->iniciar();
    mostrarVista();
}

void wnRevisionPendientes::mostrarVista() {
    const pendientes::RevisionPendientes& c = *controller_;
    using Estado = pendientes::RevisionPendientes::Estado;
    progreso_->setText(c.textoProgreso());
    barra_->setRange(0, qMax(1, c.total()));
    barra_->setValue(c.estado() == Estado::Terminada ? c.total() : qMax(0, c.numero() - 1));
    operacion_->setText(c.numero() > 0 ? lineas(pendientes::detalles(c.actual())) : QString());
    estado_->setText(c.textoEstado());
    const bool avisando = c.estado() == Estado::Avisando;
    tituloAviso_->setText(avisando ? c.aviso().titulo : QString());
    aviso_->setPlainText(avisando ? lineas(c.aviso().texto) : QString());
    continuar_->setEnabled(avisando);
    if (avisando)
        continuar_->setFocus();
}

void wnRevisionPendientes::closeEvent(QCloseEvent* event) {
    // The check runs to its end: the main window opens after it.
    if (controller_->estado() != pendientes::RevisionPendientes::Estado::Terminada) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vexa::ui
