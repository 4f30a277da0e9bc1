/*
 * Sells one coupon: checks the buyer's data, asks the clerk to confirm, sends the "venta_yuplon"
 * request and turns an accepted reply into a finished sale for entorno_.registrar. A pending
 * record is written before the request leaves and follows its outcome: a refusal discards it, an
 * accepted sale hands it on with the result, and an unclear reply leaves it in place. enviando_
 * marks the wait between request and reply or failure, and blocks a second purchase meanwhile.
 * cambio is emitted when that wait starts and when it ends.
 */
#include "services/yuplon/CompraYuplon.h"

#include "platform/TextForms.h"
#include "platform/storage/Clock.h"
#include "platform/xml/ReplyDocument.h"
#include "receipts/ReceiptFormat.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"

namespace vexa::yuplon {

namespace {
// The cut comes after the conversion by present(), so ancho limits the converted text. Callers
// that want it clipped do that themselves.
QString texto(const xml::ReplyDocument& d, const char* nombre, int ancho) {
    return receipts::present(d.text(QString::fromLatin1(nombre))).left(ancho);
}
QString linea(const char* nombre, const QString& valor) {
    return QStringLiteral("  ") + link::element(QString::fromLatin1(nombre), valor) + QStringLiteral("\r\n");
}
} // namespace

// The amount is an integer with two decimals, so a price of 1500 colones is 150000. Prices are
// compared and recorded in this form.
qint64 precioCentimos(const QString& precio) {
    return receipts::decimalFromText(receipts::clip(precio).trimmed(), 2);
}

// Whole colones, right-aligned in nine places: 1500 gives five spaces and "1500". A longer number
// is not cut, it just exceeds the width.
QString precioNueve(const QString& precio) {
    return QString::number(textforms::wholeUnits(precioCentimos(precio))).rightJustified(9, QLatin1Char(' '));
}

// Uses the same nine-place figure that the request sends as "valor", so the clerk confirms the
// amount that goes out.
QString preguntaCompra(const OfertaYuplon& oferta) {
    return QStringLiteral("DESEA COMPAR RECIBO ") + receipts::clip(oferta.CODIGO) +
           QStringLiteral(" POR UN MONTO DE ") + precioNueve(oferta.PRECIO) + QStringLiteral(" COLONES");
}

// The buyer's fields are cut to their maximum lengths before clipping: 20 for cedula and celular,
// 50 for nombre, 255 for correo.
QString solicitudVentaYuplon(const Comprador& c, const OfertaYuplon& oferta, const Vendedor& v) {
    using receipts::clip;
    const QString detallista = clip(v.detallista);
    // Retailer and counter together identify the sale: retailer 123 with counter 45 gives
    // "123-45". The same value goes out as both documento and idtrans.
    const QString documento = detallista + QLatin1Char('-') + QString::number(v.correlativo);
    QString s = QStringLiteral("<?xml version=\"1.0\"?>\r\n<raiz>\r\n");
    s += linea("operacion", QStringLiteral("venta_yuplon"));
    s += linea("yup_cedula", clip(c.cedula.left(20)));
    s += linea("yup_nombre", clip(c.nombre.left(50)));
    s += linea("yup_celular", clip(c.celular.left(20)));
    s += linea("yup_correo", clip(c.correo.left(255)));
    s += linea("yup_identifier", clip(oferta.CODIGO));
    s += linea("detallista", detallista);
    s += linea("cia", QStringLiteral("YUPLON"));
    s += linea("valor", precioNueve(oferta.PRECIO));
    s += linea("provincia", QStringLiteral("0"));
    s += linea("canton", QStringLiteral("0"));
    s += linea("distrito", QStringLiteral("0"));
    s += linea("vendedor", clip(v.vendedor));
    s += linea("nombre", clip(v.nombre));
    s += linea("sucursal", detallista);
    s += linea("fecha", v.hoy.toString(QStringLiteral("yyyyMMdd")));
    s += linea("documento", documento);
    s += linea("idtrans", documento);
    s += QStringLiteral("  </raiz>");
    return s;
}

CompraController::CompraController(ProcessState& glo, OfertaYuplon oferta, EntornoCompra entorno, QObject* parent)
    : QObject(parent), glo_(glo), oferta_(std::move(oferta)), entorno_(std::move(entorno)) {
    // The context comes first because the link is created through it. Replies reach
    // ProcesarRespuestaYuplon() through the callback, failures reach fallo() through the signal.
    contexto_ =
        new link::ContextoVenta(glo_,
                                {QStringLiteral("compraYuplon"), entorno_.mostrar, entorno_.vendedor,
                                 entorno_.nombreVendedor, nullptr, QString::fromLatin1(link::TituloMensajes)},
                                this);
    link::LinkOptions o;
    o.replyBufferBytes = RespuestaYuplonBytes;
    // The request holds the buyer's texts escaped: room for the widest of them.
    o.requestBufferBytes = 4000;
    o.openTimeoutMs = entorno_.openTimeoutMs;
    o.timeoutTicks = TicksVentaYuplon;
    o.tickIntervalMs = entorno_.tickIntervalMs;
    link_ = contexto_->nuevoEnlace(o, [this](const xml::ReplyDocument& d) { ProcesarRespuestaYuplon(d); });
    connect(link_, &link::ServerLink::failed, this, &CompraController::fallo);
}

// The checks run from cheapest to final: wait in progress, empty fields, price, the clerk's
// answer. Up to that point nothing is recorded or sent, so each early return leaves no trace of a
// purchase.
void CompraController::SolicitarVentaYuplon(const Comprador& comprador) {
    if (enviando_)
        return;
    using receipts::clip;
    // The table's order decides which message appears: only the first empty field is reported. The
    // entries refer to the caller's comprador and are used only within this call.
    const struct {
        const QString& valor;
        const char* mensaje;
    } campos[] = {{comprador.cedula, TextoSinCedula},
                  {comprador.nombre, TextoSinNombre},
                  {comprador.celular, TextoSinCelular},
                  {comprador.correo, TextoSinCorreo}};
    for (const auto& c : campos)
        if (clip(c.valor).isEmpty()) {
            contexto_->mostrar({QString(), QString::fromLatin1(c.mensaje), clerk::Icon::None});
            return;
        }
    // Nothing is sold for an offer without a price.
    if (precioCentimos(oferta_.PRECIO) <= 0) {
        contexto_->mostrar(
            {QStringLiteral("Validacion"), QString::fromLatin1(TextoSinPrecio), clerk::Icon::Exclamation});
        return;
    }
    // A missing question callback counts as "no", so no coupon is sold without a confirmation.
    // Declining also asks the window to close, unlike the failed checks above, which leave it open
    // for correction.
    if (!entorno_.preguntar || !entorno_.preguntar(preguntaCompra(oferta_), QStringLiteral("Pago Yuplon"))) {
        emit cerrar();
        return;
    }
    // The document counter and the purchase's pending record, in one transaction, before the request leaves.
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::Yuplon);
    op.Operacion = QStringLiteral("venta_yuplon");
    op.Cia = QStringLiteral("YUPLON");
    op.Recibo = clip(oferta_.CODIGO);
    op.Producto = clip(oferta_.TITULO);
    op.Identidad = clip(comprador.cedula);
    op.Telefono = clip(comprador.celular);
    // Recorded in centimos, whereas the request carries whole colones: 150000 here for a "valor"
    // of 1500.
    op.Monto = precioCentimos(oferta_.PRECIO);
    QString host = receipts::clip(entorno_.host).trimmed();
    if (host.isEmpty())
        host = receipts::clip(glo_.ServidorPredeterminado).trimmed();
    // First attempt, fail-over and retry all lead to the same host, so the sale is not sent to a
    // different server. The lambdas hold host by value and do not depend on this method's locals.
    link::Route ruta;
    ruta.name = QStringLiteral("ConectarVentaYuplon");
    ruta.fixedPort = entorno_.port;
    ruta.firstHost = [host](const ProcessState&) { return host; };
    ruta.failOver = [host](ProcessState& s) { s.ServidorActual = host; };
    ruta.retryHost = [host](const ProcessState&) { return host; };
    // The builder captures locals by reference, so it may run only during this call. Before
    // handing over the bytes it marks the wait and keeps the buyer, whom the reply will need.
    const auto envio = contexto_->enviarOperacion(
        *link_, ruta, op, link::ContextoVenta::Contador::Avanzar, [&]() -> std::optional<QByteArray> {
            const Vendedor v =
                contexto_->firma((entorno_.ahora ? entorno_.ahora() : QDateTime::currentDateTime()).date());
            comprador_ = comprador;
            enviando_ = true;
            emit cambio();
            return link::wire(solicitudVentaYuplon(comprador, oferta_, v));
        });
    if (envio == link::ContextoVenta::Envio::NoEnviada)
        terminarEspera(); // refused before an open: the link has told the clerk
}

