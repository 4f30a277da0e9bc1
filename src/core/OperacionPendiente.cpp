/*
 * Keeps a table of the sales and payments in flight, so that each stays on record until it is
 * deleted or marked as reviewed. A record goes in with guardar, which gives it its number; that
 * number is then the handle for anotarDestino and borrar, and todas reads the records back, oldest
 * first. darPorRevisada turns a record into an audit row, and revisadas lists those rows.
 * Statements on the table run through onTable, which creates it on first need and carries over the
 * rows of the older one. guardar opens no transaction of its own, while darPorRevisada does.
 */
#include "core/OperacionPendiente.h"

#include "platform/storage/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace vexa::pendientes {

namespace {
// Returns false in every case, so a caller can report and leave in one statement. The verb phrase
// in what completes the Spanish sentence: "borrar" gives "No se pudo borrar la operacion
// pendiente: ...". It reads the query's last error, so call it before that query runs anything
// else.
bool fail(const QSqlQuery& query, const QString& what, storage::Error* error) {
    if (error) {
        error->code = storage::code::FileSystemError;
        error->message =
            QStringLiteral("No se pudo %1 la operacion pendiente: %2").arg(what, query.lastError().text());
    }
    return false;
}

// Qt binds a null QString as SQL NULL, which the NOT NULL columns refuse; an empty string that is
// not null is accepted.
QString text(const QString& t) { return t.isNull() ? QString(QLatin1String("")) : t; }

// Hours are stored as UTC text of fixed width, year first and milliseconds last, so ORDER BY Hora
// on the text is also order in time, whatever the terminal's time zone.
QString hora(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Records of the top-up's own table of older versions become records of this one, in one transaction.
bool migrarVentaPendiente(QSqlQuery& query, storage::Error* error) {
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'VentaPendiente'")))
        return fail(query, QStringLiteral("preparar la tabla de"), error);
    // With no older table there is nothing to carry over, which also makes a repeated call
    // harmless.
    if (!query.next())
        return true;
    // SQLite refuses to drop a table while a SELECT is still open on the connection, so the lookup
    // is closed before the move starts.
    query.finish();
    return storage::Database::inTransaction(
        [&] {
            // Id is left out, so SQLite numbers the rows as they arrive, in order of Hora and
            // Correlativo. The older amounts are whole units and become cents: 25 is stored as
            // 2500. Columns the older table lacks get '' because they are NOT NULL, and its three
            // fields without a column here go into Datos as JSON.
            if (!query.exec(QStringLiteral(
                    "INSERT INTO OperacionPendiente (Clase, Operacion, Cia, Ventana, Telefono, Contrato, Aviso, "
                    "Recibo, Identidad, Producto, Monto, Moneda, Documento, Correlativo, Vendedor, NombreVendedor, "
                    "Hora, Datos) "
                    "SELECT 'recarga', Operacion, Cia, 'wnTeleMas', Telefono, '', '', '', '', '', Monto * 100, '', "
                    "Documento, Correlativo, Vendedor, NombreVendedor, Hora, "
                    "json_object('NombreFavorito', NombreFavorito, 'ImprimirEnIngles', ImprimirEnIngles, "
                    "'RecargarDeNuevo', RecargarDeNuevo) FROM VentaPendiente ORDER BY Hora, Correlativo"))) {
                fail(query, QStringLiteral("trasladar"), error);
                return false;
            }
            // The drop belongs to the same transaction as the copy: if the older table outlived a
            // committed copy, the next call would copy its rows again.
            if (!query.exec(QStringLiteral("DROP TABLE VentaPendiente"))) {
                fail(query, QStringLiteral("trasladar"), error);
                return false;
            }
            return true;
        },
        error);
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
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS OperacionPendiente ("
                                   "Id INTEGER PRIMARY KEY NOT NULL, Clase TEXT NOT NULL, Operacion TEXT NOT NULL, "
                                   "Cia TEXT NOT NULL, Ventana TEXT NOT NULL, Telefono TEXT NOT NULL, "
                                   "Contrato TEXT NOT NULL, Aviso TEXT NOT NULL, Recibo TEXT NOT NULL, "
                                   "Identidad TEXT NOT NULL, Producto TEXT NOT NULL, Monto INTEGER NOT NULL, "
                                   "Moneda TEXT NOT NULL, Documento TEXT NOT NULL, Correlativo INTEGER NOT NULL, "
                                   "Vendedor TEXT NOT NULL, NombreVendedor TEXT NOT NULL, Hora TEXT NOT NULL, "
                                   "Datos TEXT NOT NULL)")))
        return fail(query, QStringLiteral("preparar la tabla de"), error);
    // Runs after the CREATE because the move inserts into the new table.
    return migrarVentaPendiente(query, error);
}

