/*
 * Sells ICE card PINs from a table of ten buttons. abrir() asks for the stock, whose reply hides
 * or shows buttons and brings the dollar rates; vender() then prices a card, has it confirmed and
 * hands the request to FamiliaPines. Replies return through ProcesarRespuesta(), where the family
 * handles the sale and passes the stock reply to respuestaExistencia(). One index links a button,
 * its table row, vista_.oculto and vista_.caption. ciaPedida_ must be set before the confirmation
 * and later stands in for a company the reply omits, while cerrada_ stops further work after
 * closing.
 */
#include "sales/pines/VentasZunController.h"

#include "platform/TextForms.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"
#include "sales/telemas/Correlativo.h"

#include <QPointer>

namespace vexa::pines {

// The position of a row is the button's identity, so reordering rows also means changing the
// positions 2, 3 and 4 that respuestaExistencia() uses for the dollar captions. Amounts are in
// hundredths of their own currency: 500 is $5, while 50000 is 500 colones.
const std::array<BotonTarjeta, NumeroTarjetas>& botonesTarjeta() {
    static const std::array<BotonTarjeta, NumeroTarjetas> botones = {{
        {"BTNCOLIBRI500", "F2 = \u00a2 500", 2, "VIA", 50000, "via500", -1},
        {"BTNCOLIBRI1000", "\u00a2 1,000", 0, "COL", 100000, nullptr, -1},
        {"BTNVIAJERA5", "F3 = Viajera $5", 3, "VIA", 500, "via5", 0},
        {"BTNVIAJERA10", "F4 = Viajera $10", 4, "VIA", 1000, "via10", 1},
        {"BTNVIAJERA20", "F5 = Viajera $20", 5, "VIA", 2000, "via20", 2},
        {"BTNVIAJERA1000", "F6 = \u00a2 1,000", 6, "VIA", 100000, "via1000", -1},
        {"BTNVIAJERA2500", "\u00a2 2,500 ", 0, "VIA", 250000, nullptr, -1},
        {"BTNVIAJERA3000", "F7 = \u00a2 3,000", 7, "VIA", 300000, "via3000", -1},
        {"BTNVIAJERA5000", "F8 = \u00a2 5,000", 8, "VIA", 500000, "via5000", -1},
        {"BTNVIAJERA10000", "F9 = \u00a2 10,000", 9, "VIA", 1000000, "via10000", -1},
    }};
    return botones;
}

// The amount alone tells the currency, which works because the dollar rows end at 2000 and the
// colón rows start at 50000. A new card has to stay on its own side of 10000.
bool esTarjetaDolares(qint64 montoCentimos) {
    return montoCentimos < 10000;
}

// Example: the $5 card at a rate of 520.50 is 500 x 52050000 = 26025000000, which divided by 10^7
// is 2602.5 and rounds to 2603 colones.
std::optional<qint64> precioTarjeta(qint64 montoCentimos, qint64 tasa) {
    if (!esTarjetaDolares(montoCentimos))
        return montoCentimos;
    // cents x rate(10^5) = colones x 10^7, rounded half away from zero to a whole colón.
    const std::optional<qint64> entero = xml::checkedRoundedProduct(montoCentimos, tasa, 10000000);
    // Back to hundredths, so 2603 becomes 260300. An overflow in either product ends as
    // std::nullopt, which vender() reports instead of selling.
    return entero ? xml::checkedProduct(*entero, 100) : std::nullopt;
}

// Example: 2603 in 6 positions gives " 2,603", one blank before the five characters.
QString numeroEnAncho(qint64 entero, int ancho) {
    return textforms::groupedNumber(entero).rightJustified(ancho, QLatin1Char(' '));
}

QString textoTasa(qint64 tasa) {
    // Two decimals, rounded half away from zero.
    const bool negativo = tasa < 0;
    // The sign is taken off first so that adding half a unit rounds away from zero on both sides.
    const qint64 m = negativo ? -tasa : tasa;
    // From 5 decimals to 2: 52050000 becomes 52050 hundredths, shown as "520.50" with three blanks
    // before it.
    const qint64 centesimas = (m + 500) / 1000;
    const QString texto = (negativo ? QStringLiteral("-") : QString()) + textforms::groupedNumber(centesimas / 100) +
                          QLatin1Char('.') + QString::number(centesimas % 100).rightJustified(2, QLatin1Char('0'));
    return texto.rightJustified(9, QLatin1Char(' '));
}

VentasZunController::VentasZunController(ProcessState& glo, const DeploymentSettings& deployment,
                                         EntornoVentasZun entorno, QObject* parent)
    : QObject(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    // The context comes first because the link is made from it, and the family is then given both.
    // It receives the address of the controller's own copy of the deployment settings, not of the
    // caller's object.
    contexto_ = new link::ContextoVenta(glo_,
                                        {QStringLiteral("wnVentasZun"), entorno_.mostrar,
                                         entorno_.loginVendedor, entorno_.nombreVendedor, &deployment_},
                                        this);
    // The table captions stand until a stock reply replaces the three dollar ones. They are
    // decoded as UTF-8 because of the colón sign.
    for (int i = 0; i < NumeroTarjetas; ++i)
        vista_.caption[i] = QString::fromUtf8(botonesTarjeta()[i].caption);

    link_ = contexto_->nuevoEnlace(opcionesEnlacePines(entorno_.openTimeoutMs),
                                   [this](const xml::ReplyDocument& r) { ProcesarRespuesta(r); });

    AjustesFamilia a;
    a.ruta = link::Route::ConectarServidorPinesTarjetas();
    a.palabras = palabrasComunes(glo_, true);
    a.saldoBajo = AvisoSaldoBajo::TrasVenta;
    a.textoSaldoBajo = textoSaldoBajo(QStringLiteral("Deposite a su cuenta prepago VEXA"));
    a.tituloSaldoBajo = QStringLiteral("Mensaje de ZOPRIA");
    // The family calls this back with the PIN and the pending record's number; recibo() then picks
    // the receipt by company.
    a.recibo = [this](const xml::ReplyDocument& r, const QString& pin, qint64 pendiente) {
        recibo(r, pin, pendiente);
    };
    // A Viajera's row keeps its colones at the reply's rate as well.
    a.fueraDeRango = [this](const xml::ReplyDocument& r) {
        return campoFueraDeRango(r, LecturaValor::Entero, ciaRecibo(r) == QLatin1String("VIA"));
    };
    a.ticksEspera = telemas::TicksVentaPin;
    familia_ = new FamiliaPines(glo_, deployment_, *link_, *contexto_, std::move(a), this);
    // The family's signals are passed on as the controller's own, so the window connects to one
    // object.
    connect(familia_, &FamiliaPines::cambio, this, &VentasZunController::cambio);
    connect(familia_, &FamiliaPines::cerrar, this, &VentasZunController::cerrar);
}

// Raises the same flag as cerrando(), for a controller destroyed without a close.
VentasZunController::~VentasZunController() {
    cerrada_ = true;
}

// The colón cards can be sold before the stock reply arrives, since vender() does not look at
// procesando. The dollar cards cannot: their rates are still 0.
void VentasZunController::abrir() {
    contexto_->leerConfiguracion();
    vista_.procesando = true; // until the stock reply
    emit cambio();
    // The stock request waits without a time-out: the clerk may sell or close meanwhile.
    link_->send(link::Route::ConectarServidorPinesTarjetas(),
                link::existencia(contexto_->identidad(), QStringLiteral("ICETEL")));
}

// Read when the receipt is made, so a change after the sale was sent still counts.
void VentasZunController::setImprimirEnIngles(bool on) {
    vista_.imprimirEnIngles = on;
}

// Needs ciaPedida_ already set by vender(), because the card type shown comes from it and not from
// a parameter.
bool VentasZunController::ConfirmarVenta(qint64 precio) {
    telemas::Confirmacion c;
    c.recarga = false;
    const QString cia = ciaPedida_.toLower();
    c.TIPOTARJETA = cia == QLatin1String("col")   ? QStringLiteral("COLIBRI")
                    : cia == QLatin1String("via") ? QStringLiteral("VIAJERA")
                                                  : QString();
    // Judged by the price, not by the face value. The $5 card at 520.50 costs 260300 and reads
    // COLONES; at a rate of exactly 1 it costs 500 and reads DOLARES.
    c.MONEDA = precio < 10000 ? QStringLiteral("DOLARES") : QStringLiteral("COLONES");
    c.VALORPIN = precio;
    c.MONTO = precio;
    // Without a confirmation callback the answer is no, and vender() takes its cancel path.
    return entorno_.confirmar ? entorno_.confirmar(c) : false;
}

// Checks come first, then price, confirmation and sending. Nothing is hidden or recorded until the
// clerk has confirmed.
void VentasZunController::vender(int boton) {
    if (boton < 0 || boton >= NumeroTarjetas || cerrada_)
        return;
    // One sale at a time; a hidden button sells nothing (its key included).
    if (vista_.oculto[boton] || familia_->pendiente() || familia_->atendiendo())
        return;
    const BotonTarjeta& b = botonesTarjeta()[boton];
    const qint64 tasa = b.tasa >= 0 ? vista_.tasas[b.tasa] : 0;
    // A rate of 0 means that no stock reply has come yet or that its rate did not fit. Going on
    // would price the card at 0 colones.
    if (esTarjetaDolares(b.monto) && tasa == 0) {
        contexto_->mostrar(
            QStringLiteral("No se ha recibido el tipo de cambio de esta tarjeta. Intente de nuevo."),
            QStringLiteral("Mensaje"));
        return;
    }
    const std::optional<qint64> precio = precioTarjeta(b.monto, tasa);
    if (!precio) {
        contexto_->mostrar(xml::outOfRangeText(QStringLiteral("tasa")), QStringLiteral("Mensaje"));
        return;
    }
    // The global keeps the face value, not the price in colones, and it is this value that goes
    // into the request.
    glo_.MontoVenta = b.monto;
    ciaPedida_ = QString::fromLatin1(b.cia);
    // The confirmation and the family's calls can end with this controller deleted, so the pointer
    // is tested before members are touched again.
    QPointer<VentasZunController> alive(this);
    if (!ConfirmarVenta(*precio)) {
        if (!alive)
            return;
        // A refused confirmation closes the window; it does not return to the buttons.
        familia_->cancelada();
        if (!alive)
            return;
        vista_.procesando = false;
        emit cambio();
        emit cerrar();
        return;
    }
    // The window may also have been closed, without being deleted, while the confirmation was up.
    if (!alive || cerrada_)
        return;
    vista_.procesando = true;
    // Hiding the buttons before the request goes out makes the check at the top refuse a second
    // press.
    vista_.oculto.fill(true);
    emit cambio();
    pendientes::OperacionPendiente op =
        ventaPin(*contexto_, pendientes::clase::TarjetaIce, ciaPedida_, b.monto);
    op.Producto = ciaPedida_ == QLatin1String("COL") ? QStringLiteral("COLIBRI") : QStringLiteral("VIAJERA");
    // The record holds the face value, so a dollar card needs its currency named. For colón cards
    // the field stays empty.
    op.Moneda = esTarjetaDolares(b.monto) ? QStringLiteral("USD") : QString();
    // When nothing goes out the buttons stay hidden: only closing the window is left.
    familia_->enviarVenta(link::vender(contexto_->identidad(), glo_.MontoVenta, ciaPedida_), op);
}

void VentasZunController::tick() {
    if (!cerrada_)
        familia_->tick();
}

bool VentasZunController::puedeCerrar() const {
    return familia_->puedeCerrar();
}

// The flag goes up before the family and the link are shut, so a reply delivered during the
// shutdown is ignored.
void VentasZunController::cerrando() {
    cerrada_ = true;
    familia_->cerrando();
    link_->close();
}

void VentasZunController::ProcesarRespuesta(const xml::ReplyDocument& r) {
    if (cerrada_)
        return;
    QPointer<VentasZunController> alive(this);
    // The family returns the operation's name after handling it, and calls the lambda for
    // operations that belong to this window.
    const QString op = familia_->procesar(r, [&](const QString& propia) {
        if (propia == QLatin1String("existencia"))
            respuestaExistencia(r);
    });
    if (!alive)
        return;
    if (op == QLatin1String("respuesta"))
        vista_.procesando = false;
    emit cambio();
}

void VentasZunController::respuestaExistencia(const xml::ReplyDocument& r) {
    // The wait shown since abrir() ends here, whatever the reply says about the cards.
    vista_.procesando = false;
    for (int i = 0; i < NumeroTarjetas; ++i) {
        const BotonTarjeta& b = botonesTarjeta()[i];
        if (!b.elemento)
            continue; // the reply leaves it alone
        // Just "1" hides and "0" shows. Other text, such as an empty one, leaves the button as it
        // was.
        const QString texto = r.text(QString::fromLatin1(b.elemento)).trimmed();
        if (texto == QLatin1String("1"))
            vista_.oculto[i] = true;
        else if (texto == QLatin1String("0"))
            vista_.oculto[i] = false;
    }
    // Same order as vista_.tasas and as the tasa index of the table rows.
    const char* elementos[3] = {"via5", "via10", "via20"};
    QStringList fuera;
    for (int i = 0; i < 3; ++i) {
        // A rate its field cannot hold is no rate: that card waits for the next stock reply.
        const std::optional<qint64> tasa = tasaExistencia(r, QString::fromLatin1(elementos[i]), DecimalesTasa);
        // Stored as 0, the value that vender() refuses, so an old rate does not survive a reply
        // whose rate cannot be read.
        vista_.tasas[i] = tasa.value_or(0);
        if (!tasa)
            fuera.append(QString::fromLatin1(elementos[i]));
    }
    const int dolares[3] = {2, 3, 4}; // the $5, $10 and $20 buttons
    // The $5 rate decides for the three captions. At exactly 1 there is no second price to show;
    // otherwise $10 at 520.50 reads "F4 = $10 o ¢ 5,205", and a rate of 0 shows a price of 0.
    if (vista_.tasas[0] != TasaUno) {
        const qint64 valores[3] = {5, 10, 20};
        const int anchos[3] = {5, 6, 6};
        const char* textos[3] = {"F3 = $5 o \u00a2", "F4 = $10 o \u00a2", "F5 = $20 o \u00a2"};
        for (int i = 0; i < 3; ++i)
            vista_.caption[dolares[i]] =
                QString::fromUtf8(textos[i]) +
                numeroEnAncho(precioTarjeta(valores[i] * 100, vista_.tasas[i]).value_or(0) / 100, anchos[i]);
    } else {
        vista_.caption[dolares[0]] = QStringLiteral("F3 = $5");
        vista_.caption[dolares[1]] = QStringLiteral("F4 = $10");
        vista_.caption[dolares[2]] = QStringLiteral("F5 = $20");
    }
    // One message names the rates that did not fit, as in "via5, via20", after the captions and
    // rates are already set.
    if (!fuera.isEmpty())
        contexto_->mostrar(xml::outOfRangeText(fuera.join(QStringLiteral(", "))), QStringLiteral("Mensaje"));
}

// Case is ignored for the two known companies, so "Via" becomes "VIA". Another code passes through
// as link::codigo() gives it.
QString VentasZunController::ciaRecibo(const xml::ReplyDocument& r) const {
    const QString cia = link::codigo(r, QStringLiteral("cia"));
    if (cia.toLower() == QLatin1String("via"))
        return QStringLiteral("VIA");
    if (cia.toLower() == QLatin1String("col"))
        return QStringLiteral("COL");
    return cia.isEmpty() ? ciaPedida_ : cia;
}

void VentasZunController::recibo(const xml::ReplyDocument& r, const QString& pinClaro, qint64 pendiente) {
    // Without a receipts object the sale is neither printed nor recorded by this controller.
    if (!entorno_.recibos)
        return;
    DatosTarjeta d;
    d.ImprimirEnIngles = vista_.imprimirEnIngles ? 1 : 0;
    d.Pendiente = pendiente;
    // This one falls back to the requested company, while the choice of receipt below does not.
    // After a VIA sale, a reply without a company is recorded as "VIA" but goes to
    // RegistrarSinRecibo().
    d.CiaPedida = ciaRecibo(r);
    // The receipt is the reply's company's; a reply without one is recorded without receipt.
    const QString cia = link::codigo(r, QStringLiteral("cia")).toLower();
    if (cia == QLatin1String("via"))
        entorno_.recibos->ImprimirReciboViajera(r, pinClaro, d);
    else if (cia == QLatin1String("col"))
        entorno_.recibos->ImprimirReciboColibri(r, pinClaro, d);
    else
        entorno_.recibos->RegistrarSinRecibo(r, pinClaro, d);
}

} // namespace vexa::pines
