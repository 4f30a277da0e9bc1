#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {
class DeploymentSettings;
}

// The simulator's answers for the ICE card window: the stock of the Viajera and Colibri values with the
// exchange rates of the dollar cards, and the rate a card sale's reply carries.
namespace vexa::sim::tarjetas {

// The rate of the dollar cards the simulator sells at.
inline constexpr const char* TasaDolar = "540.1234";

// The "existencia" reply for company ICETEL: every value in stock but the 10,000-colón Viajera, the three
// dollar cards with their rate.
QByteArray existenciaICETEL();
// The "tasa" of a sale's reply: the dollar rate for a Viajera below 100, else 1.
QString tasaDeVenta(const QString& cia, qint64 valorCentimos);

// The demo deployment's settings of the Full Movil, Tigo and card windows: the activation page (on the
// simulator's web port), the Tigo seller's contact lines and the retail network's web address.
void ajustesDemo(DeploymentSettings& d, quint16 puertoWeb);

} // namespace vexa::sim::tarjetas
