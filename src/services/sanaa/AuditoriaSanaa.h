#pragma once

#include "core/GrupoSanaa.h"
#include "core/OperacionPendiente.h"
#include "platform/storage/Rows.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// The SANAA audit table: one row per confirmed payment, marked when the payment is reversed; the closing
// lists, totals and files the payments of one date from it.
namespace vexa::sanaa {

// The audit row of a payment: notice, BCID, confirmation and amount of the bill, the date, the cashier.
storage::SanaaAuditoria filaDePago(const GrupoSanaa& dta, qint64 fecha, const QString& codigoCajero,
                                   const QString& nombreCajero);
// Adds the row; false with the table's message in `error`.
bool agregarAuditoria(storage::SanaaAuditoria& fila, QString* error);

// A confirmed payment: its audit row added and its pending-operation record `pendiente` (0: none) deleted, in
// one transaction: both or neither. False with the Spanish text for the clerk ("Error Agregando Auditoria
// ..."). The message counter moved already, with the payment's record (guardarConCorrelativo).
bool registrarPagoSanaa(storage::SanaaAuditoria& fila, qint64 pendiente, QString* error);

// The message counter of a payment: the host counts every payment it answers, and its next consult or
// reversal must carry the count. So the counter moves in the transaction that writes the payment's pending
// record `op` (run this inside it), before the request leaves: a crash after the host's reply cannot leave it
// behind. The record keeps the new value (Correlativo) and the one before (Datos "CorrelativoAnterior").
// False with the Spanish text in *error.
bool correlativoDelPago(pendientes::OperacionPendiente& op, storage::Error* error);
// The payment's request never reached the host (the connection did not open): its record `pendiente` goes
// and the counter goes back from `nuevo` to `anterior`, unless something else moved it since, in one
// transaction.
bool retirarPagoSinEnviar(qint64 pendiente, qint64 anterior, qint64 nuevo, QString* error);

// The largest row number of the audit table (0 when empty): a payment's record keeps it, so a row written
// after the record is told from the ones before.
qint64 ultimaFilaAuditoria();
// The rows of the notice, in key order.
QVector<storage::SanaaAuditoria> filasDelAviso(qint64 aviso);

// The first row of the notice (in key order) not yet reversed: the payment a reversal of it marks.
std::optional<storage::SanaaAuditoria> pagoPorReversar(qint64 aviso);

// Marks the first row of the notice (in key order) not yet reversed: reversed at `hora` by `supervisor`. The
// reversal's pending-operation record `pendiente` (0: none) is deleted in the same transaction, also when the
// notice has no row to mark. With `fila` (a row number; 0: none given) only that row is marked, when it is
// one of the notice and not reversed yet: the payment the reversal's record says it reverses; a negative
// one marks no row.
enum class Reversion { Marcada, SinFila, Error };
Reversion marcarReversion(qint64 aviso, qint64 hora, const QString& supervisor, QString* error,
                          qint64 pendiente = 0, qint64 fila = 0);

// The rows of one date, in notice order or in confirmation order (rows of equal keys in the order added).
enum class OrdenCierre { Aviso, Confirmacion };
QVector<storage::SanaaAuditoria> pagosDelDia(qint64 fecha, OrdenCierre orden, QString* error = nullptr);

// Count and sum of the rows that are not reversed.
struct TotalesCierre {
    qint64 recuento = 0;
    qint64 total = 0; // cents
};
TotalesCierre CalcularTotalesCierre(const QVector<storage::SanaaAuditoria>& filas);

// The payments of the closing report: the unreversed rows of the date in cashier order.
QVector<storage::SanaaAuditoria> pagosPorCajero(qint64 fecha, QString* error = nullptr);

// Advances CON:CORELATIVOSANAA of configuration record 1, from 999 back to 1, in one transaction;
// false with a Spanish text when the record is missing or cannot be written.
bool avanzarCorrelativoSanaa(qint64* nuevo, QString* error);

} // namespace vexa::sanaa
