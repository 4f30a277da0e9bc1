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

QString textoSinRespuesta(const pendientes::OperacionPendiente& v) {
    return QString::fromLatin1(MensajeTimeout) + QLatin1Char('|') + pendientes::detalles(v) +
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
    connect(link_, &link::ServerLink::failed, this, [this] { sinRespuesta(); });
}

ReconsultaPendientes::~ReconsultaPendientes() = default;

void ReconsultaPendientes::consultar(const pendientes::OperacionPendiente& recarga) {
    actual_ = recarga;
    motivo_.clear();
    enCurso_ = true;
    net::logTalk(
        QStringLiteral("venta pendiente: reconsulta de %1 %2").arg(actual_.Operacion, actual_.Documento));
    link::Identity id;
    id.detallista = actual_.Documento.left(actual_.Documento.lastIndexOf(QLatin1Char('-')));
    link::Route route = link::Route::ConectarServidorOperador(tipoDe(actual_.Cia));
    route.silent = true;
    // First where the sale went, though a configuration reply may have moved the hosts since; then the
    // operator's fail-over as for a sale.
    const QString host = actual_.Datos.value(pendientes::DatoHost).toString().trimmed();
    const int puerto = actual_.Datos.value(pendientes::DatoPuerto).toInt();
    if (!host.isEmpty() && puerto > 0 && puerto <= 65535) {
        route.firstHost = [host](const ProcessState&) { return host; };
        route.firstPort = quint16(puerto);
    }
    // The link answers later: through the dispatcher, or through failed() (then sinRespuesta()).
    link_->send(route, link::reconsulta(id.clipped(), actual_.Correlativo));
}

void ReconsultaPendientes::respuesta(const xml::ReplyDocument& r) {
    if (!enCurso_)
        return;
    // The server answers a re-query with the top-up's own reply, or, when it has no such sale, with a
    // "reconsulta" reply that refuses it ("Transaccion no encontrada").
    QString op = link::operacion(r);
    const bool recarga = op == QLatin1String("ta_ice_rec") || op == QLatin1String("ta_fmovil_rec") ||
                         op == QLatin1String("ta_tuyo_rec");
    if (!recarga && op != QLatin1String("reconsulta")) {
        sinRespuesta(); // not an answer about this sale (the service is down, another operation)
        return;
    }
    switch (link::resultado(r)) {
    case link::Resultado::Confirmada:
        break;
    case link::Resultado::Rechazada:
        motivo_ = link::storedText(r, QStringLiteral("errordes")).trimmed();
        terminar(Resultado::Rechazada);
        return;
    case link::Resultado::Desconocida:
        sinRespuesta(); // no code: the reply does not say whether the top-up was made
        return;
    }
    if (recarga && !pines::valorConDecimales(r)) {
        sinRespuesta(); // an amount its row cannot hold: a malformed reply settles nothing
        return;
    }
    if (!recarga)
        op = actual_.Operacion; // the sale's own receipt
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
        QStringLiteral(" Monto: ") + link::plainAmount(r.scaled(QStringLiteral("valor"), 2)) +
        QStringLiteral(" Expira: ") + QString::number(r.integer(QStringLiteral("dias_exp"))) +
        QStringLiteral(" dias\r\n"));
    // The row and the print question, as the window has them (the question may be a modal dialog).
    entorno_.recibos->ImprimirReciboRecarga(op, r, d, *this);
    if (!alive)
        return;
    // The row and the end of the record were one transaction: either both happened or neither.
    terminar(registrada(r) ? Resultado::Registrada : Resultado::NoRegistrada);
}

void ReconsultaPendientes::sinRespuesta() {
    if (!enCurso_)
        return;
    link_->close();
    terminar(Resultado::SinRespuesta);
}

void ReconsultaPendientes::terminar(Resultado r) {
    enCurso_ = false;
    QTimer::singleShot(0, this, [this, r] { emit terminada(r); });
}

} // namespace vexa::telemas
