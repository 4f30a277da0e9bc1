#pragma once

#include "core/OfertaYuplon.h"
#include "receipts/SaleRecording.h"

// The recording of a Yuplon coupon sale ("YUPLON"): the Ventas row and the VentaYuplon row beside it (in one
// transaction: both or neither), the print question, the text receipt or the voucher PrintYuplonVoucher, then the purchase window closes. The flow is
// the top-up's (recordTopUp); what is the coupon's own is here.
namespace vexa::receipts {

// The buyer the clerk typed and the offer bought.
struct DatosYuplon {
    QString cedula, nombre, celular, correo;
    OfertaYuplon oferta;
};

// The Yuplon information line's number: eight digits as two groups of four; any other text as it stands.
QString telefonoYuplon(const QString& setting);

// The rows of the sale. Date and time are the terminal's (sale.fecha, sale.hora); the coupon code is
// sale.pin, kept as the server sent it.
storage::Ventas ventasYuplon(const ResultadoVenta& sale, const QString& sellerLogin);
storage::VentaYuplon ventaYuplonFila(const ResultadoVenta& sale, const DatosYuplon& datos,
                                     const QString& sellerLogin);
QString preguntaYuplon(const ResultadoVenta& sale, const OfertaYuplon& oferta);
// The text receipt (printer kind 0) of the two rows.
ReceiptLayout reciboYuplon(const storage::Ventas& venta, const storage::VentaYuplon& yuplon,
                           const SaleContext& ctx);

// Where the VentaYuplon rows go.
class VentaYuplonStore {
  public:
    virtual ~VentaYuplonStore() = default;
    virtual bool add(storage::VentaYuplon& row, storage::Error* error) = 0;
};
class TableVentaYuplonStore : public VentaYuplonStore {
  public:
    bool add(storage::VentaYuplon& row, storage::Error* error) override;

  private:
    storage::TypedTable<storage::VentaYuplon> table_;
};

// RegistrarVentaYuplon. Returns true when the Ventas row was added.
bool RegistrarVentaYuplon(const ResultadoVenta& sale, const DatosYuplon& datos, SaleContext& ctx,
                          VentaYuplonStore& yuplon, TopUpWindow& window);

} // namespace vexa::receipts
