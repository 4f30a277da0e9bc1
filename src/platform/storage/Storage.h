#pragma once

// The storage folder holds the terminal's local tables: this table layer (one SQLite database, vexa.db, in the
// working folder, one SQL table per table of the dictionary, one connection per thread), the table dictionary
// (Dictionary.h), the row structs by table family (Rows.h: ConfigRows.h, SalesRows.h, ServiceRows.h, each
// table's fields listed once as RowFields.h describes) and the day and time numbers (Clock.h). Its own insides
// are in TableLayer.h, for its files only.
// It belongs to the platform layer: it uses Qt and the platform's SecretBox and nothing above it; core, sales,
// receipts, services and app use it.
//
// In vexa.db: a table is named by its label (aVentas uses Ventas'), a column by its field without prefix;
// texts are cut to their width on write (STRING(n) n characters without trailing blanks, CSTRING(n) n-1),
// DECIMAL is an exact scaled integer, DATE and TIME the day and time numbers of Clock.h, a DIM(n) field one
// column of n integers, a secret field a sealed BLOB (SecretBox). Keys are SQL indexes named by the key.
// vexa_layout(label, version) records the layout version of every versioned table; a table opened without
// an upgrade check has no row there. Never VACUUM the file: row positions (rowId) must stay stable.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace vexa::storage {

// The error codes of the table layer (numbered as the runtime's file errors where one fits).
namespace code {
constexpr int FileNotFound = 2;     // an unknown table label
constexpr int PathNotFound = 3;     // the working folder does not exist
constexpr int AccessDenied = 5;     // vexa.db cannot be read or written
constexpr int RecordNotFound = 35;  // no row for the key, or the row to put/remove is gone
constexpr int InvalidDataFile = 36; // vexa.db is not a database of this program or is damaged
constexpr int FileNotOpen = 37;     // no connection on this thread and no folder known
constexpr int DuplicateKey = 40;    // a unique key already holds the value
constexpr int InvalidKey = 45;      // an unknown key name or the wrong number of key values
constexpr int NewerLayout = 47;     // a table written by a newer layout than this program knows
constexpr int FileSystemError = 90; // any other failure of the database (the driver's text is added)
constexpr int RestrictDelete = 101; // a parent with children cannot be deleted
constexpr int RestrictUpdate = 102; // a parent with children cannot change its linking fields
constexpr int FieldNotInList = 103; // a field validation of the table refused the value
constexpr int SecretKey = 104;      // the installation key is missing or does not open a sealed value
} // namespace code

// An error of the table layer: a code, the title of the message box and the Spanish text the clerk sees
// (it names the table and, for a key, the key's description). code 0 means no error.
struct Error {
    int code = 0;
    QString message;
    QString title; // "Error en Valor" for a field validation, "Error de archivo" otherwise
    explicit operator bool() const { return code != 0; }
};

// One row of any table, by field name without the prefix ("NumeroTransaccion").
// Texts are QString, every number (BYTE, SHORT, LONG, DATE, TIME) is qint64, DECIMAL(d,p) is qint64 scaled by
// 10^p; a DIM(n) field is a QVariantList of n such values. A missing field reads as its empty value.
struct Record {
    qint64 rowId = 0; // the row's position in its table; 0 until added
    QVariantMap values;

    QVariant value(const QString& field) const { return values.value(field); }
    QString text(const QString& field) const { return values.value(field).toString(); }
    qint64 number(const QString& field) const { return values.value(field).toLongLong(); }
    void set(const QString& field, const QVariant& v) { values.insert(field, v); }
};

// The calling thread's connection to vexa.db (AbrirTablas / CerrarTablas).
class Database {
public:
    // Opens vexa.db in `folder` for the calling thread (WAL, synchronous=FULL, busy time-out). Creates the
    // file when it does not exist. A file that is not a database, is damaged, or was written by a newer
    // layout than this program knows is left untouched and reported.
    static bool open(const QString& folder, Error* error = nullptr);
    static void close(); // this thread's connection
    static bool isOpen();
    static QSqlDatabase connection(); // this thread's connection (invalid when not open)
    static QString path();            // the file opened by this thread
    // Copies the committed rows of the write-ahead log into vexa.db (tests, shut-down).
    static bool checkpoint(Error* error = nullptr);

    // Runs `work` inside one transaction of this thread's connection; rolled back when it returns false.
    template <class F> static bool inTransaction(F&& work, Error* error = nullptr) {
        if (!begin(error))
            return false;
        if (!work()) {
            rollback();
            return false;
        }
        return commit(error);
    }
    static bool begin(Error* error = nullptr);
    static bool commit(Error* error = nullptr);
    static void rollback();

    // Like inTransaction(), for a note whose loss costs nothing but a detour (where a request went): its commit
    // is written to the log but not synced on its own, so the process dying keeps it, a power cut may lose it
    // (never what was committed before it), and the next synced commit makes it durable with its own. Inside
    // another transaction it is simply part of that one.
    static bool inUnsyncedTransaction(const std::function<bool()>& work, Error* error = nullptr);
};

