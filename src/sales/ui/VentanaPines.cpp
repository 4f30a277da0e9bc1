/*
 * Gives sales windows their common messages, questions, confirmations and receipt parts. Each free
 * function that talks to the user prefers the callback it is given and otherwise opens a dialog on
 * the window. LadoRecibos does the same with objects: it uses those handed to it, builds and owns
 * those left null, and partes() bundles them for a receipt.
 */
#include "sales/ui/VentanaPines.h"

#include "sales/link/Requests.h"
#include "sales/ui/wnTeleMasConfirmacion.h"

#include <QShortcut>

namespace vexa {

void mostrarEnVentana(QWidget* ventana, const link::MessageSink& mostrar, const link::LinkMessage& m) {
    if (mostrar) {
        mostrar(m);
        return;
    }
    clerk::MessageBoxSink sink(ventana);
    sink.show(m.text, m.title, m.icon);
}

bool preguntarEnVentana(QWidget* ventana, const PreguntaVentana& preguntar, const QString& texto,
                        const QString& titulo) {
    if (preguntar)
        return preguntar(ventana, texto, titulo);
    clerk::MessageBoxQuestion pregunta(ventana);
    return pregunta.ask(texto, titulo, clerk::Icon::Question);
}

bool confirmarEnVentana(QWidget* ventana, const ConfirmacionVentana& confirmar,
                        const telemas::Confirmacion& c) {
    return confirmar ? confirmar(ventana, c) : wnTeleMasConfirmacion::confirmar(ventana, c);
}

void atajoAccesoArea(QWidget* ventana, ProcessState& glo, const char* area) {
    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), ventana);
    // The handler keeps two bare pointers, so `glo` and the text of `area` must outlive the
    // window; a string literal suits `area`. APPNUM is read at each key press.
    ProcessState* g = &glo;
    QObject::connect(acceso, &QShortcut::activated, ventana, [g, area] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(area), g->APPNUM);
    });
}

LadoRecibos::LadoRecibos(Partes p)
    : glo_(p.glo), deployment_(p.deployment), configuracion_(std::move(p.configuracion)),
      mensajes_(std::move(p.mostrar)), scrambler_(link::deploymentScrambler(p.deployment)), pregunta_(p.pregunta) {
    // pregunta_ and comprobantes_ do not own what they point to; objects passed in must outlive
    // this one.
    if (!pregunta_) {
        preguntaPropia_ = std::make_unique<clerk::MessageBoxQuestion>(p.ventana);
        pregunta_ = preguntaPropia_.get();
    }
    PrinterDriver* driver = p.impresora;
    if (!driver) {
        // The member keeps the driver alive after the constructor ends, as `driver` is only a
        // local pointer.
        impresoraPropia_ = std::make_unique<CupsPrinterDriver>();
        driver = impresoraPropia_.get();
    }
    printer_ = std::make_unique<receipts::ReceiptPrinter>(*driver, deployment_, mensajes_);
    comprobantes_ = p.comprobantes;
    if (!comprobantes_) {
        impresoraComprobantes_ = std::make_unique<receipts::VoucherPrinter>(glo_, deployment_);
        // The configuration and the clerk's name are taken once, here, from the member, since
        // p.configuracion has already been moved from.
        comprobantesPropios_ = std::make_unique<receipts::VoucherReports>(
            *impresoraComprobantes_, configuracion_(), login::ds_CurrentName(glo_.APPNUM), mensajes_);
        comprobantes_ = comprobantesPropios_.get();
    }
}

receipts::PartesRecibo LadoRecibos::partes() {
    // Login and name are passed as functions, so each call asks for the current clerk; they are
    // usable only while glo_ exists.
    ProcessState* g = &glo_;
    return receipts::PartesRecibo{configuracion_,
                                  glo_,
                                  deployment_,
                                  [g] { return login::ds_CurrentLogin(g->APPNUM); },
                                  [g] { return login::ds_CurrentName(g->APPNUM); },
                                  scrambler_,
                                  ventas_,
                                  *printer_,
                                  mensajes_,
                                  *pregunta_,
                                  *comprobantes_};
}

} // namespace vexa
