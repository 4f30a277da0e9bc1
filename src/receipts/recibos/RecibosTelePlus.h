#pragma once

#include "receipts/SaleRecording.h"

// The receipt operations of the TelePlus window: a collection on a customer contract ("TVPLUS") and a new
// customer's activation ("TVPACT"). Each checks the reply's error code, records the payment, asks whether to
// print, prints the text receipt or the voucher, and closes the window. The flow is the top-up's
// (recordTopUp); what is TelePlus's own is here: the rows, the question and the printed lines.
namespace vexa::receipts {

void ImprimirReciboTelePlus(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window);
void ImprimirReciboActivacionTelePlus(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window);

// The Ventas rows. VENT:PinSecreto holds the collection's customer name in the clear (the table seals it at
// rest), for both kinds; an activation keeps its own name in VENT:RacZip.
storage::Ventas telePlusRow(const ResultadoVenta& sale, const QString& sellerLogin);
storage::Ventas activacionTelePlusRow(const ResultadoVenta& sale, const QString& sellerLogin);

// The print question's text.
QString telePlusQuestion(const ResultadoVenta& sale);

// The text receipts (printer kind 0). The activation's date line, name, number and serial come from its row.
ReceiptLayout reciboTelePlus(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboActivacionTelePlus(const ResultadoVenta& sale, const SaleContext& ctx);

TopUpProduct telePlus();
TopUpProduct activacionTelePlus();
TopUpRules telePlusRules();
TopUpRules activacionTelePlusRules();

} // namespace vexa::receipts
