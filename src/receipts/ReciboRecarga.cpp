/*
 * Builds the text receipts of three top-up operators from one shared layout, and hands each
 * operator's sale to the common recording flow. The public receipt functions only select the
 * operator; a product value then bundles that function with its voucher name and question title.
 * recordTopUp receives the product and calls the receipt function only after the clerk agrees to
 * print on a text printer. Building a layout sends nothing to a printer.
 */
#include "receipts/ReciboRecarga.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;
constexpr Channel Driver = Channel::DriverOnly;
constexpr Channel Serial = Channel::SerialOnly;

// Selects the wording, the form of the transaction id and the lines that only some operators
// print.
enum class Operator { Kolbi, FullMovil, Tuyo };

ReceiptLayout topUpLayout(Operator op, const ResultadoVenta& sale, const SaleContext& ctx) {
    const QString phone = clip(sale.telefono);
    // Full Movil's id is text and is kept as received, apart from clipping. The others pass
    // through a number, so "000123" prints as 123 and a text that is not a number prints as 0.
    const QString id = op == Operator::FullMovil ? clip(sale.ice_transid)
                                                 : QString::number(numberFromText(sale.ice_transid));
    const QString blanks39(39, QLatin1Char(' '));
    ReceiptLayout l;
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(op == Operator::Kolbi       ? QStringLiteral("ICE KOLBI MOVIL RECARGA")
           : op == Operator::FullMovil ? QStringLiteral("FULL MOVIL RECARGA")
                                       : QStringLiteral("TUYO MOVIL"));
    // valor is in cents, hence the two decimals: 500000 stands for 5000 colones.
    l.line(QStringLiteral("VALOR: ") + plainNumber(sale.valor, 2) + QStringLiteral(" Colones"));
    // Init ends the double size of the heading but also resets the other modes, so Tm950On and
    // Centre have to be sent again.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(sellerLine(QStringLiteral("Vendedor: "), ctx.sellerName));
    l.line(dateLine(sale.fecha, sale.hora, sale.correlativo));
    l.command(Term::Left);
    l.rule();
    l.line(QStringLiteral("Numero recargado:                       "));
    l.line(phone);
    // Label and name go together: with a blank favourite name neither line is printed, and Full
    // Movil leaves both out even when a name is present.
    if (op != Operator::FullMovil && !clip(sale.NombreFavorito).isEmpty()) {
        l.line(QStringLiteral("Nombre:                               "),
               QStringLiteral("Nombre:                    "));
        l.line(clip(sale.NombreFavorito));
    }
    l.line(QStringLiteral("Numero Transaccion:                    "));
    l.line(id);
    switch (op) {
    case Operator::Kolbi:
        // The two-text form of line() gives each channel its own wording: the driver gets 39
        // blanks where the serial text gets a rule. Further down, the serial texts also drop the
        // padding at the end of the line.
        l.line(blanks39, rule());
        l.line(QStringLiteral("marque el numero gratis 1150 para      "),
               QStringLiteral("marque el numero gratis 1150 para"));
        l.line(QStringLiteral("consultar el estado de su recarga.     "),
               QStringLiteral("consultar el estado de su recarga."));
        l.rule();
        break;
    case Operator::FullMovil:
        // Sent to the driver alone, so the serial text has neither a blank line nor a rule at this
        // point, unlike the other two operators.
        l.line(blanks39, Options{.channel = Driver});
        l.line(QStringLiteral("marque el numero gratis 555 para       "));
        l.line(QStringLiteral("consultar el estado de su recarga.     "),
               QStringLiteral("consultar su saldo.                    "));
        l.line(QStringLiteral("Atencion al cliente: 800 FULLMOVIL     "));
        l.rule();
        break;
    case Operator::Tuyo:
        l.line(blanks39, rule());
        l.line(QStringLiteral("Para saldo marque: 7703                "),
               QStringLiteral("Para saldo marque: 7703"));
        l.line(QStringLiteral("Para atencion al cliente: 1718         "),
               QStringLiteral("Para atencion al cliente: 1718"));
        // Only the driver gets this closing rule; in the serial text the customer service line is
        // followed directly by the Serie line.
        l.rule(Options{.channel = Driver});
        break;
    }
    // Joins the clipped phone and the id prepared above: phone 50688887777 with id 123 gives
    // "Serie: 50688887777-123".
    l.line(QStringLiteral("Serie: ") + phone + QLatin1Char('-') + id);
    l.rule();
    if (op == Operator::FullMovil)
        l.line(QStringLiteral("Recarga por RED ZUN"),
               QString(6, QLatin1Char(' ')) + QStringLiteral("Recarga por RED ZUN"));
    else
        l.line(clip(ctx.glo.TextoRecargaPor));
    l.line(clip(ctx.glo.TEXTWWW));
    if (op == Operator::FullMovil) {
        // The address is looked up each time the layout is built. The indent differs by channel: 3
        // blanks for the driver, 8 for the serial text.
        const QString web = clip(ctx.deployment.value(QString::fromLatin1(WebFullMovilKey)));
        l.line(QString(3, QLatin1Char(' ')) + web, QString(8, QLatin1Char(' ')) + web);
    }
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2);
    l.closing();
    return l;
}
} // namespace

ReceiptLayout reciboRecargaKolbi(const ResultadoVenta& sale, const SaleContext& ctx) {
    return topUpLayout(Operator::Kolbi, sale, ctx);
}
ReceiptLayout reciboRecargaFullMovil(const ResultadoVenta& sale, const SaleContext& ctx) {
    return topUpLayout(Operator::FullMovil, sale, ctx);
}
ReceiptLayout reciboRecargaTuyo(const ResultadoVenta& sale, const SaleContext& ctx) {
    return topUpLayout(Operator::Tuyo, sale, ctx);
}

// The values are positional: the text receipt function, the voucher used when the printer kind is
// not 0, and the title of the print question. The last two are both strings, so swapping them
// would still compile.
TopUpProduct recargaKolbi() {
    return {reciboRecargaKolbi, QStringLiteral("printRecaICEMovilWindows"),
            QStringLiteral("ICE recarga Respuesta")};
}
TopUpProduct recargaFullMovil() {
    return {reciboRecargaFullMovil, QStringLiteral("printRecaFullMovilRep"),
            QStringLiteral("FULL Movil recarga Respuesta")};
}
TopUpProduct recargaTuyo() {
    return {reciboRecargaTuyo, QStringLiteral("printRecaTuyoWindows"),
            QStringLiteral("ICE recarga Respuesta")};
}

// Passes no TopUpRules of its own, so the flow runs with the defaults of recordTopUp. The same
// holds for the other two operators.
void ImprimirReciboRecargaKolbi(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window) {
    recordTopUp(sale, ctx, window, recargaKolbi());
}
void ImprimirReciboRecargaFullMovil(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window) {
    recordTopUp(sale, ctx, window, recargaFullMovil());
}
void ImprimirReciboRecargaTuyo(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window) {
    recordTopUp(sale, ctx, window, recargaTuyo());
}

} // namespace vexa::receipts