// Runs `run` on the kept statement of `sql` (prepared once per connection: a sale writes here twice). The table
// is made (and the records of the older table carried over) the first time a statement finds it missing, not
// checked before every statement.
template <typename Run> bool onTable(const QString& what, const QString& sql, Run run, storage::Error* error) {
    if (!storage::Database::connection().isValid())
        return ensureTable(error); // says why
    // Two passes at most. The second prepares the statement anew, since the first could not be
    // prepared, or run, without its table. As run may be called twice, it must leave no partial
    // result behind when it fails.
    for (bool retried = false;; retried = true) {
        storage::KeptStatement st(sql);
        QSqlQuery& query = st.query();
        if (st.prepared() && run(st))
            return true;
        // Only SQLite's missing-table message earns a second pass; another error, or the same one
        // again after the table was made, goes to the caller.
        if (retried || !query.lastError().text().contains(QLatin1String("no such table")))
            return fail(query, what, error);
        if (!ensureTable(error))
            return false;
    }
}

// The operation as the clerk knows it: the product sold or the service paid, never the window's inner name.
QString nombreOperacion(const OperacionPendiente& op) {
    // For top-ups the company alone picks the name, and one that is neither FMOVIL nor TUYO is
    // shown as Kolbi.
    if (op.Clase == clase::Recarga) {
        if (op.Cia == QLatin1String("FMOVIL"))
            return QStringLiteral("Recarga Full Movil");
        if (op.Cia == QLatin1String("TUYO"))
            return QStringLiteral("Recarga Tuyo");
        return QStringLiteral("Recarga Kolbi");
    }
    static const QHash<QString, QString> nombres = {
        {clase::PinIce, QStringLiteral("PIN ICE")},
        {clase::TarjetaIce, QStringLiteral("Tarjeta ICE")},
        {clase::PinInternet, QStringLiteral("PIN de internet")},
        {clase::VentaPines, QStringLiteral("Venta de PIN")},
        {clase::TelePlusCobro, QStringLiteral("Cobro TelePlus")},
        {clase::TelePlusActivacion, QStringLiteral("Activacion TelePlus")},
        {clase::RegistroUnico, QStringLiteral("Pago Registro Unico")},
        {clase::Yuplon, QStringLiteral("Cupon Yuplon")},
        {clase::PremioJps, QStringLiteral("Cambio de premio JPS")},
        {clase::PagoSanaa, QStringLiteral("Pago SANAA")},
        {clase::ReversoSanaa, QStringLiteral("Reversion SANAA")},
    };
    // A class absent from the list is shown by its own code. VentaPines with company "ABC" gives
    // "Venta de PIN (ABC)", while PagoSanaa with "Sanaa" stays "Pago SANAA", as case is ignored.
    const auto n = nombres.constFind(op.Clase);
    if (n == nombres.constEnd())
        return op.Clase;
    // With the company, unless the name says it already.
    return op.Cia.isEmpty() || n.value().contains(op.Cia, Qt::CaseInsensitive)
               ? n.value()
               : n.value() + QStringLiteral(" (") + op.Cia + QLatin1Char(')');
}
} // namespace

