#pragma once

#include "platform/Clerk.h"
#include "receipts/reimpresion/Reimpresion.h"
#include "receipts/ui/Vouchers.h"

namespace vexa::receipts {

// The voucher reports of a reprint (printer kinds 1 to 3): the member the dispatcher names prints the stored
// rows, with the name of the user who reprints. A name that is no member tells the clerk the voucher is not
// available; the voucher printer's own messages (missing printer, failed print, drawer) go to the clerk.
class VoucherReprints : public ComprobantesReimpresion {
  public:
    VoucherReprints(VoucherPrinter& printer, const storage::Configuracion& config, QString nombreUsuario,
                    clerk::MessageSink& messages);
    void imprimir(const QString& comprobante, const VentaReimpresa& filas) override;

    VoucherResult last; // the outcome of the last voucher

  private:
    VoucherPrinter& printer_;
    const storage::Configuracion& config_;
    QString nombre_;
    clerk::MessageSink& messages_;
};

} // namespace vexa::receipts
