/*
 * Searches for the receipts a person has pending and pays the one the clerk picks. The search
 * travels on the lottery controller's web link and comes back through the branches registered with
 * it, while the payment uses a server link of its own, made by contexto_. vista_ holds what the
 * window shows and the two flags, buscando and pagando, that say which reply is awaited; cambio is
 * emitted after it changes. Buscar must have filled vista_ before PagarEvento can send anything.
 * The payment's reply ends in ProcesarRespuestaPagoRU, which settles the pending record and hands
 * the result to entorno_.registrar.
 */
#include "services/jps/RegistroUnico.h"

#include "platform/xml/ReplyDocument.h"
#include "receipts/ReceiptFormat.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/link/WebLink.h"
#include "sales/pines/MontosVenta.h"
#include "services/jps/JpsController.h"

namespace vexa::jps {

namespace {
QString texto(const xml::ReplyDocument& d, const char* nombre, int ancho) {
    return receipts::present(d.text(QString::fromLatin1(nombre))).left(ancho);
}
// Reads within one record, so a value the record lacks is not looked up elsewhere in the reply, as
// the overload for the whole document would do.
QString texto(const xml::RecordReader& r, const char* nombre, int ancho) {
    return receipts::present(r.text(QString::fromLatin1(nombre))).left(ancho);
}
// A setting that is missing, is not a number, or lies outside 1 to 65535 gives the default:
// "70000" for PuertoPagoRU results in 11051.
quint16 puerto(const DeploymentSettings& d, const char* clave, quint16 omision) {
    bool ok = false;
    const uint p = d.value(QString::fromLatin1(clave)).trimmed().toUInt(&ok);
    return ok && p > 0 && p <= 65535 ? quint16(p) : omision;
}
// Goes through link::element instead of joining the tags by hand, so the request's values are all
// written in one way.
QString linea(const char* nombre, const QString& valor) {
    return QStringLiteral("  ") + link::element(QString::fromLatin1(nombre), valor) + QStringLiteral("\r\n");
}
} // namespace

AccesoRU AccesoRU::from(const DeploymentSettings& deployment) {
    AccesoRU a;
    a.usuario = deployment.value(QStringLiteral("RUUsuario"));
    a.clave = deployment.value(QStringLiteral("RUClave"));
    a.puertoConsulta = puerto(deployment, "PuertoConsultaRU", 11015);
    a.puertoPago = puerto(deployment, "PuertoPagoRU", 11051);
    return a;
}

QByteArray urlConsultaRU(const QString& host, int tipo, const QString& llave, const AccesoRU& acceso) {
    // The key is clipped before it is encoded, so trailing blanks from the entry field do not
    // become part of the search. The credentials are encoded but not clipped, so they go exactly
    // as configured.
    return "http://" + host.trimmed().toLatin1() + ':' + QByteArray::number(acceso.puertoConsulta) +
           "/wmkIntegraSPURL/ConsultarServicioURL?Servicio=26&TipoLlave=" + QByteArray::number(tipo) +
           "&Llave=" + link::urlValue(receipts::clip(llave)) + "&Clave=" + link::urlValue(acceso.clave) +
           "&Entidad=26&Usuario=" + link::urlValue(acceso.usuario);
}

QString solicitudPagoRU(const ReciboRU& recibo, const PagadorRU& p) {
    const QString detallista = receipts::clip(p.detallista);
    // Retailer "1234" with counter 57 gives "1234-57". The same text goes out as documento and as
    // idtrans, so a new payment needs a new counter value to be told from the last one.
    const QString documento = detallista + QLatin1Char('-') + QString::number(p.correlativo);
    QString s = QStringLiteral("<?xml version=\"1.0\"?>\r\n<raiz>\r\n");
    s += linea("operacion", QStringLiteral("ru_pago"));
    // The amount goes as the text the search returned, clipped but not converted, so no rounding
    // or change of format can slip in between the two services.
    s += linea("valor", receipts::clip(recibo.MONTO));
    s += linea("cia", QStringLiteral("RU"));
    s += linea("detallista", detallista);
    // In this operation the telefono element carries the receipt number.
    s += linea("telefono", receipts::clip(recibo.RECIBO));
    s += linea("provincia", QStringLiteral("0"));
    s += linea("canton", QStringLiteral("0"));
    s += linea("distrito", QStringLiteral("0"));
    s += linea("vendedor", receipts::clip(p.vendedor));
    s += linea("nombre", receipts::clip(p.nombre));
    s += linea("sucursal", detallista);
    s += linea("fecha", p.hoy.toString(QStringLiteral("yyyyMMdd")));
    s += linea("documento", documento);
    s += linea("idtrans", documento);
    s += QStringLiteral("  </raiz>");
    return s;
}

QString estatusRecibosEncontrados(int cuantos) {
    // Zero and any negative count share the "none found" text, and one has its own singular form.
    if (cuantos <= 0)
        return QStringLiteral("Listo: no se encontraron recibos pendientes.");
    if (cuantos == 1)
        return QStringLiteral("Listo: se encontro 1 recibo.");
    return QStringLiteral("Listo: se encontraron %1 recibos.").arg(cuantos);
}

RegistroUnico::RegistroUnico(JpsController& jps, ProcessState& glo, const DeploymentSettings& deployment,
                             EntornoRU entorno, QObject* parent)
    : QObject(parent), jps_(jps), glo_(glo), acceso_(AccesoRU::from(deployment)), entorno_(std::move(entorno)) {
    // The context comes first because the payment link is made from it. It is created with this
    // object as its parent, so Qt deletes it together with this object.
    contexto_ =
        new link::ContextoVenta(glo_,
                                {QStringLiteral("wnJPS"), entorno_.mostrar, entorno_.vendedor,
                                 entorno_.nombreVendedor, nullptr, QString::fromLatin1(link::TituloMensajes)},
                                this);
    link::LinkOptions o;
    o.replyBufferBytes = 100000;
    o.requestBufferBytes = 1000;
    o.openTimeoutMs = entorno_.openTimeoutMs;
    o.timeoutTicks = TicksPagoRU;
    o.tickIntervalMs = entorno_.tickIntervalMs;
    // A reply on this link goes to ProcesarRespuestaPagoRU and a failure to fallo; the search's
    // replies and failures do not pass through here.
    link_ = contexto_->nuevoEnlace(o, [this](const xml::ReplyDocument& d) { ProcesarRespuestaPagoRU(d); });
    connect(link_, &link::ServerLink::failed, this, &RegistroUnico::fallo);
    // The controller picks a branch by the name of the reply: one for an answer, one for a fault.
    // Both handlers capture this, so this object must exist for as long as the controller can
    // deliver a reply.
    jps_.registrarRama(QStringLiteral("ConsultarServicioOutput"),
                       [this](const xml::ReplyDocument& d) { respuestaConsulta(d); });
    jps_.registrarRama(QStringLiteral("ConsultarServicioFault"),
                       [this](const xml::ReplyDocument& d) { faltaConsulta(d); });
    // A search ends without its reply when the link fails (the lottery window tells why), or when a lottery
    // request takes the link from it (told here).
    connect(&jps_.enlace(), &link::WebLink::failed, this, [this] {
        // The web link is shared with the lottery requests, so a failure seen here may belong to
        // one of those; the flag tells whether a search was waiting.
        if (vista_.buscando) {
            vista_.buscando = false;
            emit cambio();
        }
    });
    connect(&jps_, &JpsController::solicitudDescartada, this, [this] {
        if (!vista_.buscando)
            return;
        // The state is cleared and announced before the message goes up, so the window is no
        // longer waiting while the clerk reads it.
        vista_.buscando = false;
        emit cambio();
        contexto_->mostrar({QStringLiteral("Aviso"), QString::fromLatin1(TextoBusquedaDescartada),
                            clerk::Icon::Exclamation});
    });
}

// ---- The search ----

void RegistroUnico::Buscar() {
    if (ocupado() || jps_.cambioPendiente())
        return; // one request at a time; a prize claim's reply is never dropped for a search
    // The previous result goes before the new request leaves. With recibo empty, PagarEvento
    // refuses, so an old receipt cannot be paid while a search is under way or after it fails.
    vista_.recibos.clear();
    vista_.nombre.clear();
    vista_.recibo.clear();
    vista_.nombreServicio.clear();
    vista_.nombreEvento.clear();
    vista_.monto.clear();
    // The flag has to be up before the request is sent: the failure and discard handlers ignore
    // what happens while it is down.
    vista_.buscando = true;
    emit cambio();
    jps_.ocultarSorteos();
    jps_.setEstatus(QStringLiteral("Consultando Recibo... favor esperar."));
    // A false result means that no reply is to be expected, so the flag is taken back here;
    // otherwise the window would go on waiting.
    if (!jps_.ConsultarURLJPS(urlConsultaRU(glo_.ServidorPredeterminado, tipo_, llave_, acceso_))) {
        vista_.buscando = false;
        emit cambio();
    }
}

void RegistroUnico::cancelarBusqueda() {
    if (!vista_.buscando)
        return;
    // Lowered before abort, so that if the link reports the abort as a failure, the handler in the
    // constructor finds no search and stays silent.
    vista_.buscando = false;
    jps_.enlace().abort(); // the clerk dropped it: nothing more is said
    emit cambio();
}

void RegistroUnico::respuestaConsulta(const xml::ReplyDocument& doc) {
    vista_.buscando = false;
    const QString codigo = texto(doc, "ErrorCodigo", 20);
    // "00" is the success code, compared as text after trimming; a missing code or a plain "0"
    // takes the refusal path below.
    if (codigo.trimmed() == QLatin1String("00")) {
        vista_.recibo = texto(doc, "Llave", 20);
        vista_.nombreServicio = texto(doc, "Categoria", 50);
        vista_.nombreEvento = texto(doc, "Evento", 50);
        vista_.monto = texto(doc, "Monto", 20);
        vista_.nombre = texto(doc, "Nombre", 50);
        vista_.id = texto(doc, "Cedula", 50);
        // Each row from its own receipt element: a receipt lacking a value never takes another's.
        for (const xml::RecordReader& r : doc.records(QStringLiteral("Recibo")))
            vista_.recibos.append({texto(r, "Tiquete", 20), texto(r, "Evento", 50), texto(r, "Monto", 20)});
        emit cambio();
        jps_.setEstatus(estatusRecibosEncontrados(int(vista_.recibos.size())));
        jps_.mostrarGrupoSorteos();
        // Emitted last, when the rows are in place and the group is showing, so a listener can
        // select a row at once. It is also emitted with 0 when the search succeeded but found no
        // receipts.
        emit encontrados(int(vista_.recibos.size()));
        return;
    }
    // The list of receipts was emptied in Buscar and has not been filled since. Keeping recibo
    // empty as well is what makes PagarEvento refuse after a rejected search.
    vista_.recibo.clear();
    vista_.nombreServicio.clear();
    vista_.nombreEvento.clear();
    vista_.monto.clear();
    emit cambio();
    jps_.setEstatus(QStringLiteral("Listo"));
    jps_.mostrarGrupoSorteos();
    contexto_->mostrar({QStringLiteral("Validacion"),
                        codigo.trimmed() + QStringLiteral(" - ") + texto(doc, "ErrorDes", 255).trimmed(),
                        clerk::Icon::Brand});
}

// Differs from a refusal in that it leaves the status at "Error" and does not bring the draw group
// back. The receipt fields are still as Buscar left them, empty.
void RegistroUnico::faltaConsulta(const xml::ReplyDocument& doc) {
    vista_.buscando = false;
    emit cambio();
    jps_.setEstatus(QStringLiteral("Error"));
    contexto_->mostrar({QStringLiteral("Validacion consulta"),
                        texto(doc, "ErrorCodigo", 20).trimmed() + QLatin1Char(' ') +
                            texto(doc, "ErrorDes", 255).trimmed(),
                        clerk::Icon::Brand});
}

// ---- The payment ----

void RegistroUnico::PagarEvento(int fila) {
    if (ocupado())
        return;
    // recibo is filled by a successful search and by nothing else here, so this check comes down
    // to whether there is a result to pay from.
    if (receipts::clip(vista_.recibo).isEmpty()) {
        contexto_->mostrar(
            {QStringLiteral("Validacion"), QString::fromLatin1(TextoSinRecibo), clerk::Icon::Exclamation});
        return;
    }
    // fila is an index into vista_.recibos; a window with no row selected can pass -1 and gets the
    // message.
    if (fila < 0 || fila >= vista_.recibos.size()) {
        contexto_->mostrar(
            {QStringLiteral("Validacion"), QString::fromLatin1(TextoSinEvento), clerk::Icon::Exclamation});
        return;
    }
    // A copy, not a reference: the receipt named in the question must be the one that is sent,
    // even if the list changes while the question is open.
    const ReciboRU r = vista_.recibos.at(fila);
    if (receipts::clip(r.RECIBO).isEmpty() || receipts::clip(r.MONTO).isEmpty()) {
        contexto_->mostrar({QStringLiteral("Validacion"), QString::fromLatin1(TextoReciboIncompleto),
                            clerk::Icon::Exclamation});
        return;
    }
    const QString pregunta = QStringLiteral("DESEA PAGAR RECIBO ") + receipts::clip(r.RECIBO) +
                             QStringLiteral(" para evento: ") + receipts::clip(r.EVENTO) +
                             QStringLiteral(" POR UN MONTO DE ") + receipts::clip(r.MONTO) +
                             QStringLiteral(" COLONES");
    // Without a preguntar callback the answer counts as no, so nothing is paid without a
    // confirmation. A refusal emits cerrar; the failed checks above leave the window as it is.
    if (!entorno_.preguntar || !entorno_.preguntar(pregunta, QStringLiteral("Pago Registro Unico"))) {
        emit cerrar();
        return;
    }
    // The document counter and the payment's pending record, in one transaction, before the request leaves.
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::RegistroUnico);
    op.Operacion = QStringLiteral("ru_pago");
    op.Cia = QStringLiteral("RU");
    op.Recibo = receipts::clip(r.RECIBO);
    op.Identidad = receipts::clip(vista_.id);
    op.Producto = receipts::clip(r.EVENTO);
    // The pending record holds the amount as a number with two decimals, while the request sends
    // the original text.
    op.Monto = receipts::decimalFromText(receipts::clip(r.MONTO).trimmed(), 2);
    link::Route ruta;
    ruta.name = QStringLiteral("ConectarPagoRU");
    // The payment has its own port, apart from the search's. The host callbacks all give
    // ServidorPredeterminado, so a retry goes to the same server as the first attempt, and
    // failOver points ServidorActual there too.
    ruta.fixedPort = acceso_.puertoPago;
    ruta.firstHost = [](const ProcessState& s) { return s.ServidorPredeterminado; };
    ruta.failOver = [](ProcessState& s) { s.ServidorActual = s.ServidorPredeterminado; };
    ruta.retryHost = [](const ProcessState& s) { return s.ServidorPredeterminado; };
    // The request is built inside the callback, when enviarOperacion asks for it, and not
    // beforehand. The callback captures r and this function's other locals by reference, so it
    // must not be kept for use after PagarEvento returns.
    const auto envio = contexto_->enviarOperacion(
        *link_, ruta, op, link::ContextoVenta::Contador::Avanzar, [&]() -> std::optional<QByteArray> {
            const PagadorRU p = contexto_->firma(entorno_.hoy ? entorno_.hoy() : QDate::currentDate());
            // The reply arrives later, so the receipt is remembered here for
            // ProcesarRespuestaPagoRU, which has no row number to look it up by.
            pagado_ = r;
            vista_.pagando = true;
            emit cambio();
            return link::wire(solicitudPagoRU(r, p));
        });
    // The callback may or may not have run by this point; lowering the flag is right in both
    // cases.
    if (envio == link::ContextoVenta::Envio::NoEnviada) {
        vista_.pagando = false; // the link has told the clerk; nothing went out
        emit cambio();
    }
}

