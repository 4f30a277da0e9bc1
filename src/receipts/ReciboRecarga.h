#pragma once

#include "receipts/SaleRecording.h"

// The top-up receipts of the three operators: Kolbi of ICE ("ICETA"), Full Movil ("FMOVIL") and Tuyo
// ("TUYO"). Each operation checks the reply's error code, records the top-up, asks whether to print, prints,
// and clears the window for another top-up or closes it. The receipts are Spanish only.
namespace vexa::receipts {

void ImprimirReciboRecargaKolbi(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window);
void ImprimirReciboRecargaFullMovil(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window);
void ImprimirReciboRecargaTuyo(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window);

// The text receipts (printer kind 0).
ReceiptLayout reciboRecargaKolbi(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboRecargaFullMovil(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboRecargaTuyo(const ResultadoVenta& sale, const SaleContext& ctx);

TopUpProduct recargaKolbi();
TopUpProduct recargaFullMovil();
TopUpProduct recargaTuyo();

// The deployment setting holding the Full Movil web address printed on its receipt.
inline constexpr const char* WebFullMovilKey = "WebFullMovil";

} // namespace vexa::receipts
