#pragma once

#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosInternet.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "sales/pines/MacrotelController.h"

// The receipt operations of the internet PIN window: RACSA internet access ("RAC") and Gamex memberships
// ("GAM"). Each records the sale (the login scrambled into VENT:PinSecreto, the password in VENT:RacZip, the
// hours in VENT:RacHoras) and prints without asking: the 40-column text receipt (printer kind 0) or the
// voucher of the printer kind.
namespace vexa::receipts {

// The sale result of an internet PIN reply ("respuesta"), with the login already unscrambled. The value is a
// decimal with 2 places (colones for RAC, dollars for GAM); a missing element is blank or 0.
ResultadoVenta resultadoInternet(const xml::ReplyDocument& respuesta, const QString& loginClaro,
                                 const pines::DatosInternet& datos);

// The row of an internet PIN sale: the value unchanged (a GAM row holds 7.95), no rate, no dollar value.
storage::Ventas internetPinRow(const ResultadoVenta& sale, const QString& sellerLogin, const Scrambler& scrambler);

// The text receipts.
ReceiptLayout reciboVentaRacsaInternet(const ResultadoVenta& sale, const SaleContext& ctx);
ReceiptLayout reciboVentaGamex(const ResultadoVenta& sale, const SaleContext& ctx);

// The vouchers: printer kind 1 the wide one, any other the narrow one.
QString comprobanteRacsaInternet(qint64 printerKind);
QString comprobanteGamex(qint64 printerKind);
PinProduct racsaInternet();
PinProduct gamex();

// Record and print. True when the row was added (a row that cannot be added is reported with the
// transaction, and the receipt still goes out).
bool ImprimirReciboRacsaInternet(const ResultadoVenta& sale, SaleContext& ctx);
bool ImprimirReciboGamex(const ResultadoVenta& sale, SaleContext& ctx);

class RecibosMacrotel : public pines::RecibosInternet {
  public:
    explicit RecibosMacrotel(PartesRecibo partes) : p_(std::move(partes)) {}

    void ImprimirReciboRacsaInternet(const xml::ReplyDocument& r, const QString& loginClaro,
                                     const pines::DatosInternet& datos) override;
    void ImprimirReciboGamex(const xml::ReplyDocument& r, const QString& loginClaro,
                             const pines::DatosInternet& datos) override;

  private:
    PartesRecibo p_;
};

} // namespace vexa::receipts
