/*
 * Records Tele Plus payments and activations and offers a receipt for them. Both entry points copy
 * the sale, clear RecargarDeNuevo and call recordTopUp with a product, which names the text
 * receipt and the voucher, and with rules, which build the row and the question. The two rows
 * start from common and the two receipts share header, keep and trailer. The payment receipt
 * prints from the sale, while the activation receipt prints from a row built again from the sale.
 */
#include "receipts/recibos/RecibosTelePlus.h"

#include "core/ProcessState.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"

namespace vexa::receipts {

namespace {
constexpr Channel Driver = Channel::DriverOnly;

// Fills what the two rows have in common; NumeroSerieTarjeta and RacZip mean different things in
// each and are left to the callers.
storage::Ventas common(const ResultadoVenta& sale, const QString& sellerLogin) {
    storage::Ventas v;
    // The 0 stays in the row if transactionNumber does not set a number.
    qint64 number = 0;
    transactionNumber(sale, &number);
    v.NumeroTransaccion = number;
    v.PinSecreto = sale.NombreCliente.left(20); // the customer's name, not a PIN: not scrambled
    v.ValorTarjeta = sale.valor;
    v.DiasDuracion = sale.dias_exp;
    v.FechaTransaccion = sale.fecha;
    v.HoraTransaccion = sale.hora;
    // The expiry day does not come from the reply and is not worked out from DiasDuracion, which
    // keeps the reply's days.
    v.FechaVencimiento = topUpExpiryDay();
    v.CodigoVendedor = sellerLogin.left(12);
    v.CodigoCompania = clip(sale.CiaPedida).left(10);
    v.Tasa = 0;
    return v;
}

// The opening lines both receipts share: the title, the amount, the retailer, seller and date lines.
void header(ReceiptLayout& l, const char* title, const ResultadoVenta& sale, const SaleContext& ctx,
            qint64 day, qint64 time, const QString& transaction) {
    // Day, time and transaction are parameters because the payment passes the sale's own values
    // and the activation those of its row.
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(QString::fromLatin1(title));
    l.line(QStringLiteral("MONTO: ") + plainNumber(sale.valor, 2) + QStringLiteral(" Colones"));
    // The double size must end before the rule and the lines that follow; centring and TM-950 are
    // sent again because Init comes between.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    // The receipt shows the seller's name, whereas the row stores the login.
    l.line(sellerLine(QStringLiteral("Vendedor: "), ctx.sellerName));
    l.line(dateLine(day, time, transaction));
    l.command(Term::Left);
    l.rule();
}

// The closing lines both share, from the serial on.
void trailer(ReceiptLayout& l, const QString& serial, const SaleContext& ctx) {
    // The caller composes the serial: identity and transaction id for a payment, the row's serial
    // for an activation.
    l.line(QStringLiteral("Serie: ") + serial);
    l.rule();
    l.line(QStringLiteral("Consultas Tele Plus 4200-1919"));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2);
    l.closing();
}

void keep(ReceiptLayout& l) {
    // A blank spacer that the serial text does not get.
    l.line(QString(39, QLatin1Char(' ')), Options{.channel = Driver});
    l.line(QStringLiteral("Favor guardar este comprobante         "),
           QStringLiteral("Favor guardar este comprobante"));
    l.line(QStringLiteral("para sus registros.                    "), QStringLiteral("para sus registros."));
    l.rule();
}
} // namespace

storage::Ventas telePlusRow(const ResultadoVenta& sale, const QString& sellerLogin) {
    storage::Ventas v = common(sale, sellerLogin);
    // Identity "12345" with idtrans 678 gives "12345-678". The cut applies to the joined text, so
    // a long identity shortens the transaction id: 18 characters of identity leave room for the
    // dash and one digit.
    v.NumeroSerieTarjeta =
        (clip(sale.identity) + QLatin1Char('-') + QString::number(sale.idtrans)).left(20);
    // RacZip holds the contract in a payment row and the activation name in an activation row, so
    // a reader must know which kind of row it has.
    v.RacZip = sale.Contrato.left(20);
    return v;
}

storage::Ventas activacionTelePlusRow(const ResultadoVenta& sale, const QString& sellerLogin) {
    storage::Ventas v = common(sale, sellerLogin);
    v.NumeroSerieTarjeta = clip(sale.num_serie).left(20);
    v.RacZip = sale.NombreActivacion.left(20);
    return v;
}

QString telePlusQuestion(const ResultadoVenta& sale) {
    // The code is joined as it stands and the description is clipped first. The amount is
    // sale.valor with two decimals, the same formatting as the MONTO line of the receipt.
    return sale.errorcode + QStringLiteral(" - ") + clip(sale.errordes) + QStringLiteral(" TransID = ") +
           QString::number(sale.idtrans) + QStringLiteral("|Pago exitosamente el monto de: ") +
           plainNumber(sale.valor, 2) + QStringLiteral(" Colones|Desea Imprimir un comprobante?");
}

