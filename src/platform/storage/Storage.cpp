/*
 * Carries each row operation from a table label to SQL on the calling thread's connection and
 * back. Apart from validate(), which reads only the dictionary, an operation first passes through
 * ready(), directly or through the method it delegates to; that clears error_, opens the
 * connection and brings the table to its layout. Writes then convert the record to stored values
 * inside one transaction, which is rolled back at the first failing step. Reads build their
 * conditions from the leading fields of a key, fetch stored rows and convert them back. Failures
 * are returned as false, nullopt, an empty list or 0, and error() tells them from a result that is
 * merely empty.
 */
#include "platform/storage/Storage.h"

#include "platform/SecretBox.h"
#include "platform/storage/TableLayer.h"

// Access to one table: add, put, remove with their keys and relations, and the reads by key or in file order.
// The connection is in Connection.cpp, the stored form of rows in StoredRows.cpp, creation and upgrade in
// Schema.cpp, keys and relations in Relations.cpp.

namespace vexa::storage {

using namespace detail;

namespace {

// Field validations declared for a table: the field must hold one of the listed values.
struct FieldRule {
    // Compared with the name the table is stored under, so a label that shares another table's
    // rows is held to the same rules.
    const char* table;
    const char* field;
    // Compared as text and case-sensitively, after a text field is cut to its width or a number is
    // written in decimal digits.
    QStringList allowed;
    // Plays no part in the check, so it may name things differently: TipoImpresora accepts 0 to 3
    // while the message lists printer names.
    const char* shown; // the list as the message shows it
};

const QVector<FieldRule>& fieldRules() {
    static const QVector<FieldRule> rules = {
        {"Configuracion",
         "TipoImpresora",
         {"0", "1", "2", "3"},
         "'TM220','TM950','Epson LX','Olivetti PR2E'"},
        {"Configuracion",
         "PuertoSerial",
         {"com1", "com2", "com3", "com4", "com5", "com6", "com7"},
         "'com1','com2','com3','com4','com5','Com6','Com7'"},
        {"Configuracion", "Paridad", {"N", "Y"}, "'N','Y'"},
        {"Configuracion", "DataBits", {"8", "7"}, "'8','7'"},
        {"Configuracion", "StopBit", {"0", "1"}, "'0','1'"},
    };
    return rules;
}

} // namespace

// ---- Table --------------------------------------------------------------------------------------------

Table::Table(const QString& label) : label_(label) {}

// The gate before the database is touched. The first successful pass for a stored table checks its
// layout and creates or upgrades it if needed; tdb.ready remembers that, and later passes stop
// after the label, connection and key checks.
bool Table::ready() {
    // Must come first: callers read error_ after an operation, and get() decides by it whether
    // list() failed, so an old error may not survive into a new call.
    error_ = Error();
    const TableDef* def = findTable(label_);
    if (!def) {
        error_ = makeError(code::FileNotFound, QStringLiteral("La tabla %1 no existe.").arg(label_));
        return false;
    }
    if (!ensureConnection(&error_))
        return false;
    for (const FieldDef& f : def->fields) {
        // Stands before the tdb.ready shortcut, so it is tested on every operation. One secret
        // field is enough to refuse the whole table without a key, even for reads that want other
        // fields.
        if (f.secret && !SecretBox::isSetUp()) {
            error_ =
                makeError(code::SecretKey,
                          QStringLiteral("No se puede abrir la tabla %1: falta la llave de esta instalacion "
                                         "para proteger sus datos secretos.")
                              .arg(def->label));
            return false;
        }
    }
    // Layout and readiness belong to the table that holds the rows. aVentas and Ventas therefore
    // share one entry in tdb.ready, and whichever is used first does the work for both.
    const TableDef* stored = findTable(def->storedIn());
    if (tdb.ready.contains(stored->label))
        return true;
    // Reading only when the table is there in its layout (a reader never waits for a writer's lock).
    bool exists = false;
    int recorded = -1;
    // A negative version in the dictionary marks a table without an upgrade check: its recorded
    // version is not read, and being there is enough.
    if (!tableExists(stored->label, &exists, &error_) ||
        (exists && stored->version >= 0 && !recordedVersion(stored->label, &recorded, &error_)))
        return false;
    // Tested before any write. With version 3 recorded and version 2 in the dictionary the table
    // is refused, since createOrUpgrade() further down would otherwise be run on it.
    if (exists && recorded > stored->version && stored->version >= 0) {
        error_ = newerLayoutError(tdb.path, stored->label, recorded, stored->version);
        return false;
    }
    if (exists && (stored->version < 0 || recorded == stored->version)) {
        tdb.ready.insert(stored->label);
        return true;
    }
    // Create or upgrade in one transaction; a failure leaves the file as it was.
    if (!Database::begin(&error_))
        return false;
    if (!createOrUpgrade(*stored, &error_)) {
        Database::rollback();
        return false;
    }
    if (!Database::commit(&error_))
        return false;
    // Noted only after the commit, so a creation or upgrade that failed is tried again by the next
    // operation.
    tdb.ready.insert(stored->label);
    return true;
}

bool Table::open() {
    return ready();
}

// On success r holds what a later read would give: the new rowId, the automatic number and the
// texts as cut. The number is set before the insert, so r can already carry it when a later step
// fails.
bool Table::add(Record& r) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    if (!Database::begin(&error_))
        return false;
    auto work = [&]() {
        if (const KeyDef* k = def.autoNumberKey()) {
            // One more than the highest number present: an empty table gives 1, a highest number
            // of 41 gives 42. Deleting the row with the highest number makes that number available
            // again. It is read in the same transaction as the insert.
            Statement st(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                             .arg(q(k->fields.first()), q(def.storedIn())));
            QSqlQuery& query = st.query();
            if (!query.exec() || !query.next()) {
                error_ =
                    sqlError(QStringLiteral("numerar un registro de %1").arg(def.label), query.lastError());
                return false;
            }
            // Replaces whatever the caller had put in the field.
            r.set(k->fields.first(), query.value(0).toLongLong());
        }
        StoredRow row;
        if (!toStoredRow(def, r, &row, &error_))
            return false;
        // A record read earlier still carries the position of its old row; zero marks this one as
        // not yet in the table before the unique keys are checked.
        row.rowId = 0;
        if (!checkUnique(def, row, &error_))
            return false;
        Statement st(insertSql(def));
        QSqlQuery& query = st.query();
        st.bind(row.values);
        if (!exec(query, QStringLiteral("agregar un registro a %1").arg(def.label), &error_))
            return false;
        row.rowId = query.lastInsertId().toLongLong();
        // Converted back before the commit, so a value that cannot be read again undoes the insert
        // as well.
        return toRecord(def, row, &r, &error_);
    };
    if (!work()) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

// Writes every column of the row. A field missing from r is stored as its empty value, so r should
// come from a full read and not from getFields().
bool Table::put(const Record& r) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    if (!Database::begin(&error_))
        return false;
    // The old row is read only where a relation carries its linking values to children (or refuses their
    // change); otherwise only its presence is checked, so a wide row (Configuracion) is not read twice.
    const bool rules = hasUpdateRules(def);
    StoredRow oldRow, newRow;
    // The steps run in this order and stop at the first failure. Without update rules oldRow stays
    // unfilled and newRow is passed in its place, so old and new linking values are the same.
    const bool ok = (rules ? readRow(def, r.rowId, &oldRow, &error_) : rowExists(def, r.rowId, &error_)) &&
                    toStoredRow(def, r, &newRow, &error_) &&
                    updateRow(def, rules ? oldRow : newRow, newRow, 0, &error_);
    if (!ok) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

bool Table::putFields(const Record& r, const QStringList& fields) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    QStringList sets;
    QVector<QVariant> values;
    for (const QString& name : fields) {
        const FieldDef* f = def.field(name);
        if (!f) {
            error_ = makeError(code::InvalidKey,
                               QStringLiteral("El campo %1 no existe en la tabla %2.").arg(name, def.label));
            return false;
        }
        // Hands over before this method begins a transaction, because put() begins its own. On
        // this path the other fields of r are written too, so they must be filled in.
        if (keyOrLinkField(def, f->name))
            return put(r);
        QVariant v;
        if (!toStored(*f, r.value(f->name), &v, def.label, &error_))
            return false;
        sets << q(f->name) + QStringLiteral(" = ?");
        values << v;
    }
    if (!Database::begin(&error_))
        return false;
    bool ok = rowExists(def, r.rowId, &error_);
    // With an empty field list nothing is updated, but a missing row is still reported.
    if (ok && !sets.isEmpty()) {
        Statement st(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                         .arg(q(def.storedIn()), sets.join(QLatin1String(", "))));
        // The placeholders follow the SET list and then the WHERE, so rowId goes last: two fields
        // make three values.
        st.bind(values << QVariant(r.rowId));
        ok = exec(st.query(), QStringLiteral("cambiar un registro de %1").arg(def.label), &error_);
    }
    if (!ok) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

// Only r.rowId matters here. The row is read again so that deleteRow() works from the values in
// the table, not from those the caller may have changed in r.
bool Table::remove(const Record& r) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    if (!Database::begin(&error_))
        return false;
    StoredRow row;
    if (!readRow(def, r.rowId, &row, &error_) || !deleteRow(def, row, 0, &error_)) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

// Needs no connection and creates nothing. It stops at the first rule that fails, and a table with
// no rules passes.
bool Table::validate(const Record& r) {
    error_ = Error();
    const TableDef* def = findTable(label_);
    if (!def) {
        error_ = makeError(code::FileNotFound, QStringLiteral("La tabla %1 no existe.").arg(label_));
        return false;
    }
    for (const FieldRule& rule : fieldRules()) {
        if (def->storedIn() != QLatin1String(rule.table))
            continue;
        // A rule has to name a field the dictionary declares for its table, since f is used
        // directly.
        const FieldDef* f = def->field(QString::fromLatin1(rule.field));
        // Checks the value in the form toStored() would write: for a STRING field wide enough, "N
        // " counts as "N". A missing number reads as 0, while a missing text is empty and matches
        // no list.
        QString value = f->isText() ? cutText(*f, r.text(f->name)) : QString::number(r.number(f->name));
        if (!rule.allowed.contains(value)) {
            error_ = makeError(code::FieldNotInList,
                               QStringLiteral("El valor del campo %1:%2 debe estar en esta lista : %3.")
                                   .arg(def->prefix, f->name, QString::fromLatin1(rule.shown)),
                               QStringLiteral("Error en Valor"));
            return false;
        }
    }
    return true;
}

// The rules run first; when one refuses the value, add() is not reached and the error of
// validate() stays.
bool Table::addValidated(Record& r) {
    return validate(r) && add(r);
}

bool Table::putValidated(const Record& r) {
    return validate(r) && put(r);
}

namespace {

Error keySizeError(const TableDef& def, const KeyDef& k, qsizetype given) {
    return makeError(code::InvalidKey,
                     QStringLiteral("La clave %1 de la tabla %2 tiene %3 campos y se dieron %4 valores.")
                         .arg(k.name, def.label)
                         .arg(k.fields.size())
                         .arg(given));
}

Error noRowError(const TableDef& def, const KeyDef& k) {
    return makeError(code::RecordNotFound, QStringLiteral("No se encontro el registro en la tabla %1 (clave \"%2\").")
                                               .arg(def.label, k.description));
}

// The key named `keyName` of the table; null with *error when it has none of that name.
const KeyDef* keyNamed(const TableDef& def, const QString& keyName, Error* error) {
    const KeyDef* k = def.key(keyName);
    if (!k)
        *error = makeError(code::InvalidKey,
                           QStringLiteral("La clave %1 no existe en la tabla %2.").arg(keyName, def.label));
    return k;
}

// The first values.size() fields of the key (their column names) and the values as stored; false with
// *error when a value cannot be stored in its field.
bool keyPrefix(const TableDef& def, const KeyDef& k, const QVariantList& values, QStringList* fields,
               QVector<QVariant>* stored, Error* error) {
    // The caller must have made sure there are no more values than key fields. Passing them
    // through toStored() gives them the form of the column, so "AB " finds the "AB" held by a
    // STRING(3).
    for (int i = 0; i < values.size(); ++i) {
        const FieldDef* f = def.field(k.fields.at(i));
        QVariant v;
        if (!toStored(*f, values.at(i), &v, def.label, error))
            return false;
        *fields << f->name;
        *stored << v;
    }
    return true;
}

} // namespace

std::optional<Record> Table::get(const QString& keyName, const QVariantList& values) {
    QVector<Record> rows = list(keyName, values, Order::Ascending, 1);
    // An empty list alone does not tell a failure from no match. Past this point list() has found
    // both the table and the key, so def and k are not null.
    if (error_)
        return std::nullopt;
    const TableDef* def = findTable(label_);
    const KeyDef* k = def->key(keyName);
    // list() accepts fewer values than the key has fields, so the exact count is checked here: one
    // value for a two-field key is refused even if rows matched.
    if (values.size() != k->fields.size()) {
        error_ = keySizeError(*def, *k, values.size());
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        error_ = noRowError(*def, *k);
        return std::nullopt;
    }
    return rows.first();
}

std::optional<Record> Table::getFields(const QString& keyName, const QVariantList& values,
                                       const QStringList& fields) {
    if (!ready())
        return std::nullopt;
    const TableDef& def = *findTable(label_);
    const KeyDef* k = keyNamed(def, keyName, &error_);
    if (!k)
        return std::nullopt;
    if (values.size() != k->fields.size()) {
        error_ = keySizeError(def, *k, values.size());
        return std::nullopt;
    }
    QVector<const FieldDef*> wanted;
    // rowid takes column 0, so the field at position i of wanted is read from column i + 1.
    QStringList columns{QStringLiteral("rowid")};
    for (const QString& name : fields) {
        const FieldDef* f = def.field(name);
        if (!f) {
            error_ = makeError(code::InvalidKey,
                               QStringLiteral("El campo %1 no existe en la tabla %2.").arg(name, def.label));
            return std::nullopt;
        }
        wanted << f;
        columns << q(f->name);
    }
    // The row get() reads: the first in the key's order.
    QStringList keyFields;
    QVector<QVariant> bound;
    if (!keyPrefix(def, *k, values, &keyFields, &bound, &error_))
        return std::nullopt;
    QStringList conditions;
    QStringList orderBy;
    for (const QString& f : keyFields) {
        conditions << q(f) + QStringLiteral(" = ?");
        orderBy << q(f);
    }
    // The conditions fix all the key fields, so among rows with equal keys rowid decides and the
    // lowest one is returned, as in get().
    orderBy << QStringLiteral("rowid");
    Statement st(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                     .arg(columns.join(QLatin1String(", ")), q(def.storedIn()),
                          conditions.join(QLatin1String(" AND ")), orderBy.join(QLatin1String(", "))));
    QSqlQuery& query = st.query();
    if (!st.prepared()) {
        error_ = sqlError(QStringLiteral("leer la tabla %1").arg(def.label), query.lastError());
        return std::nullopt;
    }
    st.bind(bound);
    if (!exec(query, QStringLiteral("leer la tabla %1").arg(def.label), &error_))
        return std::nullopt;
    if (!query.next()) {
        error_ = noRowError(def, *k);
        return std::nullopt;
    }
    Record r;
    r.rowId = query.value(0).toLongLong();
    for (int i = 0; i < wanted.size(); ++i) {
        QVariant v;
        if (!fromStored(*wanted.at(i), query.value(i + 1), &v, def.label, &error_))
            return std::nullopt;
        r.set(wanted.at(i)->name, v);
    }
    return r;
}

QVector<Record> Table::list(const QString& keyName, const QVariantList& prefix, Order order, int limit) {
    if (!ready())
        return {};
    const TableDef& def = *findTable(label_);
    const KeyDef* k = keyNamed(def, keyName, &error_);
    if (!k)
        return {};
    if (prefix.size() > k->fields.size()) {
        error_ = keySizeError(def, *k, prefix.size());
        return {};
    }
    QStringList fields;
    QVector<QVariant> values;
    if (!keyPrefix(def, *k, prefix, &fields, &values, &error_))
        return {};
    const QString dir = order == Order::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList orderBy;
    // Sorts by all fields of the key, not just those in the prefix. rowid follows the same
    // direction, so Descending with limit 1 gives the highest key and, among equal keys, the
    // highest rowid.
    for (const QString& f : k->fields)
        orderBy << q(f) + dir;
    orderBy << QStringLiteral("rowid") + dir;
    QVector<StoredRow> rows;
    if (!selectRows(def, fields, values, orderBy.join(", "), limit, &rows, &error_))
        return {};
    QVector<Record> out;
    out.reserve(rows.size());
    for (const StoredRow& row : rows) {
        Record r;
        // One row that cannot be converted discards the whole result, so a caller does not take a
        // partial list for a complete one.
        if (!toRecord(def, row, &r, &error_))
            return {};
        out.push_back(r);
    }
    return out;
}

QVector<Record> Table::all() {
    if (!ready())
        return {};
    const TableDef& def = *findTable(label_);
    QVector<StoredRow> rows;
    if (!selectRows(def, {}, {}, QStringLiteral("rowid"), 0, &rows, &error_))
        return {};
    QVector<Record> out;
    for (const StoredRow& row : rows) {
        Record r;
        if (!toRecord(def, row, &r, &error_))
            return {};
        out.push_back(r);
    }
    return out;
}

std::optional<Record> Table::last() {
    if (!ready())
        return std::nullopt;
    const TableDef& def = *findTable(label_);
    QVector<StoredRow> rows;
    // A failed read and an empty table both give nullopt; only the failure sets error().
    if (!selectRows(def, {}, {}, QStringLiteral("rowid DESC"), 1, &rows, &error_) || rows.isEmpty())
        return std::nullopt;
    Record r;
    if (!toRecord(def, rows.first(), &r, &error_))
        return std::nullopt;
    return r;
}

// Counts the rows in the database without converting them. A result of 0 may also mean failure, so
// check error().
qint64 Table::count() {
    if (!ready())
        return 0;
    const TableDef& def = *findTable(label_);
    QSqlQuery query(threadConnection());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(def.storedIn()))) || !query.next()) {
        error_ = sqlError(QStringLiteral("contar la tabla %1").arg(def.label), query.lastError());
        return 0;
    }
    return query.value(0).toLongLong();
}

} // namespace vexa::storage
