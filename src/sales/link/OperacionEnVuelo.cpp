/*
 * Keeps the pending record of one money operation in step with its request. Both forms of abrir
 * commit the record first and only then fill op_, whose Id tells whether an operation is open;
 * enviada_ tells whether its request has left. vigilar ties both to a link's signals, so a failure
 * before sending deletes the record and a later one does not. registrarOperacion ends a confirmed
 * operation by swapping the record for its rows.
 */
#include "sales/link/OperacionEnVuelo.h"

#include "sales/link/ServerLink.h"
#include "sales/telemas/Correlativo.h"

#include <QDateTime>
#include <QDebug>

namespace vexa::link {

OperacionEnVuelo::OperacionEnVuelo(QObject* parent) : QObject(parent) {}

pendientes::OperacionPendiente OperacionEnVuelo::nueva(const QString& clase, const QString& ventana,
                                                       const Identity& id) {
    // The clipped copy keeps trailing blanks of the clerk's fields out of the record.
    const Identity c = id.clipped();
    pendientes::OperacionPendiente op;
    op.Clase = clase;
    op.Ventana = ventana;
    op.Vendedor = c.vendedor;
    op.NombreVendedor = c.nombre;
    op.Hora = QDateTime::currentDateTimeUtc();
    return op;
}

bool OperacionEnVuelo::abrir(pendientes::OperacionPendiente op, storage::Configuracion* config, QString* error) {
    if (abierta()) {
        if (error)
            *error = QStringLiteral("Hay otra operacion en curso en esta ventana.|No se envio la operacion.");
        return false;
    }
    if (!op.Hora.isValid())
        op.Hora = QDateTime::currentDateTimeUtc();
    if (config) {
        // Runs inside AvanzarCorrelativo, so the number is read from the configuration it passes
        // in, not from the caller's *config. op is captured by reference: what is filled in here
        // is what op_ receives below.
        const auto guardar = [&op](const storage::Configuracion& c, storage::Error* e) {
            op.Correlativo = c.CORRELATIVOACTUAL;
            op.Documento = documento(c.NUMERODETALLISTA.trimmed(), c.CORRELATIVOACTUAL);
            return pendientes::guardar(op, e);
        };
        if (!telemas::AvanzarCorrelativo(config, error, guardar))
            return false;
    } else {
        // An empty function stands for "nothing else to move"; the other overload skips it and
        // writes the record alone.
        return abrir(op, EnLaTransaccion{}, error);
    }
    // Set only after success, so a failed write leaves the object closed and abrir can be tried
    // again. enviada_ is reset here because closing an operation does not reset it.
    op_ = op;
    enviada_ = false;
    emit guardada(op_.Id);
    return true;
}

bool OperacionEnVuelo::abrir(pendientes::OperacionPendiente op, const EnLaTransaccion& antes, QString* error) {
    if (abierta()) {
        if (error)
            *error = QStringLiteral("Hay otra operacion en curso en esta ventana.|No se envio la operacion.");
        return false;
    }
    if (!op.Hora.isValid())
        op.Hora = QDateTime::currentDateTimeUtc();
    storage::Error failure;
    // The order matters: antes may still fill fields of op, so it runs before the record is saved.
    // If either gives false the transaction fails as a whole.
    if (!storage::Database::inTransaction(
            [&] { return (!antes || antes(op, &failure)) && pendientes::guardar(op, &failure); }, &failure)) {
        if (error)
            *error = failure.message + QStringLiteral("|No se envio la operacion.");
        return false;
    }
    op_ = op;
    enviada_ = false;
    emit guardada(op_.Id);
    return true;
}

void OperacionEnVuelo::descartar() {
    if (!abierta())
        return;
    storage::Error error;
    if (!storage::Database::inTransaction([&] { return pendientes::borrar(op_.Id, &error); }, &error))
        qWarning().noquote() << QStringLiteral("operacion pendiente %1: %2").arg(op_.Id).arg(error.message);
    // Forgotten even when the deletion failed, so the window can open its next operation.
    op_ = {};
}

qint64 OperacionEnVuelo::entregar() {
    const qint64 id = op_.Id;
    // Cleared before the signal, so a slot of entregada already finds abierta() false and may open
    // another operation. The id survives in the local copy.
    op_ = {};
    if (id != 0)
        emit entregada(id);
    return id;
}

void OperacionEnVuelo::abandonar() {
    op_ = {};
}

void OperacionEnVuelo::vigilar(ServerLink& link) {
    connect(&link, &ServerLink::requestSent, this, [this, &link] {
        // Only the first send of an open operation counts; re-queries on the same link must not
        // overwrite the host and port noted for it.
        if (!abierta() || enviada_)
            return;
        // Set before the note is written: even if that fails, the request is out and a later link
        // failure must not discard the record.
        enviada_ = true;
        // Where it went, for a re-query at the next start (the hosts may move during this run). A failure
        // leaves the record as it was: the re-query then takes the sale's route. So this note does not hold
        // the reply back with a synced commit of its own: the sale's next commit makes it durable.
        storage::Error error;
        if (storage::Database::inUnsyncedTransaction(
                [&] { return pendientes::anotarDestino(op_.Id, link.lastHost(), link.lastPort(), &error); }, &error)) {
            // The copy in memory follows the stored record only once the note has been written.
            op_.Datos.insert(pendientes::DatoHost, link.lastHost());
            op_.Datos.insert(pendientes::DatoPuerto, int(link.lastPort()));
        } else {
            qWarning().noquote() << QStringLiteral("operacion pendiente %1: %2").arg(op_.Id).arg(error.message);
        }
    });
    connect(&link, &ServerLink::failed, this, [this](ServerLink::Failure failure, const QString&) {
        if (abierta() && !enviada_ &&
            (failure == ServerLink::Failure::ConnectFailed || failure == ServerLink::Failure::RequestTooLarge))
            descartar();
    });
}

bool registrarOperacion(qint64 pendiente, const std::function<bool(storage::Error*)>& filas, storage::Error* error) {
    storage::Error failure;
    // The rows come first; if filas gives false the deletion is not tried. A pendiente of 0 skips
    // the deletion and counts as success.
    const bool ok = storage::Database::inTransaction(
        [&] { return filas(&failure) && (pendiente == 0 || pendientes::borrar(pendiente, &failure)); }, &failure);
    if (!ok && error)
        *error = failure;
    return ok;
}

} // namespace vexa::link
