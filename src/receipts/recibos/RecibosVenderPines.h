#pragma once

#include "receipts/recibos/RecibosTeleMas.h"
#include "sales/pines/VenderPinesController.h"

// The receipts of the PIN sale window: Consulta Legal ("CLE", a prepaid legal consultation by telephone),
// TITI Online ("TITI", an activation code for an online shop) and Mudis ("MUD", a code for a product ordered
// on the Mudis site). Each records the sale and prints without asking: a 40-column text receipt (printer kind
// 0) or its voucher. The three text receipts follow the print-to-file switch. A sale of any other company is
// recorded with the same row and its PIN shown, nothing printed.
namespace vexa::receipts {

// The row of these sales: the PIN columns, then VENT:Tasa holds the type's code as a number (0 for a code the
// TipoPin table cannot key), VENT:RacZip the first 20 characters of GLO:MSG1 (the server's product line), clipped.
storage::Ventas filaTipoPin(const ResultadoVenta& sale, const SaleContext& ctx);

// The text receipts.
ReceiptLayout reciboConsultaLegal(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboTitiOnline(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboMudis(const ResultadoVenta& sale, const SaleContext& ctx);

PinProduct consultaLegal(); // voucher repConsultaLegal
PinProduct titiOnline();    // voucher repZunMusic
PinProduct mudis();         // voucher repMudis

// Record and print. True when the row was added (a row that cannot be added is reported with the
// transaction and the PIN, and the receipt still goes out).
bool ImprimirReciboConsultaLegal(const ResultadoVenta& sale, SaleContext& ctx);
bool ImprimirReciboTitiOnline(const ResultadoVenta& sale, SaleContext& ctx);
bool ImprimirReciboMudis(const ResultadoVenta& sale, SaleContext& ctx);

// The sale result of a PIN sale window reply ("respuesta"), with the PIN already in clear. A missing element
// is blank or 0, never the reader's marker.
ResultadoVenta resultadoTipoPin(const xml::ReplyDocument& respuesta, const QString& pinClaro,
                                const pines::DatosPin& datos);

class RecibosVenderPines : public pines::RecibosPines {
  public:
    explicit RecibosVenderPines(PartesRecibo partes) : p_(std::move(partes)) {}

    void ImprimirReciboConsultaLegal(const xml::ReplyDocument& r, const QString& pinClaro,
                                     const pines::DatosPin& datos) override;
    void ImprimirReciboTitiOnline(const xml::ReplyDocument& r, const QString& pinClaro,
                                  const pines::DatosPin& datos) override;
    void ImprimirReciboMudis(const xml::ReplyDocument& r, const QString& pinClaro,
                             const pines::DatosPin& datos) override;
    void RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro,
                            const pines::DatosPin& datos) override;

  private:
    PartesRecibo p_;
};

} // namespace vexa::receipts
