#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace vexa::activacion {

// One row of a location look-up: its code and name.
struct Lugar {
    QString codigo;
    QString nombre;
};

// The provinces (Sector), cantons (Sector2) and districts (Sector3) of the local tables, read on this
// thread. Codes are compared without their trailing blanks.
namespace ubicacion {
std::optional<QString> nombreProvincia(const QString& provincia);
std::optional<QString> nombreCanton(const QString& provincia, const QString& canton);
std::optional<QString> nombreDistrito(const QString& provincia, const QString& canton, const QString& distrito);

QVector<Lugar> provincias();                                      // by code
QVector<Lugar> cantones(const QString& provincia);                // the province's, in table order
QVector<Lugar> distritos(const QString& provincia, const QString& canton); // the canton's, by code
} // namespace ubicacion

} // namespace vexa::activacion
