#pragma once

// The inside of the table layer, shared by its files and by nothing else: the calling thread's connection and
// its kept statements, the stored form of a row, the tables' creation and upgrade, and the rules of keys and
// relations. Callers use Storage.h.
//
// How the tables sit in vexa.db:
// - one SQL table per table of the dictionary, named by its label (aVentas uses Ventas'); the row's position
//   is SQLite's rowid (never VACUUM the file: that may renumber rowids of tables without an integer key);
// - one column per field, named without the prefix: texts TEXT (STRING without its trailing blanks),
//   numbers, DECIMAL (scaled), DATE and TIME INTEGER, a DIM(n) field one TEXT column of n integers separated
//   by commas, a secret field a BLOB sealed with the installation key (an empty blob is an empty text);
// - one SQL index per key, named by the key (with its prefix), UNIQUE for unique and primary keys;
// - vexa_layout(label, version): the layout version of every versioned table. Tables opened without an
//   upgrade check have no row there.

#include "platform/storage/Dictionary.h"
#include "platform/storage/Storage.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace vexa::storage::detail {

inline const QString kFileName = QStringLiteral("vexa.db");
inline const QString kLayoutTable = QStringLiteral("vexa_layout");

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

extern thread_local ThreadDb tdb;

// ---- connection (Connection.cpp) ------------------------------------------------------------------------

QString q(const QString& identifier); // an SQL identifier, quoted
QString native(const QString& path);
Error makeError(int c, const QString& message, const QString& title = QStringLiteral("Error de archivo"));
void setError(Error* out, const Error& e);
Error sqlError(const QString& what, const QSqlError& err);
QSqlDatabase threadConnection();
bool exec(QSqlQuery& query, const QString& what, Error* error);
bool execText(const QString& sql, const QString& what, Error* error);
// A statement without parameters that runs again and again (BEGIN, COMMIT, a savepoint).
bool execKept(const QString& sql, const QString& what, Error* error);
// This thread's connection, opened on the file the process opened last when the thread has none.
bool ensureConnection(Error* error);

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

// ---- stored values (StoredRows.cpp) ---------------------------------------------------------------------

// A text as its field keeps it: cut to its width, a STRING without its trailing blanks.
QString cutText(const FieldDef& f, const QString& text);
QString sqlType(const FieldDef& f);
// The record's value of f as it is written: texts cut (and sealed when secret), numbers as integers.
bool toStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error);
// The stored value as the record holds it.
bool fromStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error);

// A row as stored: the column values in field order, plus its rowid.
struct StoredRow {
    qint64 rowId = 0;
    QVector<QVariant> values;
};

// The SQL texts that depend only on a table's definition (or one of its keys), built once per thread and
// kept: a write of a wide row (Configuracion) would otherwise quote and join every column name each time.
enum class KeptText { Columns, Insert, Update, Unique };
QString keptText(const void* owner, KeptText kind, const std::function<QString()>& build);

// The table's columns as a SELECT or INSERT lists them.
QString columnList(const TableDef& def);
// INSERT of every column (one placeholder per field, in field order).
QString insertSql(const TableDef& def);
// UPDATE of every column of the row at rowid (one placeholder per field, then the rowid).
QString updateSql(const TableDef& def);
int fieldIndex(const TableDef& def, const QString& name);
bool toStoredRow(const TableDef& def, const Record& r, StoredRow* out, Error* error);
bool toRecord(const TableDef& def, const StoredRow& row, Record* out, Error* error);
// Reads rows of `def` with a WHERE clause over `fields` (may be empty) and the given order.
bool selectRows(const TableDef& def, const QStringList& fields, const QVector<QVariant>& values,
                const QString& orderBy, int limit, QVector<StoredRow>* out, Error* error);
// The row at rowId; RecordNotFound when it is gone.
bool readRow(const TableDef& def, qint64 rowId, StoredRow* out, Error* error);
// Whether the row at rowId is there (RecordNotFound, as readRow, when it is gone), without reading it.
bool rowExists(const TableDef& def, qint64 rowId, Error* error);

// ---- creation and upgrade (Schema.cpp) ------------------------------------------------------------------

bool tableExists(const QString& sqlName, bool* exists, Error* error);
// The recorded layout version; -1 when the table has none.
bool recordedVersion(const QString& label, int* version, Error* error);
Error newerLayoutError(const QString& path, const QString& label, int recorded, int known);
// Creates the table, or upgrades it when its recorded layout is older, inside the caller's transaction.
bool createOrUpgrade(const TableDef& def, Error* error);
// Checks a file before anything is written to it: a database of this program, not damaged, and no table
// of a newer layout. Runs on the thread's fresh connection, reading only.
bool checkFile(const QString& path, Error* error);

// ---- keys and relations (Relations.cpp) -----------------------------------------------------------------

// Refuses a row whose unique key values another row already holds.
bool checkUnique(const TableDef& def, const StoredRow& row, Error* error);
// Whether a change of a row of `def` can concern other rows: some relation carries it to (or has it refused
// by) the children. Without one, a change needs nothing of the old row.
bool hasUpdateRules(const TableDef& def);
// Whether the field (its name as the dictionary spells it) belongs to a unique key of `def` or links the
// children of a relation: a change of it is checked against other rows.
bool keyOrLinkField(const TableDef& def, const QString& field);
// Writes a changed row: unique keys checked, the change carried to (or refused by) the children.
bool updateRow(const TableDef& def, const StoredRow& oldRow, const StoredRow& newRow, int depth,
               Error* error);
// Deletes a row after its children (cascade) or refuses it (restrict).
bool deleteRow(const TableDef& def, const StoredRow& row, int depth, Error* error);

} // namespace vexa::storage::detail
