#include "sales/ui/wnVentasZun.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/TeclaBoton.h"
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

wnVentasZun::wnVentasZun(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno,
                         QWidget* parent)
    : VentanaPines(glo, deployment, std::move(entorno), AperturaVentanaPines{Area, Area, Titulo, true}, parent) {
    pines::EntornoVentasZun e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.confirmar = [this](const telemas::Confirmacion& c) {
        return entorno_.confirmar ? entorno_.confirmar(this, c) : wnTeleMasConfirmacion::confirmar(this, c);
    };
    e.openTimeoutMs = entorno_.openTimeoutMs;
    controller_ = new pines::VentasZunController(glo_, deployment_, e, this);

    construir();
    enlazar();
}

std::function<QWidget*(QWidget*, const QString&)>
wnVentasZun::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno) {
    return fabricaVentana<wnVentasZun>([&glo, deployment, entorno](QWidget* parent, const QString&) {
        return new wnVentasZun(glo, deployment, entorno, parent);
    });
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
            ui::fijarTecla(b, QKeySequence(Qt::Key(Qt::Key_F1 + botones[i].tecla - 1)));
        connect(b, &QPushButton::clicked, this, [this, i] { controller_->vender(i); });
        grid->addWidget(b, i / 2, i % 2);
        valores_[i] = b;
    }
    auto* cerrar = new QPushButton(QStringLiteral("F10 = Cerrar esta ventana"), this);
    cerrar->setObjectName(QStringLiteral("CLOSE"));
    cerrar->setAutoDefault(false);
    ui::fijarTecla(cerrar, QKeySequence(Qt::Key_F10));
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

    crearAtajoAcceso();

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

void wnVentasZun::mostrarVista() {
    const pines::VistaVentasZun& v = controller_->vista();
    for (int i = 0; i < pines::NumeroTarjetas; ++i) {
        valores_[i]->setVisible(!v.oculto[i]);
        ui::ponerTexto(valores_[i], v.caption[i]);
    }
    tasa_->setText(pines::textoTasa(v.tasas[0]));
    procesando_->setVisible(v.procesando);
    if (ingles_->isChecked() != v.imprimirEnIngles)
        ingles_->setChecked(v.imprimirEnIngles);
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