// The flag is cleared before the signal, so whoever listens to cambio already finds the controller
// idle.
void CompraController::terminarEspera() {
    enviando_ = false;
    emit cambio();
}

// A failure that arrives when no reply is awaited is ignored, so one attempt is not reported after
// its reply has been handled. The wait ends before the context deals with the failure, so the
// window is no longer busy by then.
void CompraController::fallo(link::ServerLink::Failure failure, const QString& texto) {
    if (!enviando_)
        return;
    terminarEspera();
    contexto_->falloDelEnlace(failure, texto);
}

// Ends the wait first, whatever the reply says, then separates four cases: another operation's
// reply, no usable result, a refusal and a sale. Only the last two settle the pending record.
void CompraController::ProcesarRespuestaYuplon(const xml::ReplyDocument& doc) {
    terminarEspera();
    using receipts::clip;
    const QString operacion = link::operacion(doc);
    if (operacion != QLatin1String("venta_yuplon")) {
        // Not the sale's reply: whether the coupon was sold is not known; its record stays.
        contexto_->otraOperacion(operacion);
        return;
    }
    const QString codigo = link::codigo(doc, QStringLiteral("errorcode")).left(20);
    const QString descripcion = clip(texto(doc, "errordes", 100));
    const link::Resultado resultado = link::resultado(doc);
    if (resultado == link::Resultado::Desconocida) {
        contexto_->respuestaSinCodigo(); // whether the coupon was sold is not known: its record stays
        return;
    }
    if (resultado == link::Resultado::Rechazada) {
        contexto_->operacion().descartar(); // refused: nothing was sold
        contexto_->mostrar({QString(), codigo + QStringLiteral("  ") + descripcion.trimmed(), clerk::Icon::None});
        return; // the window stays for another try
    }
    // From here the coupon is sold. The amount is taken from the offer the clerk confirmed, while
    // code, transaction and counter come from the reply.
    VentaYuplonHecha h;
    receipts::ResultadoVenta& r = h.venta;
    r.CiaPedida = QStringLiteral("YUPLON");
    r.cia = QStringLiteral("YUPLON");
    r.pin = clip(texto(doc, "code", 20));
    r.ice_transid = texto(doc, "ice_transid", 20);
    r.correlativo = clip(texto(doc, "correlativo", 20));
    r.errorcode = codigo;
    r.errordes = descripcion;
    r.valor = precioCentimos(oferta_.PRECIO);
    // The clock is read once, so date and hour belong to the same instant; two readings around
    // midnight could pair the old day with the new hour.
    const QDateTime ahora = entorno_.ahora ? entorno_.ahora() : QDateTime::currentDateTime();
    r.fecha = storage::clock::dayNumber(ahora.date());
    r.hora = storage::clock::timeNumber(ahora.time());
    r.pendiente = contexto_->operacion().entregar(); // deleted with the sale's rows
    // The buyer as stored when the request was built, not what the form may hold by now.
    h.comprador = comprador_;
    h.oferta = oferta_;
    if (entorno_.registrar)
        entorno_.registrar(h);
}

} // namespace vexa::yuplon
