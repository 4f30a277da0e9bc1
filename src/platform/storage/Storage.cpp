#include "platform/storage/Storage.h"

#include "platform/SecretBox.h"
#include "platform/storage/Dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <memory>

// How the tables sit in vexa.db:
// - one SQL table per table of the dictionary, named by its label (aVentas uses Ventas'); the row's position
//   is SQLite's rowid (never VACUUM the file: that may renumber rowids of tables without an integer key);
// - one column per field, named without the prefix: texts TEXT (STRING without its trailing blanks),
//   numbers, DECIMAL (scaled), DATE and TIME INTEGER, a DIM(n) field one TEXT column of n integers separated
//   by commas, a secret field a BLOB sealed with the installation key (an empty blob is an empty text);
// - one SQL index per key, named by the key (with its prefix), UNIQUE for unique and primary keys;
// - vexa_layout(label, version): the layout version of every versioned table. Tables opened without an
//   upgrade check have no row there.

namespace vexa::storage {

namespace {

const QString kFileName = QStringLiteral("vexa.db");
const QString kLayoutTable = QStringLiteral("vexa_layout");
constexpr int kBusyTimeoutMs = 10000;

// A prepared statement kept on the thread's connection (see Statement).
struct CachedStatement {
    QSqlQuery query;
    bool busy = false; // in use by a Statement
};

// The calling thread's connection. Closed at thread end when the thread did not close it.
struct ThreadDb {
    QString name; // connection name; empty when closed
    QString path;
    int depth = 0;       // transaction nesting: 1 = BEGIN, more = savepoints
    QSet<QString> ready; // SQL tables created / upgraded / checked on this connection
    QHash<QString, std::shared_ptr<CachedStatement>> statements; // by SQL text
    ~ThreadDb();
};

thread_local ThreadDb tdb;

// Process-wide: how many connections each file has (the first one checks the file), and the file the
// process opened last (threads that use a table without opening it take that one).
QMutex gMutex;
QHash<QString, int> gOpenCount;
QString gProcessPath; // the file most recently opened by any thread
std::atomic<quint64> gConnectionSerial{0};

QString q(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

Error makeError(int c, const QString& message, const QString& title = QStringLiteral("Error de archivo")) {
    Error e;
    e.code = c;
    e.message = message;
    e.title = title;
    return e;
}

void setError(Error* out, const Error& e) {
    if (out)
        *out = e;
}

Error sqlError(const QString& what, const QSqlError& err) {
    return makeError(code::FileSystemError, QStringLiteral("Error de la base de datos %1 al %2: %3")
                                                .arg(native(tdb.path), what, err.text().trimmed()));
}

QSqlDatabase threadConnection() {
    if (tdb.name.isEmpty())
        return {};
    return QSqlDatabase::database(tdb.name, false);
}

// A statement of the thread's connection for one SQL text, prepared once per connection and kept: the
// table layer runs the same few texts for every row, and parsing them again each time was most of the
// cost of a small read or write. The statement is reset when the Statement ends, so it holds no read
// snapshot or lock between uses; a text already in use (a nested use) gets a statement of its own.
// Bind every placeholder by position (bind()): the values of the previous use are still set.
class Statement {
public:
    explicit Statement(const QString& sql) {
        std::shared_ptr<CachedStatement> cached = tdb.statements.value(sql);
        if (cached && !cached->busy) {
            held_ = cached;
        } else {
            held_ = std::make_shared<CachedStatement>();
            held_->query = QSqlQuery(threadConnection());
            held_->query.setForwardOnly(true);
            prepared_ = held_->query.prepare(sql);
            if (prepared_ && !cached && !tdb.name.isEmpty()) {
                if (tdb.statements.size() >= kMaxStatements)
                    tdb.statements.clear();
                tdb.statements.insert(sql, held_);
            }
        }
        held_->busy = true;
    }
    ~Statement() {
        held_->query.finish();
        held_->busy = false;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return prepared_; }
    QSqlQuery& query() { return held_->query; }
    void bind(const QVector<QVariant>& values) {
        for (int i = 0; i < values.size(); ++i)
            held_->query.bindValue(i, values.at(i));
    }

private:
    static constexpr int kMaxStatements = 256;
    std::shared_ptr<CachedStatement> held_;
    bool prepared_ = true;
};

bool exec(QSqlQuery& query, const QString& what, Error* error) {
    if (query.exec())
        return true;
    setError(error, sqlError(what, query.lastError()));
    return false;
}

bool execText(const QString& sql, const QString& what, Error* error) {
    QSqlQuery query(threadConnection());
    if (query.exec(sql))
        return true;
    setError(error, sqlError(what, query.lastError()));
    return false;
}

// A statement without parameters that runs again and again (BEGIN, COMMIT, a savepoint).
bool execKept(const QString& sql, const QString& what, Error* error) {
    Statement st(sql);
    return exec(st.query(), what, error);
}

void closeConnection() {
    if (tdb.name.isEmpty())
        return;
    const QString name = tdb.name;
    {
        tdb.statements.clear(); // before the connection closes: they belong to it
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && tdb.depth > 0) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    {
        QMutexLocker lock(&gMutex);
        if (--gOpenCount[tdb.path] <= 0)
            gOpenCount.remove(tdb.path);
    }
    tdb.name.clear();
    tdb.path.clear();
    tdb.depth = 0;
    tdb.ready.clear();
}

ThreadDb::~ThreadDb() {
    closeConnection();
}

// ---- values -------------------------------------------------------------------------------------------

QString cutText(const FieldDef& f, const QString& text) {
    QString s = text.left(f.width());
    if (f.type == FieldType::String) {
        int n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        s.truncate(n);
    }
    return s;
}

QString sqlType(const FieldDef& f) {
    if (f.secret)
        return QStringLiteral("BLOB NOT NULL DEFAULT X''");
    if (f.isText() || f.dim > 0)
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
}

// The record's value of f as it is written: texts cut (and sealed when secret), numbers as integers.
bool toStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error) {
    if (f.dim > 0) {
        const QVariantList list = v.toList();
        QStringList parts;
        for (int i = 0; i < f.dim; ++i)
            parts << QString::number(i < list.size() ? list.at(i).toLongLong() : 0);
        *out = parts.join(QLatin1Char(','));
        return true;
    }
    if (!f.isText()) {
        *out = v.toLongLong();
        return true;
    }
    QString text = cutText(f, v.toString());
    if (text.isNull())
        text = QLatin1String(""); // an empty text, not SQL NULL
    if (!f.secret) {
        *out = text;
        return true;
    }
    if (!SecretBox::isSetUp()) {
        setError(error, makeError(code::SecretKey,
                                  QStringLiteral("No se puede guardar en la tabla %1: falta la llave de esta "
                                                 "instalacion para proteger sus datos secretos.")
                                      .arg(label)));
        return false;
    }
    *out = SecretBox::installation().seal(text.toUtf8());
    return true;
}

// The stored value as the record holds it.
bool fromStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error) {
    if (f.dim > 0) {
        QVariantList list;
        const QStringList parts = v.toString().split(QLatin1Char(','));
        for (int i = 0; i < f.dim; ++i)
            list << (i < parts.size() ? parts.at(i).toLongLong() : qint64(0));
        *out = list;
        return true;
    }
    if (!f.isText()) {
        *out = v.toLongLong();
        return true;
    }
    if (f.secret && v.typeId() == QMetaType::QByteArray) {
        const QByteArray sealed = v.toByteArray();
        if (sealed.isEmpty()) {
            *out = QString();
            return true;
        }
        std::optional<QByteArray> plain;
        if (SecretBox::isSetUp())
            plain = SecretBox::installation().open(sealed);
        if (!plain) {
            setError(error,
                     makeError(code::SecretKey,
                               QStringLiteral("Un dato protegido de la tabla %1 no se puede leer: la llave "
                                              "de esta instalacion no corresponde o el dato esta danado.")
                                   .arg(label)));
            return false;
        }
        *out = QString::fromUtf8(*plain);
        return true;
    }
    QString text = v.toString();
    if (f.type == FieldType::String) { // trailing blanks of a STRING are not significant
        int n = text.size();
        while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
            --n;
        text.truncate(n);
    }
    *out = text;
    return true;
}

// A row as stored: the column values in field order, plus its rowid.
struct StoredRow {
    qint64 rowId = 0;
    QVector<QVariant> values;
};

// The table's columns as a SELECT or INSERT lists them; built once per table and thread.
QString columnList(const TableDef& def) {
    thread_local QHash<const TableDef*, QString> lists;
    auto it = lists.constFind(&def);
    if (it != lists.constEnd())
        return *it;
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << q(f.name);
    return lists.insert(&def, cols.join(QLatin1String(", "))).value();
}

int fieldIndex(const TableDef& def, const QString& name) {
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields.at(i).name == name)
            return i;
    return -1;
}

