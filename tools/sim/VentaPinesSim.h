#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QByteArray>

namespace vexa {
class DeploymentSettings;
namespace fakes {
class AuthServerDouble;
}
} // namespace vexa

// The simulator's answers for the PIN sale window: the PIN companies ("pin_dis": Consulta Legal, TITI Online,
// Mudis and one company without a receipt of its own), their PIN types ("tipo_pin") and the sale of a type
// ("vender" with "pin_tipo"): a TITI Online code in clear, the others scrambled; "pinmsg1" carries the
// product's line (the telephone of Consulta Legal, the Mudis site).
namespace vexa::sim::pines {

// The company the simulator lists that has no receipt in the terminal.
inline constexpr const char* CiaSinRecibo = "ZJU";

// The reply to a request of the PIN sale window, or an empty array when the request is not one. `correlativo`
// is the simulator's transaction counter, `saldoCentimos` the retailer's balance.
QByteArray respuestaVentaPines(const xml::ReplyDocument& request, const fakes::AuthServerDouble& auth,
                               qint64& correlativo, qint64& saldoCentimos);

// The demo deployment's web addresses of the three products, unless it has its own.
void ajustesDemo(DeploymentSettings& d);

} // namespace vexa::sim::pines