void RegistroUnico::fallo(link::ServerLink::Failure failure, const QString& texto) {
    // With no payment waiting there is nothing to settle, so the failure is dropped without a
    // message.
    if (!vista_.pagando)
        return;
    vista_.pagando = false;
    emit cambio();
    contexto_->falloDelEnlace(failure, texto);
}

void RegistroUnico::ProcesarRespuestaPagoRU(const xml::ReplyDocument& doc) {
    // Read before the flag is lowered, because otraOperacion needs to know whether a payment was
    // being waited for when the reply came.
    const bool esperaba = vista_.pagando;
    vista_.pagando = false;
    emit cambio();
    const QString operacion = link::operacion(doc);
    if (operacion != QLatin1String("ru_pago")) {
        // Not the payment's reply: whether the receipt was paid is not known, and its record stays.
        contexto_->otraOperacion(operacion, esperaba);
        return;
    }
    // The outcome is settled in order: the operation's name, then the presence of a code, then the
    // range of the values. Each early return comes before descartar and entregar, so an unclear
    // reply leaves the pending record in place.
    const link::Resultado resultado = link::resultado(doc);
    if (resultado == link::Resultado::Desconocida) {
        // No code: whether the receipt was paid is not known. Nothing is recorded; its record stays.
        contexto_->respuestaSinCodigo();
        return;
    }
    // The amount goes to VENT:ValorTarjeta (DECIMAL(7,2)) and RUV:MONTO (DECIMAL(9,2)): the narrower holds it.
    const std::optional<qint64> valor = pines::valorConDecimales(doc);
    // The range is checked for a confirmed payment alone. A refusal may lack an amount, and it
    // goes on with 0 through value_or below.
    if (resultado == link::Resultado::Confirmada) {
        const QString fueraDeRango = link::fueraDeRango(valor, doc);
        if (!fueraDeRango.isEmpty()) {
            // A confirmed payment whose amount, day or time its rows cannot hold: the reply is malformed,
            // nothing is recorded or printed, and the payment's record stays for the next start.
            contexto_->respuestaFueraDeRango(fueraDeRango);
            return;
        }
    }
    PagoRU pago;
    receipts::ResultadoVenta& v = pago.venta;
    v.CiaPedida = QStringLiteral("RU");
    v.cia = QStringLiteral("RU");
    v.correlativo = receipts::clip(texto(doc, "correlativo", 20));
    v.fecha = link::replyDay(doc);
    v.hora = link::replyTime(doc);
    v.ice_transid = receipts::clip(texto(doc, "ice_transid", 20));
    v.telefono = receipts::clip(texto(doc, "telefono", 20));
    v.valor = valor.value_or(0);
    const QString codigo = texto(doc, "errorcode", 20);
    // The refusal box and the print question show the code and its text without the blanks around them
    // (neither is stored nor printed).
    v.errorcode = codigo.trimmed();
    v.errordes = texto(doc, "errordes", 100).trimmed();
    v.estadorecarga = receipts::numberFromText(texto(doc, "estadorecarga", 20));
    v.detallerecarga = receipts::clip(texto(doc, "detallerecarga", 20));
    // A refusal deletes the payment's record; a confirmed payment deletes it with its rows.
    if (resultado == link::Resultado::Rechazada)
        contexto_->operacion().descartar();
    else
        v.pendiente = contexto_->operacion().entregar();
    // The receipt is the copy taken when the request was built, while the name, id and event come
    // from the view of the search.
    pago.recibo = pagado_;
    pago.nombre = vista_.nombre;
    pago.id = vista_.id;
    pago.nombreEvento = vista_.nombreEvento;
    // A refusal reaches registrar too, with pendiente left at its default because its record is
    // already discarded. For a confirmed payment, registrar receives the record in v.pendiente and
    // has to delete it together with saving the rows.
    if (entorno_.registrar)
        entorno_.registrar(pago);
}

} // namespace vexa::jps