bool toStoredRow(const TableDef& def, const Record& r, StoredRow* out, Error* error) {
    out->rowId = r.rowId;
    out->values.resize(def.fields.size());
    for (int i = 0; i < def.fields.size(); ++i)
        if (!toStored(def.fields.at(i), r.values.value(def.fields.at(i).name), &out->values[i], def.label,
                      error))
            return false;
    return true;
}

bool toRecord(const TableDef& def, const StoredRow& row, Record* out, Error* error) {
    out->rowId = row.rowId;
    out->values.clear();
    for (int i = 0; i < def.fields.size(); ++i) {
        QVariant v;
        if (!fromStored(def.fields.at(i), row.values.at(i), &v, def.label, error))
            return false;
        out->values.insert(def.fields.at(i).name, v);
    }
    return true;
}

// Reads rows of `def` with a WHERE clause over `fields` (may be empty) and the given order.
bool selectRows(const TableDef& def, const QStringList& fields, const QVector<QVariant>& values,
                const QString& orderBy, int limit, QVector<StoredRow>* out, Error* error) {
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(columnList(def), q(def.storedIn()));
    if (!fields.isEmpty()) {
        QStringList conds;
        for (const QString& f : fields)
            conds << q(f) + QStringLiteral(" = ?");
        sql += QStringLiteral(" WHERE ") + conds.join(QLatin1String(" AND "));
    }
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    Statement st(sql);
    QSqlQuery& query = st.query();
    if (!st.prepared()) {
        setError(error, sqlError(QStringLiteral("leer la tabla %1").arg(def.label), query.lastError()));
        return false;
    }
    st.bind(values);
    if (!exec(query, QStringLiteral("leer la tabla %1").arg(def.label), error))
        return false;
    while (query.next()) {
        StoredRow row;
        row.rowId = query.value(0).toLongLong();
        row.values.resize(def.fields.size());
        for (int i = 0; i < def.fields.size(); ++i)
            row.values[i] = query.value(i + 1);
        out->push_back(row);
    }
    return true;
}

