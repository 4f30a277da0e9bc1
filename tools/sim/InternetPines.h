#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {
class DeploymentSettings;
namespace fakes {
class AuthServerDouble;
}
namespace xml {
class ReplyDocument;
}
} // namespace vexa

// The simulator's answers for the internet PIN window: the stock of RACSA hours and Gamex memberships with
// the Gamex rate, and the sale of a login and password.
namespace vexa::sim::internet {

// The "existencia" reply for company RAC, or an empty array for any other request.
QByteArray existencia(const xml::ReplyDocument& request);

// The reply to a "vender" of company RAC or GAM (an empty array for any other company): a new login and
// password, the hours (RAC) or the catalogue size (GAM), the value as sent. `correlativo` is advanced;
// `saldoCentimos` is charged in colones (a Gamex sale at the simulator's rate).
QByteArray venta(const xml::ReplyDocument& request, const fakes::AuthServerDouble& server, qint64& correlativo,
                 qint64& saldoCentimos, const QString& fecha, const QString& hora);

// The demo deployment's support line and Gamex site (kept when the file already has them).
void ajustesDemo(DeploymentSettings& d);

} // namespace vexa::sim::internet
