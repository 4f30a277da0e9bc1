#pragma once

#include "receipts/SaleRecording.h"

// The receipts of the ICE calling cards sold as electronic PINs: Viajera ("VIA", dialled through 1199, sold in
// dollars below 50 and in colones otherwise) and Colibri ("COL", dialled through 1197). Each records the sale
// and prints without asking: a 40-column text receipt in English or Spanish (printer kind 0) or a voucher.
namespace vexa::receipts {

// Record and print. True when the row was added (a row that cannot be added is reported with the
// transaction and the PIN, and the receipt still goes out).
bool ImprimirReciboViajera(const ResultadoVenta& sale, SaleContext& ctx);
bool ImprimirReciboColibri(const ResultadoVenta& sale, SaleContext& ctx);

// The text receipts: English when ImprimirEnIngles is 1, Spanish otherwise.
ReceiptLayout reciboViajera(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboColibri(const ResultadoVenta& sale, const SaleContext& ctx);

// The vouchers of the printer kinds other than 0.
QString comprobanteViajera(qint64 printerKind, const ResultadoVenta& sale);
QString comprobanteColibri(qint64 printerKind);
PinProduct viajera();
PinProduct colibri();

} // namespace vexa::receipts