bool tableExists(const QString& sqlName, bool* exists, Error* error) {
    Statement st(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    QSqlQuery& query = st.query();
    st.bind({sqlName});
    if (!exec(query, QStringLiteral("leer el esquema"), error))
        return false;
    *exists = query.next();
    return true;
}

// The recorded layout version; -1 when the table has none.
bool recordedVersion(const QString& label, int* version, Error* error) {
    Statement st(QStringLiteral("SELECT version FROM %1 WHERE label = ?").arg(q(kLayoutTable)));
    QSqlQuery& query = st.query();
    st.bind({label});
    if (!exec(query, QStringLiteral("leer las versiones de las tablas"), error))
        return false;
    *version = query.next() ? query.value(0).toInt() : -1;
    return true;
}

Error newerLayoutError(const QString& path, const QString& label, int recorded, int known) {
    return makeError(
        code::NewerLayout,
        QStringLiteral("El archivo de tablas %1 tiene la tabla %2 en la version %3, mas nueva que la "
                       "que conoce este programa (%4). El archivo no se ha modificado; instale la "
                       "version mas reciente del programa.")
            .arg(native(path), label)
            .arg(recorded)
            .arg(known));
}

bool createIndexes(const TableDef& def, Error* error) {
    for (const KeyDef& k : def.keys) {
        QStringList cols;
        for (const QString& f : k.fields)
            cols << q(f);
        const QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                                .arg(k.isUnique() ? QStringLiteral("UNIQUE ") : QString(), q(k.name),
                                     q(def.label), cols.join(QLatin1String(", ")));
        if (!execText(sql, QStringLiteral("crear la clave %1 de la tabla %2").arg(k.description, def.label),
                      error))
            return false;
    }
    return true;
}

bool writeVersion(const TableDef& def, Error* error) {
    if (def.version < 0)
        return true;
    QSqlQuery query(threadConnection());
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO %1 (label, version) VALUES (?, ?)").arg(q(kLayoutTable)));
    query.addBindValue(def.label);
    query.addBindValue(def.version);
    return exec(query, QStringLiteral("anotar la version de la tabla %1").arg(def.label), error);
}

// Creates the table, or upgrades it when its recorded layout is older, inside the caller's transaction.
bool createOrUpgrade(const TableDef& def, Error* error) {
    bool exists = false;
    if (!tableExists(def.label, &exists, error))
        return false;
    if (!exists) {
        QStringList cols;
        for (const FieldDef& f : def.fields)
            cols << q(f.name) + QLatin1Char(' ') + sqlType(f);
        if (!execText(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(q(def.label), cols.join(QLatin1String(", "))),
                QStringLiteral("crear la tabla %1").arg(def.label), error))
            return false;
        return createIndexes(def, error) && writeVersion(def, error);
    }
    if (def.version < 0)
        return true; // opened without an upgrade check
    int recorded = -1;
    if (!recordedVersion(def.label, &recorded, error))
        return false;
    if (recorded > def.version) {
        setError(error, newerLayoutError(tdb.path, def.label, recorded, def.version));
        return false;
    }
    if (recorded == def.version)
        return true;
    // An older layout (or none recorded): add the missing fields with their empty value, keep the rows.
    QSet<QString> present;
    {
        QSqlQuery info(threadConnection());
        if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(q(def.label)))) {
            setError(error, sqlError(QStringLiteral("leer la tabla %1").arg(def.label), info.lastError()));
            return false;
        }
        while (info.next())
            present.insert(info.value(1).toString().toLower());
    }
    for (const FieldDef& f : def.fields) {
        if (present.contains(f.name.toLower()))
            continue;
        if (!execText(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(q(def.label), q(f.name), sqlType(f)),
                QStringLiteral("actualizar la tabla %1").arg(def.label), error))
            return false;
    }
    return createIndexes(def, error) && writeVersion(def, error);
}

