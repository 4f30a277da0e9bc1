#pragma once

#include "platform/Clerk.h"
#include "receipts/SaleRecording.h"
#include "receipts/ui/Vouchers.h"

namespace vexa::receipts {

// The voucher reports of the sale recording (printer kinds 1 to 3): the report named by the product is
// printed from the row just added, on the terminal's voucher printer. The clerk's messages (missing printer,
// failed print, drawer) go to the sale window's message sink.
class VoucherReports : public VoucherSink {
  public:
    VoucherReports(VoucherPrinter& printer, const storage::Configuracion& config, const QString& sellerName,
                   clerk::MessageSink& messages);
    // The seller's name as it is at each voucher (a start-up that records the sales of several clerks).
    VoucherReports(VoucherPrinter& printer, const storage::Configuracion& config,
                   std::function<QString()> sellerName, clerk::MessageSink& messages);

    void print(const QString& report, const storage::Ventas& row, const ResultadoVenta& sale) override;

    // The card of a bingo sale, when the caller has one (it is not part of the sale reply).
    std::optional<storage::TicoBingoLocal> bingo;
    // The RUVentas row of a Registro Unico payment (printRUWindows).
    std::optional<storage::RUVentas> ruVentas;
    // The VentaYuplon row of a Yuplon coupon sale (PrintYuplonVoucher).
    std::optional<storage::VentaYuplon> yuplon;
    // The outcome of the last report.
    VoucherResult last;

  private:
    VoucherPrinter& printer_;
    const storage::Configuracion& config_;
    std::function<QString()> sellerName_;
    clerk::MessageSink& messages_;
};

} // namespace vexa::receipts
