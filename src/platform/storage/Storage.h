#pragma once

// The local tables: one SQLite database (vexa.db) in the working folder, one SQL table per table of the
// dictionary, one connection per thread. See Dictionary.h for the tables, Rows.h for the typed rows.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace vexa::storage {

// An error of the table layer: a code and the Spanish text the clerk sees (it names the table and,
// for a key, the key's description). code 0 means no error.
struct Error {
    int code = 0;
    QString message;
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
    // Opens vexa.db in `folder` for the calling thread (WAL, synchronous=FULL, busy time-out). Creates the file
    // when it does not exist. A file that is not a database, is damaged, or was written by a newer layout than
    // this program knows is left untouched and reported.
    static bool open(const QString& folder, Error* error = nullptr);
    static void close(); // this thread's connection
    static bool isOpen();
    static QSqlDatabase connection(); // this thread's connection (invalid when not open)
    static QString path();            // the file opened by this thread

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
};

enum class Order { Ascending, Descending };

// Access to one table on the calling thread. The table is created when first opened and upgraded there
// (in one transaction) when it carries an older layout version.
class Table {
public:
    explicit Table(const QString& label); // a label of the dictionary; "aVentas" reads and writes Ventas' rows

    bool open();   // creates / upgrades when needed; false with error()
    const QString& label() const { return label_; }

    // Adds a row: texts cut to their width, automatic numbering filled in (and written back into r),
    // unique keys and relation rules checked. Nothing is written when it fails.
    bool add(Record& r);
    // Writes the row r.rowId back (changing a parent's linking fields is carried to its children).
    bool put(const Record& r);
    // Deletes the row r.rowId (refused while a restricting relation has children).
    bool remove(const Record& r);
    // The field validations declared for the table (Configuracion's lists), then add / put.
    bool validate(const Record& r);
    bool addValidated(Record& r);
    bool putValidated(const Record& r);

    // The first row whose key fields equal `values` (all fields of the key, in the key's order).
    std::optional<Record> get(const QString& keyName, const QVariantList& values);
    // Rows in the order of the key; `prefix` restricts the first key fields; limit 0 means all.
    QVector<Record> list(const QString& keyName, const QVariantList& prefix = {}, Order order = Order::Ascending,
                         int limit = 0);
    // Rows in file order (the order they were added).
    QVector<Record> all();
    qint64 count();

    const Error& error() const { return error_; }

private:
    QString label_;
    Error error_;
};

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
    Table& raw() { return table_; }
    const Error& error() const { return table_.error(); }

private:
    Table table_;
};

} // namespace vexa::storage
