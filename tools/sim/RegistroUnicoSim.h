#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QByteArray>
#include <QUrlQuery>

// The simulator's Registro Unico service: the receipt search on the HTTP port and the payment ("ru_pago") on
// the server's ports. Any key lists three pending receipts (the second without an event); the key "000" has
// none ("14"), and a wrong password answers the service's fault. A receipt ending in "9" is refused on payment.
namespace vexa::sim {

inline constexpr const char* RutaConsultaRU = "/wmkIntegraSPURL/ConsultarServicioURL";
inline constexpr const char* UsuarioRU = "demoru";
inline constexpr const char* ClaveRU = "ZGVtby1yZWdpc3Ryby11bmljbz0="; // a 28-character Base64 text

QByteArray respuestaConsultaRU(const QUrlQuery& query);
// The reply to ru_pago, or an empty array when the request is another.
QByteArray respuestaPagoRU(const xml::ReplyDocument& request, qint64& correlativo);

} // namespace vexa::sim
