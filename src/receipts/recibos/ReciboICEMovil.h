#pragma once

#include "receipts/SaleRecording.h"

// The receipt of an ICE prepaid mobile PIN ("MOV", recharged by dialling 1150): the sale is recorded and its
// receipt printed without asking, a 40-column text receipt in Spanish or English (printer kind 0) or a
// voucher (PrintICEMovilLS for kind 1, printICEMovilWindows for the other kinds).
namespace vexa::receipts {

// Records the sale and prints it. Returns true when the row was added (a row that cannot be added is
// reported with the transaction and the PIN, and the receipt is still printed).
bool ImprimirReciboICEMovil(const ResultadoVenta& sale, SaleContext& ctx);

// The text receipts: English when ImprimirEnIngles is 1, Spanish otherwise.
ReceiptLayout reciboICEMovil(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboICEMovilEspanol(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboICEMovilIngles(const ResultadoVenta& sale, const SaleContext& ctx);

// The voucher of a printer kind other than 0.
QString comprobanteICEMovil(qint64 printerKind);
PinProduct iceMovil();

} // namespace vexa::receipts
