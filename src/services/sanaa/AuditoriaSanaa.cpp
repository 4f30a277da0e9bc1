/*
 * Keeps the audit rows of SANAA payments and the message counter in configuration record 1. A
 * payment first advances the counter and notes the old and new values in its pending record; once
 * confirmed, its audit row is added as that record goes, and if it was never sent the counter is
 * put back instead. A reversal marks an existing row rather than deleting it, so the closing
 * functions, which read by date, filter on Reversado. All shared state lives in the database, and
 * each function opens its own table object.
 */
#include "services/sanaa/AuditoriaSanaa.h"

#include "core/OperacionPendiente.h"
#include "platform/storage/Storage.h"
#include "sales/link/OperacionEnVuelo.h"
#include "services/sanaa/CamposFijos.h"

#include <algorithm>

namespace vexa::sanaa {

namespace {
const QString kAviso = QStringLiteral("SAN:XSANNUMEROAVISO");
const QString kFecha = QStringLiteral("SAN:XSANFECHA");
const QString kCajero = QStringLiteral("SAN:XSANCODIGOCAJERO");

// Advances CON:CORELATIVOSANAA of record 1 inside the caller's transaction, from 999 back to 1.
bool avanzarEnTransaccion(qint64* valor, bool* missing, storage::Error* failure) {
    storage::TypedTable<storage::Configuracion> table;
    if (!table.open()) {
        *failure = table.error();
        return false;
    }
    auto row = table.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!row) {
        *missing = true;
        *failure = table.error();
        return false;
    }
    row->CORELATIVOSANAA += 1;
    // 998 goes to 999 and 999 goes to 1, so 0 is never handed out. The lower test also brings a
    // negative stored value back to 1.
    if (row->CORELATIVOSANAA >= 1000 || row->CORELATIVOSANAA < 1)
        row->CORELATIVOSANAA = 1;
    *valor = row->CORELATIVOSANAA;
    if (!table.put(*row)) {
        *failure = table.error();
        return false;
    }
    return true;
}

// When the record was not found, the fixed text wins and the storage message is left out.
QString textoCorrelativo(bool missing, const storage::Error& failure) {
    return missing ? QStringLiteral("No se pudo avanzar el correlativo del SANAA: no hay registro de "
                                    "configuracion.")
                   : QStringLiteral("No se pudo guardar el correlativo del SANAA: %1").arg(failure.message);
}
} // namespace

storage::SanaaAuditoria filaDePago(const GrupoSanaa& dta, qint64 fecha, const QString& codigoCajero,
                                   const QString& nombreCajero) {
    storage::SanaaAuditoria f;
    f.NUMERODEAVISO = dta.Aviso;
    f.BCID = dta.BCID;
    f.CONFIRMACION = dta.Confirmacion;
    f.Fecha = fecha;
    f.MONTO = dta.TotalPagar;
    // Zero is the mark of a live payment: reversals, totals and the reconciliation file all select
    // on it.
    f.Reversado = 0;
    f.CODIGOCAJERO = codigoCajero;
    f.NOMBRECAJERO = nombreCajero;
    f.CODIGOSUPERVISOR.clear();
    f.HORAREVERSION = 0;
    return f;
}

bool agregarAuditoria(storage::SanaaAuditoria& fila, QString* error) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    // A failed open skips the add, so t.error() describes whichever of the two steps failed.
    if (t.open() && t.add(fila))
        return true;
    if (error)
        *error = recortado(t.error().message);
    return false;
}

bool registrarPagoSanaa(storage::SanaaAuditoria& fila, qint64 pendiente, QString* error) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    storage::Error failure;
    const bool ok = link::registrarOperacion(
        pendiente,
        [&](storage::Error* e) {
            // Returning false with `e` filled in reports the failed add to registrarOperacion, and
            // its text reaches the clerk behind the fixed prefix.
            if (t.open() && t.add(fila))
                return true;
            *e = t.error();
            return false;
        },
        &failure);
    if (!ok && error)
        *error = QStringLiteral("Error Agregando Auditoria ") + recortado(failure.message);
    return ok;
}

