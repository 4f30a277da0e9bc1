#pragma once

#include "platform/storage/Rows.h"
#include "receipts/ResultadoVenta.h"

namespace vexa {
class Scrambler;
}

// The Ventas row of each product family, filled from the sale result. Every field not named stays blank or
// zero; texts are cut to their field's width. VENT:PinSecreto always holds the scrambled form of the PIN (the
// table layer seals it at rest as well).
namespace vexa::receipts {

// The expiry stored with each family: a constant, no expiry is computed.
qint64 pinExpiryDay();   // 1 January 2007: ICE prepaid mobile PIN, Viajera, Colibri
qint64 topUpExpiryDay(); // 1 January 2099: top-ups

// "MOV", "VIA", "COL": the Viajera keeps its value in colones (valor times tasa, rounded to a whole colón),
// the rate, and the dollar face value when it is below 50; the others keep valor with rate and dollars 0.
storage::Ventas pinSaleRow(const ResultadoVenta& sale, const QString& sellerLogin,
                           const Scrambler& scrambler);

// "ICETA", "FMOVIL", "TUYO": the serial made of the telephone clipped, "-" and the operator's id (Kolbi,
// Tuyo: as a number; Full Movil: the text clipped), cut to 20; the favourite's name in VENT:RacZip.
storage::Ventas topUpRow(const ResultadoVenta& sale, const QString& sellerLogin, const Scrambler& scrambler);

// The transaction number of the row; false when correlativo is not a number (a sale is never stored under 0).
bool transactionNumber(const ResultadoVenta& sale, qint64* number);

} // namespace vexa::receipts
