#pragma once

// The dictionary of the local tables: every table with its label, prefix, former file name, record length,
// layout version, fields, keys and relations. The table layer (Storage.h) builds the SQL tables from it.

#include <QString>
#include <QStringList>
#include <QVector>

namespace vexa::storage {

enum class FieldType { Byte, Short, Long, Decimal, Date, Time, String, CString };

struct FieldDef {
    QString name; // without the prefix: "NumeroTransaccion"
    FieldType type = FieldType::Long;
    int size = 0;        // STRING(n)/CSTRING(n): n; BYTE 1, SHORT 2, LONG/DATE/TIME 4; DECIMAL: d
    int digits = 0;      // DECIMAL(d,p): d
    int decimals = 0;    // DECIMAL(d,p): p (the value is held scaled by 10^p)
    int dim = 0;         // DIM(n): n elements; 0 for a single value
    bool secret = false; // sealed at rest

    bool isText() const { return type == FieldType::String || type == FieldType::CString; }
    // Characters a text keeps: STRING(n) n, CSTRING(n) n-1 (its terminating zero); 0 for numbers.
    int width() const;
    // Bytes of one element in the former record layout (packed DECIMAL(d,p): d/2+1), times dim.
    int bytes() const;
};

enum class KeyKind { Primary, Unique, Duplicates };

struct KeyDef {
    QString name;        // with the prefix, as written: "VENT:XVENTNUMEROTRANSACCION"
    QString description; // used in the error messages about the key: "Numero de Transaccion"
    QStringList fields;  // field names without prefix, in key order (all ascending)
    KeyKind kind = KeyKind::Duplicates;
    bool autoNumber = false; // highest + 1 on insert (single LONG field)

    bool isUnique() const { return kind != KeyKind::Duplicates; }
};

struct TableDef {
    QString label;    // "Ventas"; also the SQL table's name
    QString prefix;   // "VENT"
    QString file;     // the former file name, as opened ("Ventas.tps")
    int bytes = 0;    // the former record length
    int version = -1; // layout version; -1 when the table is opened without an upgrade check
    QVector<FieldDef> fields;
    QVector<KeyDef> keys;
    QString aliasOf; // "Ventas" for aVentas: same rows, own label and prefix

    // The SQL table holding the rows (aliasOf when set, otherwise label).
    QString storedIn() const { return aliasOf.isEmpty() ? label : aliasOf; }
    const FieldDef* field(const QString& name) const; // without prefix, case-insensitive
    const KeyDef* key(const QString& name) const;     // with or without prefix, case-insensitive
    const KeyDef* primaryKey() const;                 // nullptr when none
    const KeyDef* autoNumberKey() const;              // nullptr when none
};

enum class RelationRule { None, Cascade, Restrict };

struct RelationDef {
    QString parent;           // label
    QString child;            // label
    QString childKey;         // the child's key, with prefix
    QStringList parentFields; // linking fields, without prefix, pairwise with childFields
    QStringList childFields;
    RelationRule onUpdate = RelationRule::Cascade;
    RelationRule onDelete = RelationRule::Restrict;
};

// All 33 tables, in declaration order.
const QVector<TableDef>& dictionary();
// The table of a label, case-insensitive; nullptr when unknown.
const TableDef* findTable(const QString& label);
const QVector<RelationDef>& relations();

} // namespace vexa::storage
