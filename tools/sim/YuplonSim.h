#pragma once

#include "fakes/HttpDouble.h"

#include <QByteArray>

namespace vexa::sim {

// The demo's Yuplon coupon offers on the simulator's web port, at the offer service's path, with a picture
// for each offer and a small map page.
void serveYuplonOffers(fakes::HttpDouble& web);
QByteArray yuplonOffersPage(quint16 port);

} // namespace vexa::sim
