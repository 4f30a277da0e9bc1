#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QByteArray>

// The simulator's TelePlus operations: collections ("teleplus"), activation prices ("tvp_activacion_monto")
// and activations ("tvp_activacion"). One contract is refused, so the demo can show a refusal.
namespace vexa::sim {

// A collection on this contract is refused with "05".
inline constexpr const char* ContratoRechazado = "99999";
// The activation's price, in colones.
inline constexpr const char* PrecioActivacion = "15000.00";

// The reply to a TelePlus request, or an empty array when the request is not one. `correlativo` is the
// simulator's transaction counter.
QByteArray respuestaTelePlus(const xml::ReplyDocument& request, qint64& correlativo);

} // namespace vexa::sim
