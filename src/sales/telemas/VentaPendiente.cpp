/*
 * Saves, deletes and lists pending sales in one SQL table with one row per document. Each of the
 * three public calls gives onTable a function that runs its statement; onTable supplies the
 * connection, creates the table if the statement fails for lack of it, tries once more, and
 * otherwise reports the failure.
 */
#include "sales/telemas/VentaPendiente.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vexa::telemas::pendientes {

namespace {
// Returns false in every case so a caller can end with it. It reads the query's last error, so it
// must run before that query is replaced.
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

// Runs `statement` (which prepares and executes `query`) on the table; false with the reason in `error`.
// The table is made the first time it is found missing, not checked before every statement: a sale writes
// it twice.
template <typename Statement>
bool onTable(const QString& what, QSqlQuery& query, Statement statement, storage::Error* error) {
    // With no valid connection ensureTable stops at its first test: it fills in the error and
    // creates nothing.
    if (!storage::Database::connection().isValid())
        return ensureTable(error); // says why
    // The query belongs to the caller, so the rows of a SELECT are still there to read after this
    // function returns.
    query = QSqlQuery(storage::Database::connection());
    if (statement(query))
        return true;
    // A failed prepare and a failed exec both end up here, since either leaves its error in the
    // query. The test relies on the wording of SQLite's message.
    if (query.lastError().text().contains(QLatin1String("no such table"))) {
        if (!ensureTable(error))
            return false;
        // The statement starts over on a fresh query, so it must prepare and bind everything
        // itself each time it runs. A second failure drops through to fail, with no further try.
        query = QSqlQuery(storage::Database::connection());
        if (statement(query))
            return true;
    }
    return fail(query, what, error);
}
} // namespace

bool guardar(const VentaPendiente& v, storage::Error* error) {
    QSqlQuery query;
    return onTable(QStringLiteral("guardar"), query, [&v](QSqlQuery& q) {
        // Documento is the primary key, so saving the same document again replaces its row instead
        // of failing.
        if (!q.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO VentaPendiente (Documento, Operacion, Cia, Telefono, Monto, Correlativo, "
            "Vendedor, NombreVendedor, NombreFavorito, ImprimirEnIngles, RecargarDeNuevo, Hora) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            return false;
        // Qt binds a null QString as SQL NULL, which the NOT NULL columns refuse; an empty string
        // that is not null is accepted.
        auto text = [](const QString& t) { return t.isNull() ? QString(QLatin1String("")) : t; };
        // The values are matched to the question marks by position, so these calls must keep the
        // order of the column list above.
        q.addBindValue(text(v.Documento));
        q.addBindValue(text(v.Operacion));
        q.addBindValue(text(v.Cia));
        q.addBindValue(text(v.Telefono));
        q.addBindValue(v.Monto);
        q.addBindValue(v.Correlativo);
        q.addBindValue(text(v.Vendedor));
        q.addBindValue(text(v.NombreVendedor));
        q.addBindValue(text(v.NombreFavorito));
        q.addBindValue(v.ImprimirEnIngles);
        q.addBindValue(v.RecargarDeNuevo);
        // One zone and one fixed width make the text sort in time order, which the ORDER BY in
        // todas depends on.
        q.addBindValue(v.Hora.toUTC().toString(Qt::ISODateWithMs));
        return q.exec();
    }, error);
}

bool borrar(const QString& documento, storage::Error* error) {
    QSqlQuery query;
    return onTable(QStringLiteral("borrar"), query, [&documento](QSqlQuery& q) {
        if (!q.prepare(QStringLiteral("DELETE FROM VentaPendiente WHERE Documento = ?")))
            return false;
        q.addBindValue(documento);
        // Deleting a document that has no row also succeeds, so true does not prove that a record
        // existed.
        return q.exec();
    }, error);
}

// An empty result means either no records or a failed read; only `error` tells them apart, and it
// is left untouched on success.
QVector<VentaPendiente> todas(storage::Error* error) {
    QVector<VentaPendiente> out;
    QSqlQuery query;
    const bool read = onTable(QStringLiteral("leer"), query, [](QSqlQuery& q) {
        // The columns are read by index below, so their order here must match. Correlativo settles
        // ties between sales prepared in the same millisecond.
        return q.exec(QStringLiteral("SELECT Documento, Operacion, Cia, Telefono, Monto, Correlativo, Vendedor, "
                                     "NombreVendedor, NombreFavorito, ImprimirEnIngles, RecargarDeNuevo, Hora "
                                     "FROM VentaPendiente ORDER BY Hora, Correlativo"));
    }, error);
    if (!read)
        return out;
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
        // The stored text carries the UTC mark, so the time comes back as UTC; text that does not
        // parse gives an invalid QDateTime.
        v.Hora = QDateTime::fromString(query.value(11).toString(), Qt::ISODateWithMs);
        out.append(v);
    }
    return out;
}

} // namespace vexa::telemas::pendientes