// Checks a file before anything is written to it: a database of this program, not damaged, and no table
// of a newer layout. Runs on the thread's fresh connection, reading only.
bool checkFile(const QString& path, Error* error) {
    QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isReadable() || !info.isWritable()) {
        setError(error,
                 makeError(code::AccessDenied,
                           QStringLiteral("No se puede abrir el archivo de tablas %1: no tiene permiso "
                                          "de lectura y escritura.")
                               .arg(native(path))));
        return false;
    }
    const Error damaged = makeError(code::InvalidDataFile,
                                    QStringLiteral("El archivo de tablas %1 no es una base de datos de este "
                                                   "programa o esta danado. El archivo no se ha modificado; "
                                                   "restaure una copia o consulte a soporte tecnico.")
                                        .arg(native(path)));
    if (info.size() > 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error,
                     makeError(code::AccessDenied, QStringLiteral("No se puede leer el archivo de tablas "
                                                                  "%1: %2.")
                                                       .arg(native(path), f.errorString())));
            return false;
        }
        if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
            setError(error, damaged);
            return false;
        }
    }
    QSqlQuery check(threadConnection());
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        Error e = damaged;
        const QString detail =
            check.lastError().isValid() ? check.lastError().text().trimmed() : check.value(0).toString();
        // the driver's first finding is enough for support ("Page 2: btreeInitPage() returns error code 11")
        QStringList findings = detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        findings.removeAll(QStringLiteral("*** in database main ***"));
        if (!findings.isEmpty())
            e.message += QStringLiteral(" (%1)").arg(findings.first().trimmed().left(160));
        setError(error, e);
        return false;
    }
    check.finish();
    bool hasLayout = false;
    if (!tableExists(kLayoutTable, &hasLayout, error))
        return false;
    if (!hasLayout)
        return true;
    QSqlQuery versions(threadConnection());
    if (!versions.exec(QStringLiteral("SELECT label, version FROM %1").arg(q(kLayoutTable)))) {
        Error e = damaged;
        e.message += QStringLiteral(" (%1)").arg(versions.lastError().text().trimmed());
        setError(error, e);
        return false;
    }
    while (versions.next()) {
        const TableDef* def = findTable(versions.value(0).toString());
        if (def && def->version >= 0 && versions.value(1).toInt() > def->version) {
            setError(error, newerLayoutError(path, def->label, versions.value(1).toInt(), def->version));
            return false;
        }
    }
    return true;
}

bool ensureConnection(Error* error) {
    if (!tdb.name.isEmpty())
        return true;
    QString path;
    {
        QMutexLocker lock(&gMutex);
        path = gProcessPath;
    }
    if (path.isEmpty()) {
        setError(error,
                 makeError(code::FileNotOpen, QStringLiteral("Las tablas no estan abiertas: falta abrir "
                                                             "el archivo de tablas (AbrirTablas).")));
        return false;
    }
    return Database::open(QFileInfo(path).absolutePath(), error);
}

