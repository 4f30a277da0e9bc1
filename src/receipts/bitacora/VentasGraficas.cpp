#include "receipts/bitacora/VentasGraficas.h"

#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"

#include <QSqlQuery>

namespace vexa::bitacora {

namespace {
QVector<PuntoGrafico> leer(const QString& sql, const QDate& day) {
    QVector<PuntoGrafico> out;
    QSqlQuery q(storage::Database::connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(storage::clock::dayNumber(day));
    if (!q.exec())
        return out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}
} // namespace

QVector<PuntoGrafico> ventasPorTarjeta(const QDate& day) {
    return leer(QStringLiteral("SELECT CodigoCompania, SUM(ValorTarjeta) FROM Ventas WHERE FechaTransaccion = ? "
                               "GROUP BY CodigoCompania ORDER BY CodigoCompania"),
                day);
}

QVector<PuntoGrafico> ventasPorVendedor(const QDate& day) {
    return leer(QStringLiteral("SELECT CodigoVendedor, COUNT(*) FROM Ventas WHERE FechaTransaccion = ? "
                               "GROUP BY CodigoVendedor ORDER BY MIN(HoraTransaccion), CodigoVendedor"),
                day);
}

} // namespace vexa::bitacora
