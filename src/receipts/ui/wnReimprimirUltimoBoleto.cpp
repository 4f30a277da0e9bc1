/*
 * Reprints a past sale by its transaction number, or a JPS receipt through a hook supplied by the
 * caller. fabrica() creates the window and abrir() signs the clerk in, loads the configuration and
 * builds Partes, the set of printers, questions and hooks that a reprint works with. When opened
 * with a number, the window reprints that sale by itself; otherwise it proposes the last one
 * stored. The sign-in is held in signIn_ while the window is open and ended by closeEvent().
 */
#include "receipts/ui/wnReimprimirUltimoBoleto.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/reimpresion/ReimprimirVenta.h"
#include "receipts/ui/VoucherReprints.h"
#include "sales/link/Requests.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

namespace {
// Serves both as the window's object name and as the area the clerk signs in to, so changing it
// also changes which access is asked for.
constexpr const char* Area = "wnReimprimirUltimoBoleto";
constexpr const char* Titulo = "Re-Imprimir";

using ui::boton;

// Fits the picture into 96 by 48 without distorting it: one of 192 by 48 becomes 96 by 24.
QLabel* imagen(const QString& recurso, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap(recurso).scaled(96, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

// What a reprint prints with, made once the clerk has signed in.
struct wnReimprimirUltimoBoleto::Partes {
    // Takes each helper from entorno_ when the caller gave one and otherwise makes and owns a
    // default. config_ must already be loaded, as the voucher reprints and the context are built
    // from it.
    Partes(wnReimprimirUltimoBoleto* w, const QString& nombre)
        : scrambler(link::deploymentScrambler(w->deployment_)) {
        clerk::YesNoQuestion* q = w->entorno_.pregunta;
        if (!q) {
            preguntaPropia = std::make_unique<clerk::MessageBoxQuestion>(w);
            q = preguntaPropia.get();
        }
        PrinterDriver* d = w->entorno_.impresora;
        if (!d) {
            driverPropio = std::make_unique<CupsPrinterDriver>();
            d = driverPropio.get();
        }
        printer = std::make_unique<receipts::ReceiptPrinter>(*d, w->deployment_, w->mensajes());
        receipts::ComprobantesReimpresion* c = w->entorno_.comprobantes;
        if (!c) {
            impresoraComprobantes = std::make_unique<receipts::VoucherPrinter>(w->glo_, w->deployment_);
            comprobantesPropios = std::make_unique<receipts::VoucherReprints>(*impresoraComprobantes, w->config_,
                                                                             nombre, w->mensajes());
            c = comprobantesPropios.get();
        }
        // The Registro Unico voucher is a member of the voucher reports: it prints the sale with its stored payment row.
        if (!w->entorno_.ganchos.printRUWindows)
            w->entorno_.ganchos.printRUWindows = [c](const receipts::VentaReimpresa& f) {
                // c is a copied pointer to an object owned by the caller or by
                // comprobantesPropios. In the second case the hook is good only while this Partes
                // exists.
                c->imprimir(QStringLiteral("printRUWindows"), f);
            };
        // So is the Yuplon coupon's: it prints the sale with its stored VentaYuplon row.
        if (!w->entorno_.ganchos.PrintYuplonVoucher)
            w->entorno_.ganchos.PrintYuplonVoucher = [c](const receipts::VentaReimpresa& f) {
                c->imprimir(QStringLiteral("PrintYuplonVoucher"), f);
            };
        // Built last, because it takes the printer, the question, the vouchers and the hooks
        // completed just above.
        contexto = std::make_unique<receipts::ContextoReimpresion>(receipts::ContextoReimpresion{
            w->config_, w->glo_, w->deployment_, scrambler, nombre, *printer, w->mensajes(), *q, *c,
            w->entorno_.ganchos});
    }
    // The order of these members matters. They are destroyed in reverse, so contexto goes before
    // the objects it was built from, the vouchers before their printer, and the receipt printer
    // before its driver. The pointers to defaults stay null where the caller supplied the object.
    Scrambler scrambler;
    std::unique_ptr<clerk::MessageBoxQuestion> preguntaPropia;
    std::unique_ptr<CupsPrinterDriver> driverPropio;
    std::unique_ptr<receipts::ReceiptPrinter> printer;
    std::unique_ptr<receipts::VoucherPrinter> impresoraComprobantes;
    std::unique_ptr<receipts::VoucherReprints> comprobantesPropios;
    std::unique_ptr<receipts::ContextoReimpresion> contexto;
    clerk::MessageBoxSink cajas;
};

// Builds and connects the controls but reads no data and signs nobody in; until abrir() has
// succeeded, the receipt button has nothing to print with.
wnReimprimirUltimoBoleto::wnReimprimirUltimoBoleto(const QString& parametro, ProcessState& glo,
                                                   const DeploymentSettings& deployment,
                                                   EntornoReimpresion entorno, QWidget* parent)
    : QWidget(parent), parametro_(parametro), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));
    setWindowIcon(QIcon(QStringLiteral(":/main/b2b.png")));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PANEL1"));
    auto* fotos = new QHBoxLayout(panel);
    for (const char* r : {":/main/kolbi.png", ":/main/ice_new.png", ":/vouchers/tmlogo.png", ":/main/racsa.png",
                          ":/main/viajera.png"})
        fotos->addWidget(imagen(QString::fromLatin1(r), panel));

