/*
 * Guards changes and deletes of stored rows. updateRow() first checks the unique keys, then
 * applies the relations and writes its own row last; a cascade calls updateRow() again for the
 * children, so their keys and relations are checked in turn. deleteRow() follows the same path
 * with the delete rules. A false return means refused or failed, with the reason in error, and
 * since no transaction is begun here, undoing children already written is left to the caller.
 */
#include "platform/storage/TableLayer.h"

// Unique keys and the relations' rules: a parent's change carried to its children or refused, a parent's
// delete refused while it has children.

namespace vexa::storage::detail {

namespace {

Error duplicateError(const TableDef& def, const KeyDef& k) {
    // The label is that of the definition in use, so an alias is reported under its own name. The
    // three texts go in with one arg() call, so a "%1" inside a description is not replaced again.
    return makeError(code::DuplicateKey,
                     QStringLiteral("No se puede guardar el registro en %1: ya existe otro con "
                                    "el mismo valor en la clave \"%2\" (%3).")
                         .arg(def.label, k.description, k.name));
}

// Returns the values in the order of fields, which has to be the order of the placeholders they
// are bound to. The names must exist in the table, because the index is used unchecked.
QVector<QVariant> valuesOf(const TableDef& def, const StoredRow& row, const QStringList& fields) {
    QVector<QVariant> out;
    for (const QString& f : fields)
        out << row.values.at(fieldIndex(def, f));
    return out;
}

} // namespace

bool checkUnique(const TableDef& def, const StoredRow& row, Error* error) {
    for (const KeyDef& k : def.keys) {
        if (!k.isUnique())
            continue;
        // The text depends on the key and its table and not on the row, so it can be kept and used
        // again with other values. The condition on rowid keeps a row that is being changed from
        // counting as its own duplicate.
        Statement st(keptText(&k, KeptText::Unique, [&] {
            QStringList conds;
            for (const QString& f : k.fields)
                conds << q(f) + QStringLiteral(" = ?");
            return QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid <> ? LIMIT 1")
                .arg(q(def.storedIn()), conds.join(QLatin1String(" AND ")));
        }));
        QSqlQuery& query = st.query();
        // The key values come first and the rowid last, as the placeholders stand in the text. A
        // NULL among them equals nothing in SQL, so such a row finds no duplicate.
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

namespace {

// The child's value of a parent's linking value, as the child stores it (a 3-character sector code
// becomes the 2 characters the child keeps).
QVariant asChildValue(const TableDef& child, const QString& childField, const QVariant& parentValue) {
    // The field has to exist in the child, as it is used unchecked. For a text field the value is
    // made a string first, so a number in the parent is compared and stored as text.
    const FieldDef* f = child.field(childField);
    QVariant out;
    toStored(*f, f->isText() ? QVariant(parentValue.toString()) : parentValue, &out, child.label, nullptr);
    return out;
}

// The rows of `rel.child` linked to the parent's values as stored.
bool childrenOf(const RelationDef& rel, const TableDef& parent, const StoredRow& parentRow,
                QVector<StoredRow>* out, const TableDef** childDef, Error* error) {
    const TableDef* child = findTable(rel.child);
    *childDef = child;
    bool exists = false;
    if (!tableExists(child->storedIn(), &exists, error))
        return false;
    // True with an empty list means no children; false is kept for errors.
    if (!exists)
        return true; // a table never opened has no rows
    // The table exists but is not marked ready yet, so it goes through createOrUpgrade() before
    // the query below names its fields.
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
        // A parent "ABC" becomes "AB" in a 2-character field and differs, so it has no children.
        // Without this test it would claim the rows that belong to "AB".
        if (child->field(rel.childFields.at(i))->isText() && stored.toString() != parentValue.toString())
            return true;
        values << stored;
    }
    return selectRows(*child, rel.childFields, values, QStringLiteral("rowid"), 0, out, error);
}

bool linkChanged(const TableDef& def, const RelationDef& rel, const StoredRow& a, const StoredRow& b) {
    // Compares the linking fields alone: a new name for a company leaves its children unread, a
    // new code does not.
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
    // Each step down to a child adds 1. Counted from 0, nine levels pass and the tenth is refused,
    // which ends the recursion if relations lead back to their start.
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
        // Searched with the old values, because the children still carry those.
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
        // The children were read completely before the first is written, so the writes cannot
        // disturb the search.
        for (const StoredRow& c : children) {
            StoredRow changed = c;
            for (int i = 0; i < rel.childFields.size(); ++i) {
                const int pi = fieldIndex(def, rel.parentFields.at(i));
                changed.values[fieldIndex(*child, rel.childFields.at(i))] =
                    asChildValue(*child, rel.childFields.at(i), newRow.values.at(pi));
            }
            // Goes through updateRow() so that the child's own children follow too: a change in
            // Movimiento reaches Copias.
            if (!updateRow(*child, c, changed, depth + 1, error))
                return false;
        }
    }
    return true;
}

bool applyDeleteRules(const TableDef& def, const StoredRow& row, int depth, Error* error) {
    for (const RelationDef& rel : relations()) {
        // Skips the link from Sector3 to Sector2, whose rule is None. An alias follows the rules
        // of the table that holds its rows.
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

} // namespace

// Answers from the relation list without reading rows: true for Companias, false for Sector3,
// whose one relation has no rule.
bool hasUpdateRules(const TableDef& def) {
    const QString table = def.storedIn();
    for (const RelationDef& rel : relations())
        if (rel.parent == table && rel.onUpdate != RelationRule::None)
            return true;
    return false;
}

bool keyOrLinkField(const TableDef& def, const QString& field) {
    // Keys that allow duplicates do not count, as checkUnique() passes over them. In Pins,
    // NUMERODESERIE gives true and VALOR false.
    for (const KeyDef& k : def.keys)
        if (k.isUnique() && k.fields.contains(field, Qt::CaseInsensitive))
            return true;
    const QString table = def.storedIn();
    for (const RelationDef& rel : relations())
        if (rel.parent == table && rel.parentFields.contains(field, Qt::CaseInsensitive))
            return true;
    return false;
}

bool updateRow(const TableDef& def, const StoredRow& oldRow, const StoredRow& newRow, int depth,
               Error* error) {
    // Comes before the children are touched, so a duplicate is refused with nothing written.
    if (!checkUnique(def, newRow, error))
        return false;
    if (!applyUpdateRules(def, oldRow, newRow, depth, error))
        return false;
    Statement st(updateSql(def));
    // The copy of the values takes the rowid at its end, for the condition that picks the row. It
    // is the rowid of newRow that counts; oldRow serves for the comparison.
    st.bind(QVector<QVariant>(newRow.values) << QVariant(newRow.rowId));
    return exec(st.query(), QStringLiteral("cambiar un registro de %1").arg(def.label), error);
}

bool deleteRow(const TableDef& def, const StoredRow& row, int depth, Error* error) {
    // Runs before the DELETE, so a refused row stays in place.
    if (!applyDeleteRules(def, row, depth, error))
        return false;
    Statement st(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(q(def.storedIn())));
    st.bind({row.rowId});
    return exec(st.query(), QStringLiteral("borrar un registro de %1").arg(def.label), error);
}

} // namespace vexa::storage::detail