// ---- keys and relations -------------------------------------------------------------------------------

Error duplicateError(const TableDef& def, const KeyDef& k) {
    return makeError(code::DuplicateKey,
                     QStringLiteral("No se puede guardar el registro en %1: ya existe otro con "
                                    "el mismo valor en la clave \"%2\" (%3).")
                         .arg(def.label, k.description, k.name));
}

QVector<QVariant> valuesOf(const TableDef& def, const StoredRow& row, const QStringList& fields) {
    QVector<QVariant> out;
    for (const QString& f : fields)
        out << row.values.at(fieldIndex(def, f));
    return out;
}

// Refuses a row whose unique key values another row already holds.
bool checkUnique(const TableDef& def, const StoredRow& row, Error* error) {
    for (const KeyDef& k : def.keys) {
        if (!k.isUnique())
            continue;
        QStringList conds;
        for (const QString& f : k.fields)
            conds << q(f) + QStringLiteral(" = ?");
        Statement st(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid <> ? LIMIT 1")
                         .arg(q(def.storedIn()), conds.join(QLatin1String(" AND "))));
        QSqlQuery& query = st.query();
        st.bind(valuesOf(def, row, k.fields) << QVariant(row.rowId));
        if (!exec(query, QStringLiteral("leer la tabla %1").arg(def.label), error))
            return false;
        if (query.next()) {
            setError(error, duplicateError(def, k));
            return false;
        }
    }
    return true;
}

// The child's value of a parent's linking value, as the child stores it (a 3-character sector code
// becomes the 2 characters the child keeps).
QVariant asChildValue(const TableDef& child, const QString& childField, const QVariant& parentValue) {
    const FieldDef* f = child.field(childField);
    QVariant out;
    toStored(*f, f->isText() ? QVariant(parentValue.toString()) : parentValue, &out, child.label, nullptr);
    return out;
}

bool updateRow(const TableDef& def, const StoredRow& oldRow, const StoredRow& newRow, int depth,
               Error* error);
bool deleteRow(const TableDef& def, const StoredRow& row, int depth, Error* error);

// The rows of `rel.child` linked to the parent's values as stored.
bool childrenOf(const RelationDef& rel, const TableDef& parent, const StoredRow& parentRow,
                QVector<StoredRow>* out, const TableDef** childDef, Error* error) {
    const TableDef* child = findTable(rel.child);
    *childDef = child;
    bool exists = false;
    if (!tableExists(child->storedIn(), &exists, error))
        return false;
    if (!exists)
        return true; // a table never opened has no rows
    if (!tdb.ready.contains(child->storedIn())) {
        if (!createOrUpgrade(*child, error))
            return false;
    }
    // Compare as the child stores the values: a value the child cannot hold (a 3-character sector code
    // against a 2-character field) matches no child.
    QVector<QVariant> values;
    for (int i = 0; i < rel.parentFields.size(); ++i) {
        const QVariant parentValue = parentRow.values.at(fieldIndex(parent, rel.parentFields.at(i)));
        const QVariant stored = asChildValue(*child, rel.childFields.at(i), parentValue);
        if (child->field(rel.childFields.at(i))->isText() && stored.toString() != parentValue.toString())
            return true;
        values << stored;
    }
    return selectRows(*child, rel.childFields, values, QStringLiteral("rowid"), 0, out, error);
}

bool linkChanged(const TableDef& def, const RelationDef& rel, const StoredRow& a, const StoredRow& b) {
    for (const QString& f : rel.parentFields) {
        const int i = fieldIndex(def, f);
        if (a.values.at(i) != b.values.at(i))
            return true;
    }
    return false;
}

