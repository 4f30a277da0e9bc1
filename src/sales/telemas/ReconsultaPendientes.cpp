#include "sales/telemas/ReconsultaPendientes.h"

#include "platform/net/NetLog.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"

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
} // namespace

QString textoSinRespuesta(const VentaPendiente& v) {
    return QString::fromLatin1(MensajeTimeout) + QStringLiteral("|Telefono: ") + v.Telefono +
           QStringLiteral("  Monto: ") + QString::number(v.Monto) + QStringLiteral("|Documento: ") + v.Documento;
}

ReconsultaPendientes::ReconsultaPendientes(ProcessState& glo, EntornoReconsulta entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    link::LinkOptions options;
    options.openTimeoutMs = entorno_.openTimeoutMs;
    options.timeoutTicks = entorno_.timeoutTicks;
    options.tickIntervalMs = entorno_.tickIntervalMs;
    link_ = new link::ServerLink(glo_, options, [this](const xml::ReplyDocument& r) { respuesta(r); }, this);
    link_->setMessageSink([](const link::LinkMessage&) {}); // a failure is told below, with the sale's data
    connect(link_, &link::ServerLink::failed, this, [this] { sinRespuesta(); });
}

ReconsultaPendientes::~ReconsultaPendientes() = default;

void ReconsultaPendientes::iniciar() {
    storage::Error error;
    cola_ = pendientes::todas(&error);
    if (error)
        link::showMessage(entorno_.mostrar, {QStringLiteral("Error"), error.message,
                                             link::LinkMessage::Icon::Exclamation});
    QTimer::singleShot(0, this, &ReconsultaPendientes::siguiente);
}

void ReconsultaPendientes::siguiente() {
    enCurso_ = false;
    if (cola_.isEmpty()) {
        emit terminado();
        return;
    }
    actual_ = cola_.takeFirst();
    enCurso_ = true;
    net::logTalk(QStringLiteral("venta pendiente: reconsulta de %1").arg(actual_.Operacion));
    link::Identity id;
    id.detallista = actual_.Documento.left(actual_.Documento.lastIndexOf(QLatin1Char('-')));
    link::Route route = link::Route::ConectarServidorOperador(tipoDe(actual_.Cia));
    route.silent = true;
    // A failure comes back through failed(): sinRespuesta() then moves on.
    link_->send(route, link::reconsulta(id.clipped(), actual_.Correlativo));
}

void ReconsultaPendientes::respuesta(const xml::ReplyDocument& r) {
    if (!enCurso_)
        return;
    const QString op = link::operacion(r);
    const bool recarga = op == QLatin1String("ta_ice_rec") || op == QLatin1String("ta_fmovil_rec") ||
                         op == QLatin1String("ta_tuyo_rec");
    if (!recarga) {
        sinRespuesta(); // not an answer about this sale (the service is down, another operation)
        return;
    }
    QPointer<ReconsultaPendientes> alive(this);
    if (link::codigo(r, QStringLiteral("errorcode")) != QLatin1String("00")) {
        pendientes::borrar(actual_.Documento); // the server did not sell it
        link::showMessage(entorno_.mostrar,
                          {QStringLiteral("Mensaje"),
                           QStringLiteral("La recarga pendiente no se hizo:|Telefono: %1  Monto: %2|Documento: %3")
                               .arg(actual_.Telefono)
                               .arg(actual_.Monto)
                               .arg(actual_.Documento),
                           link::LinkMessage::Icon::Exclamation});
    } else if (entorno_.recibos) {
        DatosVenta d;
        d.CiaPedida = actual_.Cia;
        d.NombreFavorito = actual_.NombreFavorito;
        d.ImprimirEnIngles = actual_.ImprimirEnIngles;
        d.RecargarDeNuevo = actual_.RecargarDeNuevo;
        d.Documento = actual_.Documento;
        glo_.MENSAJESERVIDOR.prepend(QStringLiteral("Tiempo Aire ") +
                                     link::storedText(r, QStringLiteral("telefono")).trimmed() +
                                     QStringLiteral(" Monto: ") +
                                     link::plainAmount(r.scaled(QStringLiteral("valor"), 2)) +
                                     QStringLiteral(" Expira: ") +
                                     QString::number(r.integer(QStringLiteral("dias_exp"))) +
                                     QStringLiteral(" dias\r\n"));
        entorno_.recibos->ImprimirReciboRecarga(op, r, d, *this);
    }
    if (alive)
        QTimer::singleShot(0, this, &ReconsultaPendientes::siguiente);
}

void ReconsultaPendientes::sinRespuesta() {
    if (!enCurso_)
        return;
    enCurso_ = false; // the record stays for the next start
    link_->close();
    QPointer<ReconsultaPendientes> alive(this);
    link::showMessage(entorno_.mostrar, {QStringLiteral("Aviso"), textoSinRespuesta(actual_),
                                         link::LinkMessage::Icon::Exclamation});
    if (alive)
        QTimer::singleShot(0, this, &ReconsultaPendientes::siguiente);
}

} // namespace vexa::telemas