bool guardar(OperacionPendiente& op, storage::Error* error) {
    // The number is the largest one plus one, inside the caller's transaction.
    qint64 id = 0;
    // An empty table gives 1. Numbers are not unique over time: with 1, 2 and 3 stored the next is
    // 4, but once 3 is deleted the next is 3 again.
    if (!onTable(QStringLiteral("numerar"), QStringLiteral("SELECT COALESCE(MAX(Id), 0) + 1 FROM OperacionPendiente"),
                 [&id](storage::KeptStatement& st) {
                     if (!st.query().exec() || !st.query().next())
                         return false;
                     id = st.query().value(0).toLongLong();
                     return true;
                 },
                 error))
        return false;
    // The values are bound by position, so their order must match the column list of the INSERT
    // below: 19 columns, 19 marks, 19 values.
    QVector<QVariant> values;
    values << id;
    for (const QString* t : {&op.Clase, &op.Operacion, &op.Cia, &op.Ventana, &op.Telefono, &op.Contrato, &op.Aviso,
                             &op.Recibo, &op.Identidad, &op.Producto})
        values << text(*t);
    // An operation without a valid Hora is stored with the current time; op.Hora itself is left as
    // it was.
    values << op.Monto << text(op.Moneda) << text(op.Documento) << op.Correlativo << text(op.Vendedor)
           << text(op.NombreVendedor) << hora(op.Hora.isValid() ? op.Hora : QDateTime::currentDateTimeUtc())
           << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(op.Datos)).toJson(QJsonDocument::Compact));
    if (!onTable(QStringLiteral("guardar"),
                 QStringLiteral("INSERT INTO OperacionPendiente (Id, Clase, Operacion, Cia, Ventana, Telefono, "
                                "Contrato, Aviso, Recibo, Identidad, Producto, Monto, Moneda, Documento, "
                                "Correlativo, Vendedor, NombreVendedor, Hora, Datos) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 [&values](storage::KeptStatement& st) {
                     st.bind(values);
                     return st.query().exec();
                 },
                 error))
        return false;
    // Set only once the row is in, so a failed call leaves op unchanged.
    op.Id = id;
    return true;
}

// Deleting a number that is not in the table also returns true, since the statement runs and
// simply matches no row.
bool borrar(qint64 id, storage::Error* error) {
    return onTable(QStringLiteral("borrar"), QStringLiteral("DELETE FROM OperacionPendiente WHERE Id = ?"),
                   [id](storage::KeptStatement& st) {
                       st.bind({id});
                       return st.query().exec();
                   },
                   error);
}

// json_set adds the two keys to Datos or overwrites them and leaves its other keys alone, so the
// record need not be read first. The key names are placed in the SQL text; the values are bound.
bool anotarDestino(qint64 id, const QString& host, quint16 puerto, storage::Error* error) {
    return onTable(QStringLiteral("anotar el servidor de"),
                   QStringLiteral("UPDATE OperacionPendiente SET Datos = json_set(Datos, '$.%1', ?, '$.%2', ?) "
                                  "WHERE Id = ?")
                       .arg(DatoHost, DatoPuerto),
                   [&](storage::KeptStatement& st) {
                       st.bind({text(host), int(puerto), id});
                       return st.query().exec();
                   },
                   error);
}

// The list is empty both when nothing is pending and when the read fails; only error tells the two
// apart.
QVector<OperacionPendiente> todas(storage::Error* error) {
    QVector<OperacionPendiente> out;
    onTable(QStringLiteral("leer"),
            QStringLiteral("SELECT Id, Clase, Operacion, Cia, Ventana, Telefono, Contrato, Aviso, Recibo, Identidad, "
                           "Producto, Monto, Moneda, Documento, Correlativo, Vendedor, NombreVendedor, Hora, Datos "
                           "FROM OperacionPendiente ORDER BY Hora, Id"),
            [&out](storage::KeptStatement& st) {
                QSqlQuery& query = st.query();
                // Nothing is appended before exec succeeds, so a second pass of onTable cannot
                // duplicate entries.
                if (!query.exec())
                    return false;
                while (query.next()) {
                    OperacionPendiente op;
                    int i = 0;
                    op.Id = query.value(i++).toLongLong();
                    // The running index ties these fields to the SELECT's column order; a column
                    // added there needs its read at the same place here.
                    for (QString* t : {&op.Clase, &op.Operacion, &op.Cia, &op.Ventana, &op.Telefono, &op.Contrato,
                                       &op.Aviso, &op.Recibo, &op.Identidad, &op.Producto})
                        *t = query.value(i++).toString();
                    op.Monto = query.value(i++).toLongLong();
                    op.Moneda = query.value(i++).toString();
                    op.Documento = query.value(i++).toString();
                    op.Correlativo = query.value(i++).toLongLong();
                    op.Vendedor = query.value(i++).toString();
                    op.NombreVendedor = query.value(i++).toString();
                    op.Hora = QDateTime::fromString(query.value(i++).toString(), Qt::ISODateWithMs);
                    // Text that is not a JSON object yields an empty map, and the record is still
                    // listed.
                    op.Datos =
                        QJsonDocument::fromJson(query.value(i++).toString().toUtf8()).object().toVariantMap();
                    out.append(op);
                }
                return true;
            },
            error);
    return out;
}