// Carries a parent's change to its children (cascade) or refuses it (restrict).
bool applyUpdateRules(const TableDef& def, const StoredRow& oldRow, const StoredRow& newRow, int depth,
                      Error* error) {
    if (depth > 8) {
        setError(error,
                 makeError(code::FileSystemError,
                           QStringLiteral("Las relaciones de la tabla %1 forman un ciclo.").arg(def.label)));
        return false;
    }
    for (const RelationDef& rel : relations()) {
        if (rel.parent != def.storedIn() || rel.onUpdate == RelationRule::None ||
            !linkChanged(def, rel, oldRow, newRow))
            continue;
        QVector<StoredRow> children;
        const TableDef* child = nullptr;
        if (!childrenOf(rel, def, oldRow, &children, &child, error))
            return false;
        if (children.isEmpty())
            continue;
        if (rel.onUpdate == RelationRule::Restrict) {
            setError(error, makeError(code::RestrictUpdate,
                                      QStringLiteral("No se puede cambiar el registro de %1: tiene registros "
                                                     "relacionados en %2.")
                                          .arg(def.label, child->label)));
            return false;
        }
        for (const StoredRow& c : children) {
            StoredRow changed = c;
            for (int i = 0; i < rel.childFields.size(); ++i) {
                const int pi = fieldIndex(def, rel.parentFields.at(i));
                changed.values[fieldIndex(*child, rel.childFields.at(i))] =
                    asChildValue(*child, rel.childFields.at(i), newRow.values.at(pi));
            }
            if (!updateRow(*child, c, changed, depth + 1, error))
                return false;
        }
    }
    return true;
}

bool applyDeleteRules(const TableDef& def, const StoredRow& row, int depth, Error* error) {
    for (const RelationDef& rel : relations()) {
        if (rel.parent != def.storedIn() || rel.onDelete == RelationRule::None)
            continue;
        QVector<StoredRow> children;
        const TableDef* child = nullptr;
        if (!childrenOf(rel, def, row, &children, &child, error))
            return false;
        if (children.isEmpty())
            continue;
        if (rel.onDelete == RelationRule::Restrict) {
            setError(error, makeError(code::RestrictDelete,
                                      QStringLiteral("No se puede borrar el registro de %1: tiene registros "
                                                     "relacionados en %2.")
                                          .arg(def.label, child->label)));
            return false;
        }
        for (const StoredRow& c : children)
            if (!deleteRow(*child, c, depth + 1, error))
                return false;
    }
    return true;
}

bool updateRow(const TableDef& def, const StoredRow& oldRow, const StoredRow& newRow, int depth,
               Error* error) {
    if (!checkUnique(def, newRow, error))
        return false;
    if (!applyUpdateRules(def, oldRow, newRow, depth, error))
        return false;
    QStringList sets;
    for (const FieldDef& f : def.fields)
        sets << q(f.name) + QStringLiteral(" = ?");
    Statement st(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(q(def.storedIn()), sets.join(", ")));
    st.bind(QVector<QVariant>(newRow.values) << QVariant(newRow.rowId));
    return exec(st.query(), QStringLiteral("cambiar un registro de %1").arg(def.label), error);
}

bool deleteRow(const TableDef& def, const StoredRow& row, int depth, Error* error) {
    if (!applyDeleteRules(def, row, depth, error))
        return false;
    Statement st(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(q(def.storedIn())));
    st.bind({row.rowId});
    return exec(st.query(), QStringLiteral("borrar un registro de %1").arg(def.label), error);
}

bool readRow(const TableDef& def, qint64 rowId, StoredRow* out, Error* error) {
    QVector<StoredRow> rows;
    if (rowId > 0) {
        if (!selectRows(def, {QStringLiteral("rowid")}, {rowId}, QString(), 1, &rows, error))
            return false;
    }
    if (rows.isEmpty()) {
        setError(error,
                 makeError(code::RecordNotFound,
                           QStringLiteral("No se encontro el registro %1 en la tabla %2: otro proceso lo "
                                          "borro o aun no se ha agregado.")
                               .arg(rowId)
                               .arg(def.label)));
        return false;
    }
    *out = rows.first();
    return true;
}

