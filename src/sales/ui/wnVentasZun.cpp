/*
 * Shows one sale button per card, with the exchange rate, a notice that a sale is in process and a
 * box for printing in English. The buttons are made from the card table in pines and their
 * captions and visibility are refreshed from the controller's view by mostrarVista. The English
 * box works both ways: a click sets the controller's option, and a refresh sets the box from it.
 * As the widgets' signals use the controller, it is created first, then the widgets, and enlazar
 * comes last.
 */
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

// A label that carries its control name as objectName; the parent owns it.
QLabel* etiqueta(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

wnVentasZun::wnVentasZun(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno,
                         QWidget* parent)
    : VentanaPines(glo, deployment, std::move(entorno), AperturaVentanaPines{Area, Area, Titulo, true}, parent) {
    // Must come before construir and enlazar, so that the controls never work with a null
    // controller.
    controller_ = new pines::VentasZunController(glo_, deployment_,
                                                 entornoControlador<pines::EntornoVentasZun>(), this);

    construir();
    enlazar();
}

// This window has no mode, so the general form of fabricaVentana is enough and no lambda is needed
// to pass one on.
std::function<QWidget*(QWidget*, const QString&)>
wnVentasZun::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaVentasZun entorno) {
    return fabricaVentana<wnVentasZun>(glo, deployment, std::move(entorno));
}

void wnVentasZun::construir() {
    auto* grid = new QGridLayout;
    const auto& botones = pines::botonesTarjeta();
    // Cards fill two columns row by row: card 0 goes to row 0, column 0, and card 3 to row 1,
    // column 1. The index i is also given to the button, and mostrarVista uses the same index for
    // its caption and visibility, so the order must stay that of botonesTarjeta.
    for (int i = 0; i < pines::NumeroTarjetas; ++i) {
        valores_[i] = botonVenta(botones[i], i);
        grid->addWidget(valores_[i], i / 2, i % 2);
    }
    QPushButton* cerrar = botonCerrarF10();

    auto* logo = etiqueta(QStringLiteral("IMAGE1"), QString(), this);
    logo->setPixmap(QPixmap(QStringLiteral(":/main/ice_new.png")));
    auto* encabezado = etiqueta(QStringLiteral("PROMPT_VIAJERA"), QStringLiteral("ICE Tarjeta Viajera"), this);
    QFont f = encabezado->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    encabezado->setFont(f);
    auto* promptTasa = etiqueta(QStringLiteral("PROMPT_TASA"), QStringLiteral("Tipo Cambio:"), this);
    // Left empty here; mostrarVista writes the rate.
    tasa_ = etiqueta(QStringLiteral("LOC:VIA5_TASA"), QString(), this);
    procesando_ = etiqueta(QStringLiteral("PROMPT5"), QStringLiteral("PROCESANDO! POR FAVOR ESPERE...."), this);
    procesando_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    QLabel* instruccion = instruccionVenta();
    ingles_ = new QCheckBox(QStringLiteral("IMPRIMIR EN INGLES "), this);
    ingles_->setObjectName(QStringLiteral("LOC:IMPRIMIRENINGLES"));
    // The option lives in the controller; the box only reports each change to it.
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

// Copies the view to the widgets. Nothing is rebuilt, so it can run again at any time after
// construir.
void wnVentasZun::mostrarVista() {
    const pines::VistaVentasZun& v = controller_->vista();
    for (int i = 0; i < pines::NumeroTarjetas; ++i) {
        // The view holds the flag the other way round: true in oculto hides the button.
        valores_[i]->setVisible(!v.oculto[i]);
        ui::ponerTexto(valores_[i], v.caption[i]);
    }
    // Of the view's rates the window shows the first one.
    tasa_->setText(pines::textoTasa(v.tasas[0]));
    procesando_->setVisible(v.procesando);
    // setChecked emits toggled, which calls the controller again. The box is therefore touched
    // only when it differs from the view, and that call then brings back the value the view
    // already holds.
    if (ingles_->isChecked() != v.imprimirEnIngles)
        ingles_->setChecked(v.imprimirEnIngles);
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
