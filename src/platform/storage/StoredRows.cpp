/*
 * Converts field values between the form callers use and the form held in SQLite, and builds and
 * runs the SQL that reads whole rows. Writing and reading mirror each other: toStored() and
 * fromStored() handle one field, toStoredRow() and toRecord() apply them across a row. The order
 * of def.fields ties it together, since column lists, placeholders and StoredRow values all follow
 * it, and changing it in one place alone would put values in the wrong columns. Generated SQL
 * texts are kept per thread and built once for each table definition.
 */
#include "platform/storage/TableLayer.h"

#include "platform/SecretBox.h"

#include <QStringList>

// A row between its Record and its stored columns: texts cut to their width, secrets sealed, DIM fields as
// lists of numbers; and the reading of stored rows.

namespace vexa::storage::detail {

namespace {
// Trailing blanks of a STRING are not significant.
void dropTrailingBlanks(QString& s) {
    // n ends just past the last character that is not a space, so a text of spaces alone becomes
    // empty. Tabs and other white space stay.
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
}
} // namespace

// Cuts first and drops blanks second: at width 5 a STRING "AB   CD" becomes "AB   " and then "AB".
// The other order would leave the blanks in. Other text types keep their trailing blanks.
QString cutText(const FieldDef& f, const QString& text) {
    QString s = text.left(f.width());
    if (f.type == FieldType::String)
        dropTrailingBlanks(s);
    return s;
}

// The defaults read back through fromStored() as empty values. Secret is tested before text
// because a sealed text is binary.
QString sqlType(const FieldDef& f) {
    if (f.secret)
        return QStringLiteral("BLOB NOT NULL DEFAULT X''");
    if (f.isText() || f.dim > 0)
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
}

bool toStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error) {
    if (f.dim > 0) {
        // Writes exactly f.dim numbers, filling up with 0 and dropping any excess: DIM(4) with 7
        // and 2 is stored as "7,2,0,0".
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
    // Qt binds a null QString as SQL NULL, which the NOT NULL columns would refuse.
    if (text.isNull())
        text = QLatin1String(""); // an empty text, not SQL NULL
    if (!f.secret) {
        *out = text;
        return true;
    }
    // An empty text is sealed too, so the key is needed even then. The text was cut before this
    // point, so the width counts its characters and not the sealed bytes.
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

bool fromStored(const FieldDef& f, const QVariant& v, QVariant* out, const QString& label, Error* error) {
    if (f.dim > 0) {
        QVariantList list;
        // An empty column splits into one empty part, which reads as 0, so the list still has
        // f.dim entries.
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
    // Only binary values are opened; a secret field holding another type is read as plain text
    // below. An empty BLOB, the column default, means an empty text and needs no key.
    if (f.secret && v.typeId() == QMetaType::QByteArray) {
        const QByteArray sealed = v.toByteArray();
        if (sealed.isEmpty()) {
            *out = QString();
            return true;
        }
        // Stays without a value both when no key is set up and when the sealed data does not open,
        // so one error covers the two cases.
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
    if (f.type == FieldType::String)
        dropTrailingBlanks(text);
    *out = text;
    return true;
}

// Being per thread, the store needs no lock. Entries are found by the owner's address and are not
// renewed, so a definition must stay in place and unchanged once a text was built from it.
QString keptText(const void* owner, KeptText kind, const std::function<QString()>& build) {
    thread_local QHash<QPair<const void*, int>, QString> texts;
    const QPair<const void*, int> key(owner, int(kind));
    auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    // build() finishes before the insertion starts, so it may call keptText() itself, as
    // insertSql() does through columnList().
    return texts.insert(key, build()).value();
}

QString columnList(const TableDef& def) {
    return keptText(&def, KeptText::Columns, [&] {
        QStringList cols;
        for (const FieldDef& f : def.fields)
            cols << q(f.name);
        return cols.join(QLatin1String(", "));
    });
}

QString insertSql(const TableDef& def) {
    return keptText(&def, KeptText::Insert, [&] {
        QStringList marks;
        for (int i = 0; i < def.fields.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(q(def.storedIn()), columnList(def), marks.join(QLatin1String(", ")));
    });
}

// Takes one value per field in the order of def.fields, then the rowid as the last one.
QString updateSql(const TableDef& def) {
    return keptText(&def, KeptText::Update, [&] {
        QStringList sets;
        for (const FieldDef& f : def.fields)
            sets << q(f.name) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(q(def.storedIn()), sets.join(QLatin1String(", ")));
    });
}

int fieldIndex(const TableDef& def, const QString& name) {
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields.at(i).name == name)
            return i;
    return -1;
}

// A field missing from r gets its empty value. On failure out is left partly filled and must not
// be used.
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

// values holds one entry per name in fields, in the same order. orderBy goes into the SQL as it
// is, so callers quote its column names. Rows are appended to out, which is not cleared, and a
// limit of 0 or less means no limit.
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
        // Column 0 is the rowid, so the fields start at 1.
        for (int i = 0; i < def.fields.size(); ++i)
            row.values[i] = query.value(i + 1);
        out->push_back(row);
    }
    return true;
}

namespace {
Error rowMissing(const TableDef& def, qint64 rowId) {
    return makeError(code::RecordNotFound, QStringLiteral("No se encontro el registro %1 en la tabla %2: otro "
                                                          "proceso lo borro o aun no se ha agregado.")
                                               .arg(rowId)
                                               .arg(def.label));
}
} // namespace

bool readRow(const TableDef& def, qint64 rowId, StoredRow* out, Error* error) {
    QVector<StoredRow> rows;
    // Positions start at 1 here: a record not yet added has 0, skips the query and is reported as
    // missing.
    if (rowId > 0) {
        if (!selectRows(def, {QStringLiteral("rowid")}, {rowId}, QString(), 1, &rows, error))
            return false;
    }
    if (rows.isEmpty()) {
        setError(error, rowMissing(def, rowId));
        return false;
    }
    *out = rows.first();
    return true;
}

// Fetches no column of the row, so unlike readRow() it costs little on a wide table. True only
// when the row is there; a failed query and a missing row leave different errors.
bool rowExists(const TableDef& def, qint64 rowId, Error* error) {
    if (rowId > 0) {
        Statement st(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(q(def.storedIn())));
        QSqlQuery& query = st.query();
        st.bind({rowId});
        if (!exec(query, QStringLiteral("leer la tabla %1").arg(def.label), error))
            return false;
        if (query.next())
            return true;
    }
    setError(error, rowMissing(def, rowId));
    return false;
}

} // namespace vexa::storage::detail
