/*
 * Brings the tables of a SQLite file to the layouts in the dictionary, and refuses files that are
 * damaged or were written by a newer program. checkFile only reads, and belongs before the first
 * createOrUpgrade, because its messages say that the file is unmodified. createOrUpgrade then
 * creates a missing table or adds the missing columns, builds the indexes and records the version
 * last. The functions work on the calling thread's connection and report failure as false plus an
 * Error.
 */
#include "platform/storage/TableLayer.h"

#include <QFile>
#include <QFileInfo>

// The tables' creation and layout upgrade, and the check of a file before anything is written to it.

namespace vexa::storage::detail {

// A false return means that the query failed, and *exists is then left untouched; a missing table
// is a true return with *exists false. The comparison is case-sensitive, although SQLite treats
// table names without regard to case, so sqlName must be spelled as it was when the table was
// created.
bool tableExists(const QString& sqlName, bool* exists, Error* error) {
    Statement st(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    QSqlQuery& query = st.query();
    st.bind({sqlName});
    if (!exec(query, QStringLiteral("leer el esquema"), error))
        return false;
    *exists = query.next();
    return true;
}

// Gives -1 when the label has no row, which is below any checked version and so leads to an
// upgrade. The layout table must already exist, or the query itself fails.
bool recordedVersion(const QString& label, int* version, Error* error) {
    Statement st(QStringLiteral("SELECT version FROM %1 WHERE label = ?").arg(q(kLayoutTable)));
    QSqlQuery& query = st.query();
    st.bind({label});
    if (!exec(query, QStringLiteral("leer las versiones de las tablas"), error))
        return false;
    *version = query.next() ? query.value(0).toInt() : -1;
    return true;
}

// The text promises an unmodified file, so this error has to be raised before anything is written.
// The numbers fill %3 and %4 in the order of the calls: recorded first, then known.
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

namespace {

// IF NOT EXISTS lets the same code serve new and upgraded tables, but it goes by name alone: a key
// whose fields change under its old name keeps the old index. A unique index over rows that
// already hold duplicates fails and stops the upgrade.
bool createIndexes(const TableDef& def, Error* error) {
    for (const KeyDef& k : def.keys) {
        QStringList cols;
        for (const QString& f : k.fields)
            cols << q(f);
        // A unique key K on fields A and B of table T gives CREATE UNIQUE INDEX IF NOT EXISTS K ON
        // T (A, B), with the columns in key order.
        const QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                                .arg(k.isUnique() ? QStringLiteral("UNIQUE ") : QString(), q(k.name),
                                     q(def.label), cols.join(QLatin1String(", ")));
        if (!execText(sql, QStringLiteral("crear la clave %1 de la tabla %2").arg(k.description, def.label),
                      error))
            return false;
    }
    return true;
}

// Runs after the columns and indexes. If one of those fails, the older version stays recorded and
// the next run tries the upgrade again, skipping columns already added.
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

} // namespace

// For a table with a version of 0 or more, the layout table must exist first, since the version is
// read from it or written to it.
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
    // Tested before any change to this table, so a newer layout is left as it was found.
    if (recorded > def.version) {
        setError(error, newerLayoutError(tdb.path, def.label, recorded, def.version));
        return false;
    }
    if (recorded == def.version)
        return true;
    // An older layout (or none recorded): add the missing fields with their empty value, keep the rows.
    QSet<QString> present;
    {
        // The inner block ends this query before the ALTER TABLE statements below change the same
        // table.
        QSqlQuery info(threadConnection());
        if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(q(def.label)))) {
            setError(error, sqlError(QStringLiteral("leer la tabla %1").arg(def.label), info.lastError()));
            return false;
        }
        // Column 1 of table_info is the column name. Names are lowered on both sides because
        // SQLite would reject FECHA as a duplicate of Fecha.
        while (info.next())
            present.insert(info.value(1).toString().toLower());
    }
    // Only additions are made: a field dropped from the definition keeps its column, and a changed
    // type is not applied. New columns go to the end, so a table with A, B upgraded to A, C, B
    // ends as A, B, C, and its columns must be read by name.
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

// A file that does not exist yet passes, since there is nothing to damage. The header is read
// through path but the later checks use the thread's connection, so both must refer to the same
// file.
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
    // An empty file has no header, and SQLite accepts it as an empty database.
    if (info.size() > 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error,
                     makeError(code::AccessDenied, QStringLiteral("No se puede leer el archivo de tablas "
                                                                  "%1: %2.")
                                                       .arg(native(path), f.errorString())));
            return false;
        }
        // The explicit length keeps the closing zero byte, which is part of the 16-byte header. A
        // file shorter than that yields fewer bytes and fails the comparison too.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
            setError(error, damaged);
            return false;
        }
    }
    QSqlQuery check(threadConnection());
    // A sound database gives the single row "ok". The order of the tests matters, because value(0)
    // can be read only after next() has succeeded.
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        Error e = damaged;
        // If the statement itself failed, the driver's error is used; otherwise the first row
        // already holds a finding.
        const QString detail =
            check.lastError().isValid() ? check.lastError().text().trimmed() : check.value(0).toString();
        // the driver's first finding is enough for support ("Page 2: btreeInitPage() returns error code 11")
        QStringList findings = detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // This heading would otherwise be taken as the first finding.
        findings.removeAll(QStringLiteral("*** in database main ***"));
        if (!findings.isEmpty())
            e.message += QStringLiteral(" (%1)").arg(findings.first().trimmed().left(160));
        setError(error, e);
        return false;
    }
    // check lives until the function returns, so its read statement is released here by hand.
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
    // Labels unknown to the dictionary and tables without a version are passed over. With a known
    // version of 2, a recorded 3 is refused, while 1 or 2 passes and is left to createOrUpgrade.
    // Looking at all labels now avoids upgrading some tables before a newer one is found.
    while (versions.next()) {
        const TableDef* def = findTable(versions.value(0).toString());
        if (def && def->version >= 0 && versions.value(1).toInt() > def->version) {
            setError(error, newerLayoutError(path, def->label, versions.value(1).toInt(), def->version));
            return false;
        }
    }
    return true;
}

} // namespace vexa::storage::detail