namespace detail {
class Statement;
}

// A prepared statement of the calling thread's connection, kept for its SQL text and used again by the next
// KeptStatement of the same text (the table layer keeps its own statements the same way). For statements
// outside the dictionary's tables that run for every sale. Reset when the KeptStatement ends; bind every
// placeholder by position, since the values of the previous use are still set.
class KeptStatement {
public:
    explicit KeptStatement(const QString& sql);
    ~KeptStatement();
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;

    bool prepared() const; // false with the reason in query().lastError()
    QSqlQuery& query();
    void bind(const QVector<QVariant>& values);

private:
    std::unique_ptr<detail::Statement> st_;
};

enum class Order { Ascending, Descending };

// Access to one table on the calling thread. The table is created when first opened and upgraded there
// (in one transaction) when it carries an older layout version.
// Every operation works on the calling thread's connection; a thread that has none opens its own on the
// vexa.db the process opened last. Operations clear error() and set it when they fail.
class Table {
public:
    // A label of the dictionary; "aVentas" reads and writes Ventas' rows.
    explicit Table(const QString& label);

    bool open(); // creates / upgrades when needed; false with error()
    const QString& label() const { return label_; }

    // Adds a row: texts cut to their width, automatic numbering filled in (and written back into r),
    // unique keys and relation rules checked. Nothing is written when it fails.
    bool add(Record& r);
    // Writes the row r.rowId back (changing a parent's linking fields is carried to its children).
    bool put(const Record& r);
    // Writes back only `fields` of the row r.rowId; its other stored values stay as they are. For a wide row
    // of which one value changes (the document counter of Configuracion). When a listed field belongs to a
    // unique key or links a relation's children, the whole row is written with put() and its checks.
    bool putFields(const Record& r, const QStringList& fields);
    // Deletes the row r.rowId (refused while a restricting relation has children).
    bool remove(const Record& r);
    // The field validations declared for the table (Configuracion's lists), then add / put.
    bool validate(const Record& r);
    bool addValidated(Record& r);
    bool putValidated(const Record& r);

    // The first row whose key fields equal `values` (all fields of the key, in the key's order).
    std::optional<Record> get(const QString& keyName, const QVariantList& values);
    // The same row with only `fields` read (and its rowId): for a wide row of which one value is wanted (the
    // document counter of Configuracion). Its other fields are not in the record.
    std::optional<Record> getFields(const QString& keyName, const QVariantList& values, const QStringList& fields);
    // Rows in the order of the key; `prefix` restricts the first key fields; limit 0 means all.
    QVector<Record> list(const QString& keyName, const QVariantList& prefix = {},
                         Order order = Order::Ascending, int limit = 0);
    // Rows in file order (the order they were added).
    QVector<Record> all();
    // The row added last (the last in file order, whatever its key); nullopt when the table is empty.
    std::optional<Record> last();
    qint64 count();

    const Error& error() const { return error_; }

private:
    bool ready();
    QString label_;
    Error error_;
};

// The per-thread opening and closing of the tables: AbrirTablas opens this thread's connection to
// vexa.db in `folder`; CerrarTablas closes it (a thread's connection is also closed when the thread ends).
bool AbrirTablas(const QString& folder, Error* error = nullptr);
void CerrarTablas();

// Typed access for the row structs of Rows.h: Row has Label, toRecord(), fromRecord() and rowId.
template <class Row> class TypedTable {
public:
    TypedTable() : table_(QString::fromLatin1(Row::Label)) {}
    bool open() { return table_.open(); }
    bool add(Row& row) {
        Record r = row.toRecord();
        if (!table_.add(r))
            return false;
        row = Row::fromRecord(r);
        return true;
    }
    bool put(const Row& row) { return table_.put(row.toRecord()); }
    bool putFields(const Row& row, const QStringList& fields) { return table_.putFields(row.toRecord(), fields); }
    bool remove(const Row& row) { return table_.remove(row.toRecord()); }
    std::optional<Row> get(const QString& keyName, const QVariantList& values) {
        if (auto r = table_.get(keyName, values))
            return Row::fromRecord(*r);
        return std::nullopt;
    }
    QVector<Row> list(const QString& keyName, const QVariantList& prefix = {}, Order order = Order::Ascending,
                      int limit = 0) {
        QVector<Row> out;
        for (const Record& r : table_.list(keyName, prefix, order, limit))
            out.push_back(Row::fromRecord(r));
        return out;
    }
    QVector<Row> all() {
        QVector<Row> out;
        for (const Record& r : table_.all())
            out.push_back(Row::fromRecord(r));
        return out;
    }
    std::optional<Row> last() {
        if (auto r = table_.last())
            return Row::fromRecord(*r);
        return std::nullopt;
    }
    Table& raw() { return table_; }
    const Error& error() const { return table_.error(); }

private:
    Table table_;
};

} // namespace vexa::storage
