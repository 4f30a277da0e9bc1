#include "sales/telemas/ReconsultaPendientes.h"

#include "platform/net/NetLog.h"
#include "platform/storage/Storage.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/pines/MontosVenta.h"

#include <QPointer>
#include <QTimer>

namespace vexa::telemas {

namespace {
link::TopUpKind tipoDe(const QString& cia) {
    if (cia == QLatin1String("FMOVIL"))
        return link::TopUpKind::FullMovil;
    if (cia == QLatin1String("TUYO"))
        return link::TopUpKind::Tuyo;
    return link::TopUpKind::Kolbi;
}

// The sale of the server's transaction number has its row already.
bool registrada(const xml::ReplyDocument& r) {
    bool ok = false;
    const qint64 numero =
        link::storedText(r, QStringLiteral("correlativo")).left(20).trimmed().toLongLong(&ok);
    if (!ok || numero <= 0)
        return false;
    storage::TypedTable<storage::Ventas> ventas;
    return ventas.open() && ventas.get(QStringLiteral("VENT:XVENTNUMEROTRANSACCION"), {numero}).has_value();
}
} // namespace

QString textoSinRespuesta(const pendientes::OperacionPendiente& v, const QString& servidor) {
    return QString::fromLatin1(MensajeTimeout) + QLatin1Char('|') + pendientes::detalles(v) +
           (servidor.isEmpty() ? QString() : QStringLiteral("||El servidor respondio: ") + servidor) +
           QStringLiteral("||La recarga queda pendiente: se consultara de nuevo en el proximo inicio.");
}

ReconsultaPendientes::ReconsultaPendientes(ProcessState& glo, EntornoReconsulta entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    link::LinkOptions options;
    options.openTimeoutMs = entorno_.openTimeoutMs;
    options.timeoutTicks = entorno_.timeoutTicks;
    options.tickIntervalMs = entorno_.tickIntervalMs;
    link_ = new link::ServerLink(
        glo_, options, [this](const xml::ReplyDocument& r) { respuesta(r); }, this);
    link_->setMessageSink(
        [](const link::LinkMessage&) {}); // a failure is told by the caller, with the sale's data
    connect(link_, &link::ServerLink::failed, this, [this](link::ServerLink::Failure failure) {
        // The host the sale went to does not answer: on to the operator's own hosts.
        if (failure == link::ServerLink::Failure::ConnectFailed && enDestino_ && enCurso_) {
            enDestino_ = false;
            net::logTalk(QStringLiteral("venta pendiente: el servidor de %1 no responde; se consulta al operador")
                             .arg(actual_.Documento));
            consultarOperador();
            return;
        }
        sinRespuesta();
    });
}

ReconsultaPendientes::~ReconsultaPendientes() = default;

void ReconsultaPendientes::consultar(const pendientes::OperacionPendiente& recarga) {
    actual_ = recarga;
    motivo_.clear();
    enCurso_ = true;
    enDestino_ = false;
    net::logTalk(
        QStringLiteral("venta pendiente: reconsulta de %1 %2").arg(actual_.Operacion, actual_.Documento));
    // First where the sale went, though a configuration reply may have moved the hosts since; when that host
    // does not answer, the operator's own hosts as for a sale.
    const QString host = actual_.Datos.value(pendientes::DatoHost).toString().trimmed();
    const int puerto = actual_.Datos.value(pendientes::DatoPuerto).toInt();
    if (host.isEmpty() || puerto <= 0 || puerto > 65535) {
        consultarOperador();
        return;
    }
    link::Route route = link::Route::ConectarServidorOperador(tipoDe(actual_.Cia));
    route.firstHost = [host](const ProcessState&) { return host; };
    route.firstPort = quint16(puerto);
    route.failOver = nullptr; // no retry here: the operator's hosts come next
    route.silent = true;
    enDestino_ = true;
    // The link answers later: through the dispatcher, or through failed().
    link_->send(route, solicitud());
}

void ReconsultaPendientes::consultarOperador() {
    // The operator's first host, then its alternate, as the top-up window connects; a check at the start
    // leaves ServidorActual where the configuration has it.
    link::Route route = link::Route::ConectarServidorOperador(tipoDe(actual_.Cia));
    route.silent = true;
    route.keepsCurrent = true;
    link_->send(route, solicitud());
}

QByteArray ReconsultaPendientes::solicitud() const {
    link::Identity id;
    id.detallista = actual_.Documento.left(actual_.Documento.lastIndexOf(QLatin1Char('-')));
    return link::reconsulta(id.clipped(), actual_.Correlativo);
}

void ReconsultaPendientes::respuesta(const xml::ReplyDocument& r) {
    if (!enCurso_)
        return;
    enDestino_ = false;
    // The server answers a re-query with the top-up's own reply, or with a "reconsulta" reply of its own:
    // a confirmation, "Transaccion no encontrada" (it holds no such sale), or that it could not look. Only an
    // answer that says what became of this top-up ends its record; any other keeps it and records nothing.
    const QString propia = link::operationOf(tipoDe(actual_.Cia));
    const QString op = link::operacion(r);
    const bool recarga = op == propia;
    if (!recarga && op != QLatin1String("reconsulta")) {
        sinRespuesta(); // another operation's reply (another top-up's, the service is down, ...)
        return;
    }
    const QString documento = link::codigo(r, QStringLiteral("documento"));
    if (!documento.isEmpty() && documento != actual_.Documento) {
        sinRespuesta(); // about another sale
        return;
    }
    const QString codigo = link::codigo(r, QStringLiteral("errorcode"));
    switch (link::resultado(codigo)) {
    case link::Resultado::Confirmada:
        break;
    case link::Resultado::Rechazada:
        motivo_ = link::storedText(r, QStringLiteral("errordes")).trimmed();
        // The server could not look: whether the top-up was made is still unknown. The top-up's own reply
        // refuses it; a reply of the re-query refuses it only when it names it or says the server holds no
        // such sale.
        if (link::sinConsulta(codigo) ||
            (!recarga && documento.isEmpty() && codigo != QLatin1String(link::CodigoNoEncontrada))) {
            sinRespuesta();
            return;
        }
        terminar(Resultado::Rechazada);
        return;
    case link::Resultado::Desconocida:
        sinRespuesta(); // no code: the reply does not say whether the top-up was made
        return;
    }
    // A confirmation without an amount, day or time its row can hold is malformed: it settles nothing.
    const std::optional<qint64> valor = pines::valorRecarga(r);
    if (!link::fueraDeRango(valor, r).isEmpty()) {
        sinRespuesta();
        return;
    }
    if (registrada(r)) {
        // Recorded before the terminal could drop the record: never a second row.
        net::logTalk(QStringLiteral("venta pendiente: %1 ya estaba registrada").arg(actual_.Documento));
        pendientes::borrar(actual_.Id);
        terminar(Resultado::Registrada);
        return;
    }
    if (!entorno_.recibos) {
        terminar(Resultado::NoRegistrada);
        return;
    }
    QPointer<ReconsultaPendientes> alive(this);
    DatosVenta d;
    d.CiaPedida = actual_.Cia;
    d.NombreFavorito = actual_.Datos.value(QStringLiteral("NombreFavorito")).toString();
    d.ImprimirEnIngles = actual_.Datos.value(QStringLiteral("ImprimirEnIngles")).toLongLong();
    d.RecargarDeNuevo = actual_.Datos.value(QStringLiteral("RecargarDeNuevo")).toLongLong();
    d.Pendiente = actual_.Id; // deleted in the transaction of the sale's row
    glo_.MENSAJESERVIDOR.prepend(
        QStringLiteral("Tiempo Aire ") + link::storedText(r, QStringLiteral("telefono")).trimmed() +
        QStringLiteral(" Monto: ") + link::plainAmount(*valor) + QStringLiteral(" Expira: ") +
        QString::number(r.integer(QStringLiteral("dias_exp"))) + QStringLiteral(" dias\r\n"));
    // The row and the print question, as the window has them (the question may be a modal dialog), with the
    // sale's own receipt whichever of the two replies confirmed it.
    entorno_.recibos->ImprimirReciboRecarga(propia, r, d, *this);
    if (!alive)
        return;
    // The row and the end of the record were one transaction: either both happened or neither.
    terminar(registrada(r) ? Resultado::Registrada : Resultado::NoRegistrada);
}

void ReconsultaPendientes::sinRespuesta() {
    if (!enCurso_)
        return;
    enDestino_ = false;
    link_->close();
    terminar(Resultado::SinRespuesta);
}

void ReconsultaPendientes::terminar(Resultado r) {
    enCurso_ = false;
    QTimer::singleShot(0, this, [this, r] { emit terminada(r); });
}

} // namespace vexa::telemas
