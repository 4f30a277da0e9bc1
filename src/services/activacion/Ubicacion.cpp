/*
 * Reads place codes and names from three local tables, one per level, with trailing blanks cut
 * from what it returns. The name look-ups fetch one row by its full key, while the list functions
 * gather the rows under a parent. Each call opens its own table, so calls share no state and need
 * no order. A table that does not open gives nullopt or an empty list, just like a search without
 * a match.
 */
#include "services/activacion/Ubicacion.h"

#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

namespace vexa::activacion::ubicacion {

namespace {
QString clip(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

std::optional<QString> nombreProvincia(const QString& provincia) {
    storage::TypedTable<storage::Sector> t;
    // The blank test comes first, so an empty form field ends here without opening the table.
    if (clip(provincia).isEmpty() || !t.open())
        return std::nullopt;
    if (auto r = t.get(QStringLiteral("SEC:XSECCODIGO"), {clip(provincia)}))
        return clip(r->NOMBRE);
    return std::nullopt;
}

std::optional<QString> nombreCanton(const QString& provincia, const QString& canton) {
    storage::TypedTable<storage::Sector2> t;
    // Only the canton is tested for blanks; a blank province still goes into the key, as an empty
    // first part.
    if (clip(canton).isEmpty() || !t.open())
        return std::nullopt;
    if (auto r = t.get(QStringLiteral("SEC2:XSEC2CODIGO"), {clip(provincia), clip(canton)}))
        return clip(r->NOMBRE);
    return std::nullopt;
}

std::optional<QString> nombreDistrito(const QString& provincia, const QString& canton, const QString& distrito) {
    storage::TypedTable<storage::Sector3> t;
    if (clip(distrito).isEmpty() || !t.open())
        return std::nullopt;
    if (auto r = t.get(QStringLiteral("SEC3:XSECTOR3CODIGO"), {clip(provincia), clip(canton), clip(distrito)}))
        return clip(r->NOMBRE);
    return std::nullopt;
}

QVector<Lugar> provincias() {
    QVector<Lugar> out;
    storage::TypedTable<storage::Sector> t;
    if (!t.open())
        return out;
    for (const storage::Sector& s : t.list(QStringLiteral("SEC:XSECCODIGO")))
        out.push_back({clip(s.CodigoSector), clip(s.NOMBRE)});
    return out;
}

QVector<Lugar> cantones(const QString& provincia) {
    QVector<Lugar> out;
    storage::TypedTable<storage::Sector2> t;
    if (!t.open())
        return out;
    // Goes through the whole table and compares clipped codes, so the cost grows with all cantons,
    // not just the province's.
    for (const storage::Sector2& s : t.all())
        if (clip(s.CodigoSector) == clip(provincia))
            out.push_back({clip(s.CodigoSector2), clip(s.NOMBRE)});
    return out;
}

QVector<Lugar> distritos(const QString& provincia, const QString& canton) {
    QVector<Lugar> out;
    storage::TypedTable<storage::Sector3> t;
    if (!t.open())
        return out;
    for (const storage::Sector3& s :
         t.list(QStringLiteral("SEC3:XSECTOR3CODIGO"), {clip(provincia), clip(canton)}))
        out.push_back({clip(s.CODIGOSECTOR3), clip(s.NOMBRE)});
    return out;
}

} // namespace vexa::activacion::ubicacion