// Field validations declared for a table: the field must hold one of the listed values.
struct FieldRule {
    const char* table;
    const char* field;
    QStringList allowed;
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

// ---- Database -----------------------------------------------------------------------------------------

bool Database::open(const QString& folder, Error* error) {
    const QString dir = QDir(folder).absolutePath();
    const QString path = QDir(dir).absoluteFilePath(kFileName);
    if (!tdb.name.isEmpty()) {
        if (tdb.path == path)
            return true;
        closeConnection();
    }
    if (!QFileInfo(dir).isDir()) {
        setError(error, makeError(code::PathNotFound,
                                  QStringLiteral("No existe la carpeta de trabajo %1.").arg(native(dir))));
        return false;
    }
    QMutexLocker lock(&gMutex); // one thread at a time checks and prepares a file
    const QString name = QStringLiteral("vexa-%1").arg(++gConnectionSerial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            setError(error,
                     makeError(code::AccessDenied, QStringLiteral("No se puede abrir el archivo de tablas "
                                                                  "%1: %2.")
                                                       .arg(native(path), db.lastError().text().trimmed())));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
    }
    tdb.name = name;
    tdb.path = path;
    tdb.depth = 0;
    tdb.ready.clear();
    auto fail = [&](const Error& e) {
        setError(error, e);
        tdb.statements.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        tdb.name.clear();
        tdb.path.clear();
        return false;
    };
    Error e;
    if (gOpenCount.value(path) == 0 && !checkFile(path, &e))
        return fail(e);
    QSqlQuery pragma(threadConnection());
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !pragma.next() ||
        pragma.value(0).toString().toLower() != QLatin1String("wal"))
        return fail(sqlError(QStringLiteral("preparar el diario de escritura"), pragma.lastError()));
    pragma.finish();
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return fail(sqlError(QStringLiteral("preparar la escritura segura"), pragma.lastError()));
    bool hasLayout = false;
    if (!tableExists(kLayoutTable, &hasLayout, &e))
        return fail(e);
    const QString createLayout =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (label TEXT PRIMARY KEY, version INTEGER NOT NULL)")
            .arg(q(kLayoutTable));
    if (!hasLayout && !execText(createLayout, QStringLiteral("crear la tabla de versiones"), &e))
        return fail(e);
    ++gOpenCount[path];
    gProcessPath = path;
    return true;
}

void Database::close() {
    closeConnection();
}

bool Database::isOpen() {
    return !tdb.name.isEmpty();
}

QSqlDatabase Database::connection() {
    return threadConnection();
}

QString Database::path() {
    return tdb.path;
}

bool Database::checkpoint(Error* error) {
    if (!ensureConnection(error))
        return false;
    return execText(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("guardar el diario"),
                    error);
}

bool Database::begin(Error* error) {
    if (!ensureConnection(error))
        return false;
    const QString sql = tdb.depth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                       : QStringLiteral("SAVEPOINT vexa_%1").arg(tdb.depth);
    if (!execKept(sql, QStringLiteral("iniciar una transaccion"), error))
        return false;
    ++tdb.depth;
    return true;
}

bool Database::commit(Error* error) {
    if (tdb.depth <= 0)
        return true;
    if (tdb.depth > 1) {
        --tdb.depth;
        return execKept(QStringLiteral("RELEASE vexa_%1").arg(tdb.depth),
                        QStringLiteral("guardar los cambios"), error);
    }
    if (execKept(QStringLiteral("COMMIT"), QStringLiteral("guardar los cambios"), error)) {
        tdb.depth = 0;
        return true;
    }
    rollback();
    return false;
}

void Database::rollback() {
    if (tdb.depth <= 0)
        return;
    // A table created or upgraded inside the transaction is gone again: check the tables anew.
    tdb.ready.clear();
    if (tdb.depth > 1) {
        --tdb.depth;
        execKept(QStringLiteral("ROLLBACK TO vexa_%1").arg(tdb.depth), QString(), nullptr);
        execKept(QStringLiteral("RELEASE vexa_%1").arg(tdb.depth), QString(), nullptr);
        return;
    }
    execKept(QStringLiteral("ROLLBACK"), QString(), nullptr);
    tdb.depth = 0;
}

bool AbrirTablas(const QString& folder, Error* error) {
    return Database::open(folder, error);
}

void CerrarTablas() {
    Database::close();
}

// ---- Table --------------------------------------------------------------------------------------------

Table::Table(const QString& label) : label_(label) {}

bool Table::ready() {
    error_ = Error();
    const TableDef* def = findTable(label_);
    if (!def) {
        error_ = makeError(code::FileNotFound, QStringLiteral("La tabla %1 no existe.").arg(label_));
        return false;
    }
    if (!ensureConnection(&error_))
        return false;
    for (const FieldDef& f : def->fields) {
        if (f.secret && !SecretBox::isSetUp()) {
            error_ =
                makeError(code::SecretKey,
                          QStringLiteral("No se puede abrir la tabla %1: falta la llave de esta instalacion "
                                         "para proteger sus datos secretos.")
                              .arg(def->label));
            return false;
        }
    }
    const TableDef* stored = findTable(def->storedIn());
    if (tdb.ready.contains(stored->label))
        return true;
    // Reading only when the table is there in its layout (a reader never waits for a writer's lock).
    bool exists = false;
    int recorded = -1;
    if (!tableExists(stored->label, &exists, &error_) ||
        (exists && stored->version >= 0 && !recordedVersion(stored->label, &recorded, &error_)))
        return false;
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
    tdb.ready.insert(stored->label);
    return true;
}