bool correlativoDelPago(pendientes::OperacionPendiente& op, storage::Error* error) {
    storage::Error failure;
    bool missing = false;
    qint64 nuevo = 0;
    qint64 anterior = 0;
    // Read before the advance, because the old value cannot be worked out afterwards: a new value
    // of 1 may follow 999 as well as 0. After 999, the record holds Correlativo 1 and
    // CorrelativoAnterior 999.
    if (auto c = storage::TypedTable<storage::Configuracion>().get(QStringLiteral("CON:XCONCODIGO"), {1}))
        anterior = c->CORELATIVOSANAA;
    if (!avanzarEnTransaccion(&nuevo, &missing, &failure)) {
        if (error) {
            *error = failure;
            error->message = textoCorrelativo(missing, failure);
        }
        return false;
    }
    // `op` is changed only in memory and only after the counter was written; the caller still has
    // to store it in the same transaction.
    op.Correlativo = nuevo;
    op.Datos.insert(QStringLiteral("CorrelativoAnterior"), anterior);
    return true;
}

bool retirarPagoSinEnviar(qint64 pendiente, qint64 anterior, qint64 nuevo, QString* error) {
    storage::Error failure;
    const bool ok = storage::Database::inTransaction(
        [&] {
            // The record goes first; if that fails, the counter is not touched.
            if (!pendientes::borrar(pendiente, &failure))
                return false;
            storage::TypedTable<storage::Configuracion> table;
            auto row = table.get(QStringLiteral("CON:XCONCODIGO"), {1});
            // Putting back an old value over a later advance would repeat numbers already used.
            // With `anterior` 41 and `nuevo` 42, a counter now at 43 stays at 43. Returning true
            // still commits the deletion of the pending record.
            if (!row || row->CORELATIVOSANAA != nuevo)
                return true; // moved by someone else since: left alone
            row->CORELATIVOSANAA = anterior;
            if (table.put(*row))
                return true;
            failure = table.error();
            return false;
        },
        &failure);
    if (!ok && error)
        *error = textoCorrelativo(false, failure);
    return ok;
}

// A table that cannot be opened also gives 0, the same answer as an empty one.
qint64 ultimaFilaAuditoria() {
    storage::TypedTable<storage::SanaaAuditoria> t;
    if (!t.open())
        return 0;
    const auto ultima = t.last();
    return ultima ? ultima->rowId : 0;
}

// A table that cannot be opened gives an empty list, which callers cannot tell from a notice
// without rows.
QVector<storage::SanaaAuditoria> filasDelAviso(qint64 aviso) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    if (!t.open())
        return {};
    return t.list(kAviso, {aviso});
}

// Only a look at the table: marcarReversion lists the rows again when it marks. Passing this row's
// rowId as its `fila` ties the mark to the payment found here.
std::optional<storage::SanaaAuditoria> pagoPorReversar(qint64 aviso) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    if (!t.open())
        return std::nullopt;
    for (const storage::SanaaAuditoria& f : t.list(kAviso, {aviso}))
        if (f.Reversado == 0)
            return f;
    return std::nullopt;
}

