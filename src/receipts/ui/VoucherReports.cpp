/*
 * Turns a sale that has just been recorded into a printed voucher. The report name is resolved to
 * a member, the row, configuration, seller and optional product rows are gathered in a
 * VoucherSale, and the shared printer prints it; either way the outcome is left in last. The
 * printer, configuration and message sink are held by reference and must outlive this object.
 */
#include "receipts/ui/VoucherReports.h"

#include "receipts/ResultadoVenta.h"

namespace vexa::receipts {

VoucherReports::VoucherReports(VoucherPrinter& printer, const storage::Configuracion& config,
                               const QString& sellerName, clerk::MessageSink& messages)
    : VoucherReports(printer, config, [sellerName] { return sellerName; }, messages) {}

VoucherReports::VoucherReports(VoucherPrinter& printer, const storage::Configuracion& config,
                               std::function<QString()> sellerName, clerk::MessageSink& messages)
    : printer_(printer), config_(config), sellerName_(std::move(sellerName)), messages_(messages) {}

void VoucherReports::print(const QString& report, const storage::Ventas& row, const ResultadoVenta& sale) {
    const auto member = voucherMemberNamed(report.trimmed());
    if (!member) {
        const QString why =
            QStringLiteral("No hay comprobante \"%1\" para esta venta; la venta quedó registrada.")
                .arg(report.trimmed());
        messages_.show(why, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
        last = {VoucherResult::Status::Failed, why};
        return;
    }
    VoucherSale s;
    s.venta = row;
    s.config = config_;
    s.nombreVendedor = sellerName_ ? sellerName_() : QString();
    // The PIN sale window's reply names the PIN type: no table read is needed for a new sale.
    bool numeric = false;
    // A blank or non-numeric code leaves tipoPin empty, and the PIN type's name then prints blank.
    const qint64 code = sale.CodigoTipoPin.trimmed().toLongLong(&numeric);
    if (numeric)
        s.tipoPin = storage::TipoPin{0, code, sale.NombreTipoPin.trimmed()};
    s.bingo = bingo;
    s.ruVentas = ruVentas;
    s.yuplon = yuplon;

    // The printer is shared, so its handler is swapped for this call only; left in place, the
    // lambda would keep a pointer to this object.
    auto previous = printer_.report;
    printer_.report = [this](const QString& message) {
        messages_.show(message, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
    };
    last = printer_.print(*member, s);
    printer_.report = previous;
}

} // namespace vexa::receipts
