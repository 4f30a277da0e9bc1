#pragma once

#include "receipts/SaleRecording.h"
#include "receipts/ui/Vouchers.h"

#include <functional>

namespace vexa {

// The vouchers of the printer kinds other than 0, as the sale recording asks for them by report name: the
// voucher member of that name, printed with the sale's row, the configuration record and the clerk's name.
class ComprobantesTeleMas : public receipts::VoucherSink {
  public:
    ComprobantesTeleMas(receipts::VoucherPrinter& printer,
                        std::function<const storage::Configuracion&()> configuracion,
                        std::function<QString()> nombreVendedor, receipts::MessageSink& messages);

    void print(const QString& report, const storage::Ventas& row,
               const receipts::ResultadoVenta& sale) override;

  private:
    receipts::VoucherPrinter& printer_;
    std::function<const storage::Configuracion&()> configuracion_;
    std::function<QString()> nombreVendedor_;
    receipts::MessageSink& messages_;
};

} // namespace vexa
