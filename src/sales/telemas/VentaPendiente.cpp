#include "sales/telemas/VentaPendiente.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vexa::telemas::pendientes {

namespace {
bool fail(const QSqlQuery& query, const QString& what, storage::Error* error) {
    if (error) {
        error->code = storage::code::FileSystemError;
        error->message = QStringLiteral("No se pudo %1 la venta pendiente: %2").arg(what, query.lastError().text());
    }
    return false;
}

bool ensureTable(storage::Error* error) {
    if (!storage::Database::connection().isValid()) {
        if (error) {
            error->code = storage::code::FileSystemError;
            error->message = QStringLiteral("Las tablas no estan abiertas");
        }
        return false;
    }
    QSqlQuery query(storage::Database::connection());
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS VentaPendiente ("
                                   "Documento TEXT PRIMARY KEY NOT NULL, Operacion TEXT NOT NULL, "
                                   "Cia TEXT NOT NULL, Telefono TEXT NOT NULL, Monto INTEGER NOT NULL, "
                                   "Correlativo INTEGER NOT NULL, Vendedor TEXT NOT NULL, "
                                   "NombreVendedor TEXT NOT NULL, NombreFavorito TEXT NOT NULL, "
                                   "ImprimirEnIngles INTEGER NOT NULL, RecargarDeNuevo INTEGER NOT NULL, "
                                   "Hora TEXT NOT NULL)")))
        return fail(query, QStringLiteral("preparar la tabla de"), error);
    return true;
}
} // namespace

bool guardar(const VentaPendiente& v, storage::Error* error) {
    if (!ensureTable(error))
        return false;
    QSqlQuery query(storage::Database::connection());
    query.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO VentaPendiente (Documento, Operacion, Cia, Telefono, Monto, Correlativo, "
        "Vendedor, NombreVendedor, NombreFavorito, ImprimirEnIngles, RecargarDeNuevo, Hora) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto text = [](const QString& t) { return t.isNull() ? QString(QLatin1String("")) : t; };
    query.addBindValue(text(v.Documento));
    query.addBindValue(text(v.Operacion));
    query.addBindValue(text(v.Cia));
    query.addBindValue(text(v.Telefono));
    query.addBindValue(v.Monto);
    query.addBindValue(v.Correlativo);
    query.addBindValue(text(v.Vendedor));
    query.addBindValue(text(v.NombreVendedor));
    query.addBindValue(text(v.NombreFavorito));
    query.addBindValue(v.ImprimirEnIngles);
    query.addBindValue(v.RecargarDeNuevo);
    query.addBindValue(v.Hora.toUTC().toString(Qt::ISODateWithMs));
    if (!query.exec())
        return fail(query, QStringLiteral("guardar"), error);
    return true;
}

bool borrar(const QString& documento, storage::Error* error) {
    if (!ensureTable(error))
        return false;
    QSqlQuery query(storage::Database::connection());
    query.prepare(QStringLiteral("DELETE FROM VentaPendiente WHERE Documento = ?"));
    query.addBindValue(documento);
    if (!query.exec())
        return fail(query, QStringLiteral("borrar"), error);
    return true;
}

QVector<VentaPendiente> todas(storage::Error* error) {
    QVector<VentaPendiente> out;
    if (!ensureTable(error))
        return out;
    QSqlQuery query(storage::Database::connection());
    if (!query.exec(QStringLiteral("SELECT Documento, Operacion, Cia, Telefono, Monto, Correlativo, Vendedor, "
                                   "NombreVendedor, NombreFavorito, ImprimirEnIngles, RecargarDeNuevo, Hora "
                                   "FROM VentaPendiente ORDER BY Hora, Correlativo"))) {
        fail(query, QStringLiteral("leer"), error);
        return out;
    }
    while (query.next()) {
        VentaPendiente v;
        v.Documento = query.value(0).toString();
        v.Operacion = query.value(1).toString();
        v.Cia = query.value(2).toString();
        v.Telefono = query.value(3).toString();
        v.Monto = query.value(4).toLongLong();
        v.Correlativo = query.value(5).toLongLong();
        v.Vendedor = query.value(6).toString();
        v.NombreVendedor = query.value(7).toString();
        v.NombreFavorito = query.value(8).toString();
        v.ImprimirEnIngles = query.value(9).toLongLong();
        v.RecargarDeNuevo = query.value(10).toLongLong();
        v.Hora = QDateTime::fromString(query.value(11).toString(), Qt::ISODateWithMs);
        out.append(v);
    }
    return out;
}

} // namespace vexa::telemas::pendientes
