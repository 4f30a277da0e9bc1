/*
 * Groups one day's rows of Ventas by company or by seller in SQL and returns them as label and
 * value pairs, both queries going through one reader that binds the day to the single placeholder
 * and takes the label from the first column and the integer from the second.
 */
#include "receipts/bitacora/VentasGraficas.h"

#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vexa::bitacora {

namespace {
QVector<PuntoGrafico> leer(const QString& sql, const QDate& day, QString* error) {
    QVector<PuntoGrafico> out;
    if (error)
        error->clear();
    QSqlQuery q(storage::Database::connection());
    q.setForwardOnly(true);
    bool leido = q.prepare(sql);
    if (leido) {
        q.addBindValue(storage::clock::dayNumber(day));
        leido = q.exec();
    }
    // The sums are made as the rows are stepped through: a sum past 64 bits fails at any step.
    while (leido && q.next())
        out.push_back({q.value(0).toString(), q.value(1).toLongLong()});
    // next() returns false at the end of the rows and on an error alike, so lastError is what
    // tells a complete read from one cut short.
    if (leido && q.lastError().isValid())
        leido = false;
    if (!leido) {
        out.clear();
        if (error)
            *error = QStringLiteral("No se pudieron sumar las ventas del dia: ") + q.lastError().text();
    }
    return out;
}
} // namespace

QVector<PuntoGrafico> ventasPorTarjeta(const QDate& day, QString* error) {
    return leer(QStringLiteral("SELECT CodigoCompania, SUM(ValorTarjeta) FROM Ventas WHERE FechaTransaccion = ? "
                               "GROUP BY CodigoCompania ORDER BY CodigoCompania"),
                day, error);
}

QVector<PuntoGrafico> ventasPorVendedor(const QDate& day, QString* error) {
    // Sellers whose first sale has the same time are ordered by code, which keeps the columns in a
    // fixed order.
    return leer(QStringLiteral("SELECT CodigoVendedor, COUNT(*) FROM Ventas WHERE FechaTransaccion = ? "
                               "GROUP BY CodigoVendedor ORDER BY MIN(HoraTransaccion), CodigoVendedor"),
                day, error);
}

} // namespace vexa::bitacora