    auto* caja = new QGroupBox(QStringLiteral("Reimpresiones de Boletos"), this);
    caja->setObjectName(QStringLiteral("GROUP1"));
    auto* recibos = boton(QStringLiteral("BUTTON1"), QStringLiteral("Re-Imprimir Recibos"), caja);
    auto* cancelar = boton(QStringLiteral("BUTTON2"), QStringLiteral("Cancelar"), caja);
    auto* jps = boton(QStringLiteral("BUTTON3"), QStringLiteral("Reimpresion JPS"), caja);
    numero_ = new QLineEdit(caja);
    numero_->setObjectName(QStringLiteral("LOC:JPSRECIBO"));
    numero_->setMaxLength(20);
    auto* prompt = new QLabel(QStringLiteral("Numero TRX:"), caja);
    prompt->setBuddy(numero_);
    auto* fila = new QHBoxLayout;
    fila->addWidget(prompt);
    fila->addWidget(numero_, 1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(recibos);
    botones->addWidget(jps);
    botones->addWidget(cancelar);
    auto* cajaLayout = new QVBoxLayout(caja);
    cajaLayout->addLayout(fila);
    cajaLayout->addLayout(botones);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(caja);

    // The window opens on the number; Enter there reprints it, as "Re-Imprimir Recibos" does. Tab goes from the
    // number to the buttons in the order they show.
    numero_->setFocus();
    setTabOrder(numero_, recibos);
    setTabOrder(recibos, jps);
    setTabOrder(jps, cancelar);
    connect(numero_, &QLineEdit::returnPressed, recibos, &QPushButton::click);
    connect(recibos, &QPushButton::clicked, this, &wnReimprimirUltimoBoleto::reimprimirRecibos);
    connect(jps, &QPushButton::clicked, this, &wnReimprimirUltimoBoleto::reimpresionJps);
    connect(cancelar, &QPushButton::clicked, this, &QWidget::close);
}

// Defined in this file because Partes is complete only here, and deleting it requires the full
// type.
wnReimprimirUltimoBoleto::~wnReimprimirUltimoBoleto() = default;

// The caller's sink comes first. Without one, partes_ decides which message boxes are used.
clerk::MessageSink& wnReimprimirUltimoBoleto::mensajes() {
    if (entorno_.mensajes)
        return *entorno_.mensajes;
    // partes_ is still null during the first abrir(), even inside the Partes constructor, which
    // itself calls mensajes(). The static sink covers that time and lives until the program ends,
    // so a reference taken then stays valid.
    if (!partes_) {
        static clerk::MessageBoxSink cajas;
        return cajas;
    }
    return partes_->cajas;
}

// glo is held by reference and must outlive the returned function and its windows. The text
// parameter is passed on as the number to reprint.
std::function<QWidget*(QWidget*, const QString&)>
wnReimprimirUltimoBoleto::fabrica(ProcessState& glo, const DeploymentSettings& deployment,
                                  EntornoReimpresion entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString& parametro) -> QWidget* {
        auto* w = new wnReimprimirUltimoBoleto(parametro, glo, deployment, entorno, parent);
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// The steps depend on one another: sign-in first, then the configuration, then Partes, which needs
// both the clerk's name and config_. A false result makes fabrica() delete the window.
bool wnReimprimirUltimoBoleto::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true);
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    storage::TypedTable<storage::Configuracion> configuracion;
    const auto c = configuracion.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!c) {
        mensajes().show(QStringLiteral("Error con archivo de configuracion!"), QStringLiteral("Error"),
                        clerk::Icon::Exclamation);
        // fabrica() deletes a window that failed to open without closing it, so closeEvent() would
        // not run and the sign-in has to be ended here.
        signIn_.end();
        return false;
    }
    config_ = *c;
    const QString nombre = login::ds_CurrentName(glo_.APPNUM);
    setWindowTitle(QString::fromLatin1(Titulo) + QStringLiteral(" Usuario: ") + receipts::clip(nombre));
    partes_ = std::make_unique<Partes>(this, nombre);

    // A parameter whose number is 0 counts as none. The reprint is queued and not called directly
    // because it closes the window, and abrir() and fabrica() must first return it to their
    // caller.
    if (receipts::numberFromText(parametro_) != 0) {
        numero_->setText(parametro_);
        // The reprint runs as soon as the window's events are served, without any input.
        QTimer::singleShot(0, this, &wnReimprimirUltimoBoleto::reimprimirRecibos);
        return true;
    }
    // With no sales stored the field is left empty, and the clerk types the number.
    storage::TypedTable<storage::Ventas> ventas;
    const auto ultima = ventas.last();
    numero_->setText(ultima ? QString::number(ultima->NumeroTransaccion) : QString());
    return true;
}

