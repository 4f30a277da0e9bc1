#pragma once

#include <QString>

namespace vexa::receipts {

// The parts of a top-up's card serial (VENT:NumeroSerieTarjeta): the telephone before the first "-", the
// server's transaction after it, both clipped; with no "-" the whole serial is the telephone. The receipts,
// the reprints and the vouchers all split it here.
struct TopUpSerial {
    QString telefono;
    QString transaccion;
};
TopUpSerial splitTopUpSerial(const QString& serial);

} // namespace vexa::receipts
