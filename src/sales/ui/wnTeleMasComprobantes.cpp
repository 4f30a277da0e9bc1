/*
 * Turns a voucher request made by report name into a print job, reading the configuration and the
 * clerk's name anew for each print.
 */
#include "sales/ui/wnTeleMasComprobantes.h"

namespace vexa {

// The printer and the message sink are held by reference, so both must outlive this object.
ComprobantesTeleMas::ComprobantesTeleMas(receipts::VoucherPrinter& printer,
                                         std::function<const storage::Configuracion&()> configuracion,
                                         std::function<QString()> nombreVendedor,
                                         receipts::MessageSink& messages)
    : printer_(printer), configuracion_(std::move(configuracion)), nombreVendedor_(std::move(nombreVendedor)),
      messages_(messages) {}

void ComprobantesTeleMas::print(const QString& report, const storage::Ventas& row,
                                const receipts::ResultadoVenta&) {
    const std::optional<receipts::VoucherMember> member = receipts::voucherMemberNamed(report);
    // An unknown report name prints nothing: the clerk gets a message and the sale is left as it
    // is.
    if (!member) {
        messages_.show(
            QStringLiteral("El comprobante %1 no existe en esta version.|La venta quedo registrada.")
                .arg(report),
            QStringLiteral("Mensaje"), receipts::Icon::Exclamation);
        return;
    }
    receipts::VoucherSale sale;
    sale.venta = row;
    sale.config = configuracion_();
    // An unset name function gives a blank name, while configuracion_ is called unchecked and must
    // be set.
    sale.nombreVendedor = nombreVendedor_ ? nombreVendedor_() : QString();
    printer_.print(*member, sale); // the printer reports its own failures to the clerk
}

} // namespace vexa