// Closes the window whatever came of the reprint, which also ends the sign-in. The test on partes_
// makes a click before a successful abrir() harmless, since the context would not exist.
void wnReimprimirUltimoBoleto::reimprimirRecibos() {
    if (!partes_)
        return;
    receipts::ReimprimirVenta(numero_->text(), *partes_->contexto);
    close();
}

// Leaves the window open in each case, so the clerk can correct the number or print another
// receipt. The stored row serves just to prove that the receipt exists; the hook gets the number
// as typed.
void wnReimprimirUltimoBoleto::reimpresionJps() {
    const QString recibo = numero_->text();
    storage::TypedTable<storage::JpsVentas> jps;
    const auto linea = jps.get(QStringLiteral("JPS:XJPSRECIBO"), {receipts::numberFromText(recibo)});
    if (!linea) {
        mensajes().show(QStringLiteral("Numero de recibo JPS no existe"));
        return;
    }
    // Partes supplies no default for this hook, unlike the two voucher hooks, so without one from
    // the caller the clerk is told that it is not available.
    if (entorno_.ganchos.JPS_Voucher)
        entorno_.ganchos.JPS_Voucher(recibo);
    else
        mensajes().show(QString::fromLatin1(receipts::GanchosReimpresion::NoDisponible), QStringLiteral("Mensaje"),
                        clerk::Icon::Exclamation);
}

// Cancel and a finished reprint both pass through here, which makes it the place where the sign-in
// of an opened window ends.
void wnReimprimirUltimoBoleto::closeEvent(QCloseEvent* event) {
    signIn_.end();
    event->accept();
}

} // namespace vexa
