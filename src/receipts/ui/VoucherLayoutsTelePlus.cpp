// The TelePlus activation voucher, as data: rows top to bottom, items left to right.
#include "receipts/ui/VoucherLayoutParts.h"

namespace vexa::receipts {

using namespace layouts;

// Fills the layout field by field instead of going through narrow. No secret PIN is printed: the
// buyer's proof is the serial number, set in bold between two rules. VENT:RacZip, a password or an
// address on other vouchers, is printed here as the name.
VoucherLayout activacionTelePlusLayout() {
    VoucherLayout l;
    l.name = QStringLiteral("ImprimirActivacionTP");
    l.band = QSizeF(3260, 4490);
    const QVector<VoucherRow> rows = {
        centred({T("TelePlus Activacion", bold(14))}),
        row({T("Monto:", bold()), V("VENT:ValorTarjeta", F::Amount10, bold(12))}),
        rule(),
        row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA", F::Text20)}),
        row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date), atRight(T("Hora:")),
             atRight(V("VENT:HoraTransaccion", F::TimeHM))}),
        row({T("Por:"), V("VENT:CodigoVendedor", F::First12)}),
        row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)}),
        rule(),
        row({T("Nombre:"), V("VENT:RacZip")}),
        line("Favor guardar este comprobante de pago"),
        line("para sus registros"),
        rule(),
        row({V("VENT:NumeroSerieTarjeta", F::Text20, bold())}),
        rule(),
        line("Consultas Tele Plus 2286-3344", bold()),
        row({V("GLO:TEXTWWW", F::Text, bold(12))}),
        rule(),
        line("No hay reversiones de estra transaccion"),
        line("al menos que no haya señal de Tele-Plus"),
        line("en el sitio de instalacion."),
        line("El tramite es directo con Tele-Plus"),
    };
    // The single column starts at 0 and is 3260 wide, the same as the band, so the two figures
    // have to be changed together.
    l.columns = {VoucherColumn{0, 3260, rows}};
    return l;
}

} // namespace vexa::receipts
