#pragma once

#include "receipts/SaleRecording.h"

// The receipt operation of a Registro Unico payment ("RU"): the refusal check, the Ventas row and the
// RUVentas row beside it (in one transaction: both or neither), the print question, the text receipt or the voucher, then the window closes. The
// flow is the top-up's (recordTopUp); what is the payment's own is here.
namespace vexa::receipts {

// What the payment's search left beside the reply: the customer and the event.
struct DatosRU {
    QString evento;       // RUQ:EVENTO of the receipt paid
    QString nombre;       // XML:NOMBRE
    QString id;           // XML:ID
    QString nombreEvento; // LOC:RU_NOMBREEVENTO
};

// VENT:NumeroSerieTarjeta: telefono "-" ice_transid, 20 characters.
QString serieRU(const ResultadoVenta& sale);
storage::Ventas ventasRU(const ResultadoVenta& sale, const DatosRU& datos, const QString& sellerLogin);
storage::RUVentas ruVentasRU(const ResultadoVenta& sale, const DatosRU& datos);
QString preguntaRU(const ResultadoVenta& sale);
ReceiptLayout reciboRU(const ResultadoVenta& sale, const DatosRU& datos, const SaleContext& ctx);

// Where the RUVentas rows go.
class RUVentasStore {
  public:
    virtual ~RUVentasStore() = default;
    virtual bool add(storage::RUVentas& row, storage::Error* error) = 0;
};
class TableRUVentasStore : public RUVentasStore {
  public:
    bool add(storage::RUVentas& row, storage::Error* error) override;

  private:
    storage::TypedTable<storage::RUVentas> table_;
};

// RegistrarPagoRU. Returns true when the Ventas row was added.
bool RegistrarPagoRU(const ResultadoVenta& sale, const DatosRU& datos, SaleContext& ctx, RUVentasStore& ruVentas,
                     TopUpWindow& window);

} // namespace vexa::receipts