bool darPorRevisada(const OperacionPendiente& op, const QString& login, const QString& nombre,
                    const QDateTime& cuando, storage::Error* error) {
    const QDateTime local = cuando.toLocalTime();
    storage::Auditoria fila;
    fila.FECHA = storage::clock::dayNumber(local.date());
    fila.HORA = storage::clock::timeNumber(local.time());
    fila.NUMEROVENDEDOR = login.trimmed();
    fila.CORRELATIVO = op.Correlativo;
    fila.TIPO = TipoRevisada;
    QString texto = detalles(op);
    // The last four texts go in through a single arg call, so a percent sign with a digit inside a
    // name or a detail is not taken for a place marker. The bars that detalles puts between fields
    // become "; ".
    fila.EVENTO = QStringLiteral("Operacion pendiente %1 dada por revisada por %2 (%3) el %4: %5")
                      .arg(op.Id)
                      .arg(login.trimmed(), nombre.trimmed(),
                           local.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                           texto.replace(QLatin1Char('|'), QStringLiteral("; ")));
    // Deletion and audit row stand or fall together: an operation must not vanish without its
    // trace, nor be recorded as reviewed while still pending.
    return storage::Database::inTransaction(
        [&] {
            if (!borrar(op.Id, error))
                return false;
            storage::TypedTable<storage::Auditoria> t;
            if (t.open() && t.add(fila))
                return true;
            if (error)
                *error = t.error();
            return false;
        },
        error);
}

QVector<storage::Auditoria> revisadas(storage::Error* error) {
    storage::TypedTable<storage::Auditoria> t;
    QVector<storage::Auditoria> filas;
    if (t.open())
        filas = t.list(QStringLiteral("AUD:XAUDTIPO"), {TipoRevisada});
    if (t.error() && error)
        *error = t.error();
    // Sorted by row number, whatever order the key returns among rows of the same type.
    std::sort(filas.begin(), filas.end(), [](const auto& a, const auto& b) { return a.rowId < b.rowId; });
    return filas;
}

QString montoTexto(const OperacionPendiente& op) {
    // The sign is set aside first, so that neither the grouping nor the remainder sees it: -5
    // cents gives "-0.05".
    const qint64 v = op.Monto < 0 ? -op.Monto : op.Monto;
    QString entero = QString::number(v / 100);
    // Commas go in from the right, so the positions still to come do not shift: 123456789 cents
    // has "1234567", which becomes "1234,567" and then "1,234,567", giving "1,234,567.89".
    // Stopping above 0 keeps "123" free of a leading comma.
    for (int i = entero.size() - 3; i > 0; i -= 3)
        entero.insert(i, QLatin1Char(','));
    const QString t = (op.Monto < 0 ? QStringLiteral("-") : QString()) + entero + QLatin1Char('.') +
                      QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
    return op.Moneda == QLatin1String("USD") ? QStringLiteral("US$ ") + t : t;
}

// Fields are joined by a bar, and darPorRevisada relies on that separator. Empty texts are
// skipped, but the hour, in local time, is shown in every case, and so is the amount, even zero,
// except for prize claims.
QString detalles(const OperacionPendiente& op) {
    QStringList l;
    l << nombreOperacion(op);
    auto add = [&l](const char* etiqueta, const QString& v) {
        if (!v.isEmpty())
            l << QString::fromLatin1(etiqueta) + QStringLiteral(": ") + v;
    };
    // A prize claim is written before the prize is known: its game and receipt, and no amount.
    const bool premio = op.Clase == clase::PremioJps;
    add(premio ? "Juego" : "Producto", op.Producto);
    add("Telefono", op.Telefono);
    add("Contrato", op.Contrato);
    add("Aviso", op.Aviso);
    add(premio ? "Comprobante" : "Recibo", op.Recibo);
    add("Identificacion", op.Identidad);
    if (!premio)
        l << QStringLiteral("Monto: ") + montoTexto(op);
    add("Documento", op.Documento);
    add("Vendedor", op.Vendedor);
    l << QStringLiteral("Hora: ") + op.Hora.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return l.join(QLatin1Char('|'));
}

} // namespace vexa::pendientes