Reversion marcarReversion(qint64 aviso, qint64 hora, const QString& supervisor, QString* error,
                          qint64 pendiente, qint64 fila) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    if (!t.open()) {
        if (error)
            *error = t.error().message;
        return Reversion::Error;
    }
    Reversion hecho = Reversion::SinFila;
    storage::Error failure;
    const bool ok = link::registrarOperacion(
        pendiente,
        [&](storage::Error* e) {
            const QVector<storage::SanaaAuditoria> filas = t.list(kAviso, {aviso});
            // A failed read must not pass for a notice without rows: that would return SinFila and
            // let the pending record be deleted.
            if (t.error()) {
                *e = t.error();
                return false;
            }
            for (storage::SanaaAuditoria f : filas) {
                // With row 7 reversed and row 9 not, `fila` 0 marks row 9, while `fila` 7 marks
                // nothing and the result stays SinFila. Finding no row is still a success, so the
                // operation goes through.
                if (f.Reversado != 0 || (fila != 0 && f.rowId != fila))
                    continue;
                f.Reversado = 1;
                f.HORAREVERSION = hora;
                f.CODIGOSUPERVISOR = supervisor;
                if (!t.put(f)) {
                    *e = t.error();
                    return false;
                }
                hecho = Reversion::Marcada;
                // One reversal undoes one payment, so later unreversed rows of the same notice
                // stay as they are.
                break;
            }
            return true;
        },
        &failure);
    // `hecho` counts only when the whole operation succeeded; it may already say Marcada when a
    // later step fails.
    if (ok)
        return hecho;
    if (error)
        *error = failure.message;
    return Reversion::Error;
}

QVector<storage::SanaaAuditoria> pagosDelDia(qint64 fecha, OrdenCierre orden, QString* error) {
    storage::TypedTable<storage::SanaaAuditoria> t;
    QVector<storage::SanaaAuditoria> filas;
    if (t.open())
        filas = t.list(kFecha, {fecha});
    // `error` is written only on failure and never cleared, so a caller that tests it must pass in
    // an empty text. The rows at hand are sorted and returned either way.
    if (t.error() && error)
        *error = t.error().message;
    if (orden == OrdenCierre::Aviso)
        std::stable_sort(filas.begin(), filas.end(), [](const auto& a, const auto& b) {
            return a.NUMERODEAVISO < b.NUMERODEAVISO;
        });
    else
        std::stable_sort(filas.begin(), filas.end(), [](const auto& a, const auto& b) {
            // Confirmations compare as text, not as numbers: "10" comes before "9".
            return a.CONFIRMACION < b.CONFIRMACION;
        });
    return filas;
}

TotalesCierre CalcularTotalesCierre(const QVector<storage::SanaaAuditoria>& filas) {
    TotalesCierre t;
    for (const storage::SanaaAuditoria& f : filas) {
        // The same test as in contenidoReconciliacion, so for the same rows the count equals the
        // number of records in the file.
        if (f.Reversado != 0)
            continue;
        ++t.recuento;
        t.total += f.MONTO;
    }
    return t;
}

QVector<storage::SanaaAuditoria> pagosPorCajero(qint64 fecha, QString* error) {
    QVector<storage::SanaaAuditoria> filas = pagosDelDia(fecha, OrdenCierre::Aviso, error);
    // remove_if only moves the kept rows to the front, in their order; erase then drops the tail.
    filas.erase(std::remove_if(filas.begin(), filas.end(), [](const auto& f) { return f.Reversado != 0; }),
                filas.end());
    // Cashier order; within a cashier, the order the rows were added.
    std::stable_sort(filas.begin(), filas.end(), [](const auto& a, const auto& b) {
        // The rows arrive in notice order, so the row number has to be compared to get back the
        // order of adding.
        return a.CODIGOCAJERO != b.CODIGOCAJERO ? a.CODIGOCAJERO < b.CODIGOCAJERO : a.rowId < b.rowId;
    });
    return filas;
}

bool avanzarCorrelativoSanaa(qint64* nuevo, QString* error) {
    storage::Error failure;
    bool missing = false;
    qint64 valor = 0;
    // Opens its own transaction, unlike correlativoDelPago, which runs inside the caller's.
    // `nuevo` is filled only after this one has succeeded.
    const bool ok = storage::Database::inTransaction(
        [&] { return avanzarEnTransaccion(&valor, &missing, &failure); }, &failure);
    if (ok) {
        if (nuevo)
            *nuevo = valor;
        return true;
    }
    if (error)
        *error = textoCorrelativo(missing, failure);
    return false;
}

} // namespace vexa::sanaa