bool Table::open() {
    return ready();
}

bool Table::add(Record& r) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    if (!Database::begin(&error_))
        return false;
    auto work = [&]() {
        if (const KeyDef* k = def.autoNumberKey()) {
            Statement st(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                             .arg(q(k->fields.first()), q(def.storedIn())));
            QSqlQuery& query = st.query();
            if (!query.exec() || !query.next()) {
                error_ =
                    sqlError(QStringLiteral("numerar un registro de %1").arg(def.label), query.lastError());
                return false;
            }
            r.set(k->fields.first(), query.value(0).toLongLong());
        }
        StoredRow row;
        if (!toStoredRow(def, r, &row, &error_))
            return false;
        row.rowId = 0;
        if (!checkUnique(def, row, &error_))
            return false;
        QStringList marks;
        for (int i = 0; i < def.fields.size(); ++i)
            marks << QStringLiteral("?");
        Statement st(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(q(def.storedIn()), columnList(def), marks.join(", ")));
        QSqlQuery& query = st.query();
        st.bind(row.values);
        if (!exec(query, QStringLiteral("agregar un registro a %1").arg(def.label), &error_))
            return false;
        row.rowId = query.lastInsertId().toLongLong();
        return toRecord(def, row, &r, &error_);
    };
    if (!work()) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

bool Table::put(const Record& r) {
    if (!ready())
        return false;
    const TableDef& def = *findTable(label_);
    if (!Database::begin(&error_))
        return false;
    StoredRow oldRow, newRow;
    const bool ok = readRow(def, r.rowId, &oldRow, &error_) && toStoredRow(def, r, &newRow, &error_) &&
                    updateRow(def, oldRow, newRow, 0, &error_);
    if (!ok) {
        Database::rollback();
        return false;
    }
    return Database::commit(&error_);
}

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
        const FieldDef* f = def->field(QString::fromLatin1(rule.field));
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

bool Table::addValidated(Record& r) {
    return validate(r) && add(r);
}

bool Table::putValidated(const Record& r) {
    return validate(r) && put(r);
}

std::optional<Record> Table::get(const QString& keyName, const QVariantList& values) {
    QVector<Record> rows = list(keyName, values, Order::Ascending, 1);
    if (error_)
        return std::nullopt;
    const TableDef* def = findTable(label_);
    const KeyDef* k = def->key(keyName);
    if (values.size() != k->fields.size()) {
        error_ = makeError(code::InvalidKey, QStringLiteral("La clave %1 de la tabla %2 tiene %3 campos y se "
                                                            "dieron %4 valores.")
                                                 .arg(k->name, def->label)
                                                 .arg(k->fields.size())
                                                 .arg(values.size()));
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        error_ = makeError(code::RecordNotFound,
                           QStringLiteral("No se encontro el registro en la tabla %1 (clave \"%2\").")
                               .arg(def->label, k->description));
        return std::nullopt;
    }
    return rows.first();
}

QVector<Record> Table::list(const QString& keyName, const QVariantList& prefix, Order order, int limit) {
    if (!ready())
        return {};
    const TableDef& def = *findTable(label_);
    const KeyDef* k = def.key(keyName);
    if (!k) {
        error_ = makeError(code::InvalidKey,
                           QStringLiteral("La clave %1 no existe en la tabla %2.").arg(keyName, def.label));
        return {};
    }
    if (prefix.size() > k->fields.size()) {
        error_ = makeError(code::InvalidKey, QStringLiteral("La clave %1 de la tabla %2 tiene %3 campos y se "
                                                            "dieron %4 valores.")
                                                 .arg(k->name, def.label)
                                                 .arg(k->fields.size())
                                                 .arg(prefix.size()));
        return {};
    }
    QStringList fields;
    QVector<QVariant> values;
    for (int i = 0; i < prefix.size(); ++i) {
        const FieldDef* f = def.field(k->fields.at(i));
        QVariant v;
        if (!toStored(*f, prefix.at(i), &v, def.label, &error_))
            return {};
        fields << f->name;
        values << v;
    }
    const QString dir = order == Order::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList orderBy;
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
    if (!selectRows(def, {}, {}, QStringLiteral("rowid DESC"), 1, &rows, &error_) || rows.isEmpty())
        return std::nullopt;
    Record r;
    if (!toRecord(def, rows.first(), &r, &error_))
        return std::nullopt;
    return r;
}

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
