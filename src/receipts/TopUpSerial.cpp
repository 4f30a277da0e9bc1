/*
 * Splits the card serial of a top-up at its first dash; later dashes stay in the transaction part.
 */
#include "receipts/TopUpSerial.h"

#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

TopUpSerial splitTopUpSerial(const QString& serial) {
    const qsizetype dash = serial.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {clip(serial), QString()};
    return {clip(serial.left(dash)), clip(serial.mid(dash + 1))};
}

} // namespace vexa::receipts
