/*
 * Lays out the sale buttons, rate labels and notices of a PIN window and copies the controller's
 * view onto them. A click goes to the controller through the base class, and the controller's
 * change signal comes back to mostrarVista(), so no sale state is kept here. The constructor must
 * make the controller, then the controls, then the links between them; abrir() of the base does
 * the sign-in afterwards.
 */
#include "sales/ui/wnMacrotel.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/TeclaBoton.h"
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

wnMacrotel::wnMacrotel(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno,
                       QWidget* parent)
    : VentanaPines(glo, deployment, std::move(entorno), AperturaVentanaPines{Area, AreaInicioSesion, Titulo, true}, parent) {
    // Made in the body and not in the base's initialiser, because its callbacks capture this
    // window and read the base's members, which must exist first. As a child it is deleted with
    // the window.
    controller_ =
        new pines::MacrotelController(glo_, deployment_, entornoControlador<pines::EntornoMacrotel>(), this);

    construir();
    // Must come after construir(): enlazar() ends with a first mostrarVista(), which uses every
    // button and both rate labels without a null test. Called from this constructor, the virtual
    // call already reaches this class's version.
    enlazar();
}

std::function<QWidget*(QWidget*, const QString&)>
wnMacrotel::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaMacrotel entorno) {
    return fabricaVentana<wnMacrotel>(glo, deployment, std::move(entorno));
}

void wnMacrotel::construir() {
    const auto& botones = pines::botonesInternet();
    // The index ties everything together: i picks the row of the table, the slot in valores_ and
    // the value passed to vender(), so the three must keep the same order.
    auto crear = [this, &botones](int i) {
        valores_[i] = botonVenta(botones[i], i);
        return valores_[i];
    };
    auto* racsa = new QVBoxLayout;
    // BotonKids is the border between the two groups: indexes below it go in the first column,
    // those from it up to NumeroInternet under the Gamex heading. Each button is therefore made
    // exactly once.
    for (int i = 0; i < pines::BotonKids; ++i)
        racsa->addWidget(crear(i));
    auto* gamex = new QVBoxLayout;
    for (int i = pines::BotonKids; i < pines::NumeroInternet; ++i)
        gamex->addWidget(crear(i));

    QPushButton* cerrar = botonCerrarF10();

    auto* logo = etiqueta(QStringLiteral("IMAGE1"), QString(), this);
    logo->setPixmap(QPixmap(QStringLiteral(":/main/racsa.png")));
    auto* internet = encabezado(QStringLiteral("PROMPT_INTERNET"), QStringLiteral("INTERNET"), this);
    auto* tituloGamex =
        encabezado(QStringLiteral("PROMPT_GAMEX"), QStringLiteral("----- GAMEX JUEGOS POR INTERNET -----"), this);
    auto* promptTasa = etiqueta(QStringLiteral("PROMPT_TASA"), QStringLiteral("Tasa Cambio Dolar: : "), this);
    tasaKids_ = etiqueta(QStringLiteral("LOC:GMX_TASA795"), QString(), this);
    tasaPremium_ = etiqueta(QStringLiteral("LOC:GMX_TASA1495"), QString(), this);
    QLabel* instruccion = instruccionVenta();

    crearAtajoAcceso();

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

void wnMacrotel::mostrarVista() {
    const pines::VistaMacrotel& v = controller_->vista();
    for (int i = 0; i < pines::NumeroInternet; ++i) {
        valores_[i]->setVisible(!v.oculto[i]);
        // Hiding is decided button by button, but enabling is one flag for all of them.
        valores_[i]->setEnabled(v.botonesHabilitados);
        // QAbstractButton::setText replaces the button's shortcut with the one in the new text, so
        // a plain setText here could lose a key set with setShortcut.
        ui::ponerTexto(valores_[i], v.caption[i]);
    }
    tasaKids_->setText(pines::textoTasaGamex(v.tasaKids));
    tasaPremium_->setText(pines::textoTasaGamex(v.tasaPremium));
    setCursor(controller_->ventaPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