ReceiptLayout reciboTelePlus(const ResultadoVenta& sale, const SaleContext& ctx) {
    const QString idtrans = QString::number(sale.idtrans);
    ReceiptLayout l;
    header(l, "TELEPLUS DIGITAL", sale, ctx, sale.fecha, sale.hora, sale.correlativo);
    l.line(QStringLiteral("Numero Contrato:                       "));
    l.line(clip(sale.Contrato));
    l.line(QStringLiteral("Nombre:                    "));
    l.line(clip(sale.NombreCliente));
    // The second text is the serial one, so the label reads differently there.
    l.line(QStringLiteral("Transaccion:                    "), QStringLiteral("Numero Transaccion:                    "));
    l.line(idtrans);
    keep(l);
    // Joined again from the sale and not cut to 20, so it can be longer than the serial in the
    // row.
    trailer(l, clip(sale.identity) + QLatin1Char('-') + idtrans, ctx);
    return l;
}

ReceiptLayout reciboActivacionTelePlus(const ResultadoVenta& sale, const SaleContext& ctx) {
    // Uses the same function as the recording rules, so the name and the serial are printed with
    // the cuts of the stored row.
    const storage::Ventas row = activacionTelePlusRow(sale, ctx.sellerLogin);
    // Printed from the row's number, so leading zeros in the reply's text do not appear;
    // reciboTelePlus prints correlativo as received.
    const QString number = QString::number(row.NumeroTransaccion);
    ReceiptLayout l;
    header(l, "TELEPLUS DIGITAL ACTIVACION", sale, ctx, row.FechaTransaccion, row.HoraTransaccion, number);
    l.line(QStringLiteral("Nombre:                    "));
    l.line(clip(row.RacZip));
    l.line(QStringLiteral("Transaccion:                    "), QStringLiteral("Numero Transaccion:                    "));
    l.line(number);
    l.line(QStringLiteral("No hay reversion de esta transaccion   "),
           QStringLiteral("No hay reversion de esta transaccion"));
    // This text already has 39 characters, the width its neighbours are padded to, so it needs no
    // separate serial text without trailing blanks.
    l.line(QStringLiteral("al menos que no haya señal de Tele-Plus"));
    l.line(QStringLiteral("en el sitio de instalacion             "), QStringLiteral("en el sitio de instalacion"));
    l.line(QStringLiteral("El tramite es direct con Tele-Plus     "),
           QStringLiteral("El tramite es direct con Tele-Plus"));
    keep(l);
    trailer(l, clip(row.NumeroSerieTarjeta), ctx);
    return l;
}

namespace {
// Added to the report of a failed add, so the clerk has the id of a transaction that has no row.
QString transIdDetail(const ResultadoVenta& sale) {
    return QStringLiteral("|TransID = ") + QString::number(sale.idtrans);
}
} // namespace

TopUpProduct telePlus() {
    TopUpProduct p;
    p.text = reciboTelePlus;
    p.voucher = QStringLiteral("printRecaCOCOWindows");
    p.questionTitle = QStringLiteral("Recaudacion de Teleplus");
    return p;
}

TopUpProduct activacionTelePlus() {
    TopUpProduct p;
    p.text = reciboActivacionTelePlus;
    p.voucher = QStringLiteral("ImprimirActivacionTP");
    p.questionTitle = QStringLiteral("Activacion de Teleplus");
    return p;
}

TopUpRules telePlusRules() {
    TopUpRules r;
    r.row = [](const ResultadoVenta& s, const SaleContext& ctx) { return telePlusRow(s, ctx.sellerLogin); };
    r.question = telePlusQuestion;
    // The receipt is still offered when the row could not be added.
    r.askAfterFailedAdd = true;
    r.failedAddDetail = transIdDetail;
    return r;
}

TopUpRules activacionTelePlusRules() {
    // Starts from the payment rules and replaces the row alone: a change to the question or to the
    // failed-add handling there reaches activations too.
    TopUpRules r = telePlusRules();
    r.row = [](const ResultadoVenta& s, const SaleContext& ctx) {
        return activacionTelePlusRow(s, ctx.sellerLogin);
    };
    return r;
}

void ImprimirReciboTelePlus(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window) {
    ResultadoVenta s = sale;
    s.RecargarDeNuevo = 0; // the window has no control that keeps it open
    recordTopUp(s, ctx, window, telePlus(), telePlusRules());
}

void ImprimirReciboActivacionTelePlus(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window) {
    ResultadoVenta s = sale;
    // Set on the copy, since the sale is const; as for a payment, the window is not kept open for
    // another sale.
    s.RecargarDeNuevo = 0;
    recordTopUp(s, ctx, window, activacionTelePlus(), activacionTelePlusRules());
}

} // namespace vexa::receipts
