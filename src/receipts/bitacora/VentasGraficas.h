#pragma once

#include <QDate>
#include <QString>
#include <QVector>

namespace vexa::bitacora {

// One column of a sales graph: its label and its value.
struct PuntoGrafico {
    QString etiqueta;
    qint64 valor = 0;
    bool operator==(const PuntoGrafico&) const = default;
};

// The day's value sold per company code (VENT:ValorTarjeta summed, in cents), in the order of the codes
// (letter case counts: "MOV" and "mov" are two columns).
// When the table cannot be read or a sum cannot be made (one past 64 bits), no column is given and *error
// says so in the clerk's words (empty when the graph was read), so a failed sum never reads as a day
// without sales.
QVector<PuntoGrafico> ventasPorTarjeta(const QDate& day, QString* error = nullptr);
// The day's number of sales per seller, one column per seller in the order of each seller's first sale.
QVector<PuntoGrafico> ventasPorVendedor(const QDate& day, QString* error = nullptr);

} // namespace vexa::bitacora
