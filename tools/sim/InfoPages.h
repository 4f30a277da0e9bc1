#pragma once

#include "fakes/HttpDouble.h"

#include <QString>

namespace vexa::sim {

// The demo's own web pages on the simulator's web port: the information page of the main window (with its
// style sheet and a small script) and the retailer's daily sales page ("Ventas Diarias Web").
void serveInfoPages(fakes::HttpDouble& web);

// Their addresses on that port, for the demo deployment's first configuration values. The sales page address
// ends in "=": the terminal appends the retailer number.
QString informationUrl(quint16 port);
QString salesUrl(quint16 port);

} // namespace vexa::sim
