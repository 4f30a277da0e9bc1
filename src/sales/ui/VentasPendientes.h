#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"

namespace vexa {

// At start, before the main window opens and sends its own requests: the top-ups a crash, a power cut or a
// time-out left pending are asked about one by one (telemas::ReconsultaPendientes). A confirmed one is
// recorded and its receipt offered as the top-up window would (print question, then the configured printer);
// a refused one is dropped; one that gets no answer stays and the clerk sees its telephone, amount and
// documento. Returns once every record is handled (at once when there is none); like the main window's own
// run, it turns the application's event loop until then, before any window is open.
void RevisarVentasPendientes(ProcessState& glo, const DeploymentSettings& deployment);

} // namespace vexa
