#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vexa::sim {

// The web pages the demo's web port serves besides the top-up service: the information page of the main
// window's first tab and the day's sales page of "Ventas Diarias Web" (its address ends in "detallista=",
// the terminal appends its retailer code).
inline constexpr const char* InformacionPath = "/informacion";
inline constexpr const char* VentasDiariasPath = "/VentasDiariasWeb";

// One sale the simulator confirmed, as the day's sales page lists it.
struct DemoSale {
    QString hora;     // hh:mm AM/PM
    QString producto; // "ICETA", "MOV", ...
    QString numero;   // telephone of a top-up, serial of a PIN
    qint64 monto = 0; // whole colones
};

QByteArray paginaInformacion();
QByteArray paginaVentasDiarias(const QString& detallista, const QList<DemoSale>& ventas, qint64 saldoColones);

} // namespace vexa::sim
