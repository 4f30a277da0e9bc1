// The Yuplon coupon voucher, as data: laid out in millimetres on Letter paper.
#include "receipts/ui/VoucherLayoutParts.h"

namespace vexa::receipts {

namespace {
using namespace layouts;

// Places one value in a fixed rectangle instead of in a row. The numbers are x, y, width and
// height in the layout's unit, millimetres here.
VoucherPlaced caja(qreal x, qreal y, qreal w, qreal h, const char* key, VoucherStyle style = {}) {
    return VoucherPlaced{QRectF(x, y, w, h), V(key, F::Text, style), true};
}
} // namespace

VoucherLayout yuplonVoucherLayout() {
    VoucherLayout l;
    l.name = QStringLiteral("PrintYuplonVoucher");
    l.unit = VoucherUnit::Millimetre;
    l.band = QSizeF(212, 172);
    // The logo is built as an item, not with picture(), which yields a whole row, because it
    // shares its row with the retailer's number.
    VoucherItem logo;
    logo.kind = VoucherItem::Kind::Picture;
    logo.text = QStringLiteral("yuplon.png");
    logo.height = 15;
    const QVector<VoucherRow> arriba = {
        row({logo, atRight(V("CON:NUMERODETALLISTA"))}),
        row({T("VALOR: ¢", bold(14)), V("VENT:ValorTarjeta", F::Amount12, bold(16)),
             atRight(V("VENT:FechaTransaccion", F::Date)), atRight(V("VENT:HoraTransaccion", F::TimeHM))}),
        row({atRight(V("VYU:VENDEDORVEXA"))}),
    };
    const QVector<VoucherRow> abajo = {
        row({T("CODE:", arialBold(16)), V("VYU:CODIGOVERIFICACION", F::Text, arialBold(16))}),
        row({T("Serie:"), V("VENT:NumeroSerieTarjeta", F::Text, bold()), T("Correlativo:"),
             V("VENT:NumeroTransaccion", F::Number)}),
        row({T("YUPLON POR RED ZUN"), V("GLO:TEXTWWW", F::Text, bold(12))}),
    };
    // Starting at 14 and 184 wide, the content ends at 198, which leaves 14 on the right of the
    // 212 band as well.
    l.columns = {VoucherColumn{14, 184, arriba, 4}, block(14, 144, 184, 9, abajo)};
    // The boxes span 40 to 66 and 70 to 140, and the lower block is given 144, so moving one means
    // shifting those below.
    l.placed = {caja(14, 40, 184, 26, "VYU:DESCRIPCION", arialBold(12)),
                caja(14, 70, 184, 70, "VYU:YOUMUSTKNOW1")};
    return l;
}

} // namespace vexa::receipts
