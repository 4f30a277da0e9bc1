#pragma once

#include "platform/storage/Rows.h"

#include <QString>

#include <functional>

// The terminal's document counter (CON:CORRELATIVOACTUAL of configuration record 1). Every new sale request
// that carries documento / idtrans gets a number of its own: the counter is advanced and saved before the
// request goes out, and a re-query reuses its sale's number.
namespace vexa::telemas {

// Configuration record 1, or false when it is missing or cannot be read.
bool LeerConfiguracion(storage::Configuracion* config);

// Adds 1 to CON:CORRELATIVOACTUAL of record 1 and writes it back, in one transaction, writing that column
// only. On success the counter and the retailer code (CON:NUMERODETALLISTA) of *config are the saved ones
// (the counter is the new sale's number); its other fields stay as the caller read them. False, with a
// Spanish text for the clerk, when the record is missing or the write fails: the sale must not go out then,
// and *config is as it was.
// `tambien`, when given, runs in the same transaction once the new counter is written (it is handed *config
// with the new counter); when it fails nothing of the transaction is kept.
bool AvanzarCorrelativo(storage::Configuracion* config, QString* error,
                        const std::function<bool(const storage::Configuracion&, storage::Error*)>& tambien = {});

} // namespace vexa::telemas
