#pragma once

#include "fakes/HttpDouble.h"

#include "platform/xml/ReplyDocument.h"

#include <QByteArray>

namespace vexa::sim {

// The demo's Yuplon coupon offers on the simulator's web port, at the offer service's path, with a picture
// for each offer and a small map page.
void serveYuplonOffers(fakes::HttpDouble& web);
QByteArray yuplonOffersPage(quint16 port);
// The reply to venta_yuplon (a coupon code for the offer), or an empty array when the request is another. A
// buyer whose identity number ends in "9" is refused.
QByteArray respuestaVentaYuplon(const xml::ReplyDocument& request, qint64& correlativo);

} // namespace vexa::sim
