/*
 * Prints a stored sale again through the shared voucher printer. The name picks the member, the
 * stored rows are copied into a VoucherSale with the user name given at construction, and the
 * result is kept in last. An unknown name ends the call before the printer is touched.
 */
#include "receipts/ui/VoucherReprints.h"

namespace vexa::receipts {

VoucherReprints::VoucherReprints(VoucherPrinter& printer, const storage::Configuracion& config,
                                 QString nombreUsuario, clerk::MessageSink& messages)
    : printer_(printer), config_(config), nombre_(std::move(nombreUsuario)), messages_(messages) {}

void VoucherReprints::imprimir(const QString& comprobante, const VentaReimpresa& f) {
    const auto member = voucherMemberNamed(comprobante);
    if (!member) {
        messages_.show(QString::fromLatin1(GanchosReimpresion::NoDisponible), QStringLiteral("Mensaje"),
                       clerk::Icon::Exclamation);
        last = {VoucherResult::Status::Failed, QString::fromLatin1(GanchosReimpresion::NoDisponible)};
        return;
    }
    VoucherSale s;
    s.venta = f.venta;
    s.config = config_;
    s.nombreVendedor = nombre_;
    s.tipoPin = f.tipoPin;
    s.bingo = f.carton;
    s.ruVentas = f.ru;
    s.yuplon = f.yuplon;
    auto previous = printer_.report;
    printer_.report = [this](const QString& message) {
        messages_.show(message, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
    };
    last = printer_.print(*member, s);
    // Put back so that the printer does not keep a lambda that points to this object.
    printer_.report = previous;
}

} // namespace vexa::receipts
