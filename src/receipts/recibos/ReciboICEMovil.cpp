/*
 * Builds the text receipt of a mobile prepaid PIN sale and hands it, with the voucher name for the
 * other printer kinds, to the shared recording of PIN sales. Each language has its own body
 * between a common head and foot, written in order into one ReceiptLayout as printer commands and
 * lines. The head relies on the title's type size and alignment being set already, and the foot
 * ends the layout, so the order is opening, title, head, body, foot. Where a line is given two
 * texts, the first goes through the printer driver and the second into the serial text.
 */
#include "receipts/recibos/ReciboICEMovil.h"

#include "core/ProcessState.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;
constexpr Channel Serial = Channel::SerialOnly;

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The head of both languages: title and value, the retailer, seller and date lines between two rules.
void cabeza(ReceiptLayout& l, const QString& valor, const QString& vendedor, const ResultadoVenta& sale,
            const SaleContext& ctx) {
    // The value is still printed in the title's mode, which the caller has set; the Init that
    // follows ends it.
    l.line(valor + plainNumber(sale.valor, 2) + QStringLiteral(" Colones"));
    // Init puts the printer back to its defaults, so the TM-950 mode and the centring have to be
    // sent again after it. The centring then holds for the retailer, seller and date lines until
    // Left.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(sellerLine(vendedor, ctx.sellerName));
    l.line(dateLine(sale.fecha, sale.hora, sale.correlativo));
    l.command(Term::Left);
    l.rule();
}

// The foot of both languages: the serial between rules, the brand lines, then the common end.
void pie(ReceiptLayout& l, const QString& serie, const ResultadoVenta& sale, const SaleContext& ctx) {
    l.rule();
    l.line(serie + clip(sale.num_serie));
    l.rule();
    l.line(clip(ctx.glo.TextoRecargaPor));
    // The web address is indented five blanks through the driver and six in the serial text.
    l.line(blanks(5) + clip(ctx.glo.TEXTWWW), blanks(6) + clip(ctx.glo.TEXTWWW));
    l.rule();
    // The footer goes in before the closing group, which has to stay the last thing in the layout.
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2);
    l.closing();
}
} // namespace

// Same sequence as the Spanish receipt, but the two differ in more than wording: here the title's
// Double goes to the serial text alone, and the days are printed without zero-filling. A change to
// the commands of one language does not reach the other unless it is made in cabeza or pie.
ReceiptLayout reciboICEMovilIngles(const ResultadoVenta& sale, const SaleContext& ctx) {
    ReceiptLayout l;
    l.opening();
    // The title is double height in the serial text only.
    l.command(Term::Tm950On);
    l.command(Term::Double, Serial);
    l.command(Term::Centre);
    l.line(QStringLiteral("ICE PREPAGO MOVIL 1150"));
    cabeza(l, QStringLiteral("VALUE: "), QStringLiteral("Sold by: "), sale, ctx);
    l.line(QStringLiteral("From your celular terminal:            "));
    l.line(QStringLiteral("1. Dial 1150 and wait a moment.        "));
    l.line(QStringLiteral("2. Follow the instructions given by    "));
    l.line(QStringLiteral("   the system.                         "));
    l.line(QStringLiteral("3  Now you can enjoy your prepaid      "));
    l.line(QStringLiteral("   mobile services.                    "));
    l.command(Term::Double);
    // The colon is in the serial text only.
    l.line(QStringLiteral("TOLL FREE HELP DIAL"), QStringLiteral("TOLL FREE HELP DIAL:"));
    l.line(QStringLiteral("800-220-9-220"), Options{.flag = true});
    // Init ends the mode of the help lines and Double is set afresh for the PIN label and the PIN.
    l.commands({Term::Init, Term::Double});
    l.line(QStringLiteral("PIN NUMBER:"));
    l.line(QStringLiteral(" ") + clip(sale.pin), Options{.flag = true});
    // Returns to normal type before the conditions; without this Init they would print in the
    // PIN's large type.
    l.commands({Term::Init, Term::Tm950On});
    l.rule();
    l.line(QStringLiteral("Terms and Condition for Service:       "));
    l.line(QStringLiteral("The PIN is only valid in Costa Rica.   "));
    l.line(QStringLiteral("The amount if this PIN must be used    "));
    l.line(QStringLiteral("within") + QString::number(sale.dias_exp) +
           QStringLiteral(" days from activation "));
    l.line(QStringLiteral("After expiring the amount unused       "));
    l.line(QStringLiteral("is not refundable.                     "));
    l.line(QStringLiteral("The value of this PIN is               "));
    l.line(QStringLiteral("non-refundable and non-transferable    "));
    l.line(QStringLiteral("ICE is not responsable for the lost"));
    l.line(QStringLiteral("or thef of this PIN.                   "));
    l.line(QStringLiteral("Any questions regarding this service   "));
    l.line(QStringLiteral("please call toll free 800-220-9-220    "));
    pie(l, QStringLiteral("Serial: "), sale, ctx);
    return l;
}

// The title's Double goes to both channels here. The days are filled to at least two positions: 5
// prints as 05, 30 as 30, and 120 stays 120, because rightJustified does not cut a longer text
// unless told to.
ReceiptLayout reciboICEMovilEspanol(const ResultadoVenta& sale, const SaleContext& ctx) {
    ReceiptLayout l;
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(QStringLiteral("ICE PREPAGO MOVIL 1150"));
    cabeza(l, QStringLiteral("VALOR: "), QStringLiteral("Vendedor: "), sale, ctx);
    l.line(QStringLiteral("Instrucciones para recarga de su       "));
    l.line(QStringLiteral("servicios Prepago movil.               "));
    l.line(QStringLiteral("Desde su terminal Celular:             "));
    l.line(QStringLiteral("1. Recargue su servicio prepago        "));
    l.line(QStringLiteral("   marcando el 1150 y espere las       "));
    l.line(QStringLiteral("   indicaciones que se le brindan.     "));
    l.line(QStringLiteral("2. Ahora puedes disfrutar de su        "));
    l.line(QStringLiteral("   servicio prepago Movil.             "));
    l.command(Term::Init);
    l.command(Term::Double, Options{.flag = true}); // an empty line
    // The driver's text is filled with blanks to 39 characters; the serial text ends at the colon.
    l.line(QStringLiteral("PARA ASISTENCIA MARQUE GRATIS:         "),
           QStringLiteral("PARA ASISTENCIA MARQUE GRATIS:"));
    l.line(QStringLiteral("800-220-9-220"), Options{.flag = true});
    l.commands({Term::Init, Term::Double});
    l.line(QStringLiteral(" NUMERO PIN:"));
    l.line(QStringLiteral(" ") + clip(sale.pin));
    l.commands({Term::Init, Term::Tm950On});
    l.rule();
    l.line(QStringLiteral("Condiciones de Servicio: Esta tarjeta  "));
    l.line(QStringLiteral("es valida en Costa Rica. El Monto de   "));
    // The days in two positions, zero-filled.
    l.line(QStringLiteral("este PIN es consumible en ") +
           QString::number(sale.dias_exp).rightJustified(2, QLatin1Char('0')) +
           QStringLiteral(" dias      "));
    l.line(QStringLiteral("posterior a esta fecha el saldo no     "));
    l.line(QStringLiteral("es recuperable. El Valor de esta       "));
    l.line(QStringLiteral("tarjeta no es reembolsable ni          "));
    l.line(QStringLiteral("transferible. El ICE no se hace        "));
    l.line(QStringLiteral("responsable por perdida o robo de      "));
    l.line(QStringLiteral("este PIN                               "));
    l.line(QStringLiteral("Cualquier consulta llamar al numero    "));
    l.line(QStringLiteral("gratuito: 800-220-9-220                "));
    pie(l, QStringLiteral("Serie: "), sale, ctx);
    return l;
}

// Has the signature PinProduct needs for its text receipt, so the language is chosen from the sale
// when the receipt is built, not when the product is made.
ReceiptLayout reciboICEMovil(const ResultadoVenta& sale, const SaleContext& ctx) {
    return sale.ImprimirEnIngles == 1 ? reciboICEMovilIngles(sale, ctx) : reciboICEMovilEspanol(sale, ctx);
}

// Kind 0 would also get the Windows name here, so the choice between text receipt and voucher must
// be made before this name is used.
QString comprobanteICEMovil(qint64 printerKind) {
    return printerKind == 1 ? QStringLiteral("PrintICEMovilLS") : QStringLiteral("printICEMovilWindows");
}

// Pairs the text receipt with the voucher name. The lambda drops the sale because this product's
// voucher depends on the printer kind alone and not on the language.
PinProduct iceMovil() {
    return {reciboICEMovil, [](qint64 kind, const ResultadoVenta&) { return comprobanteICEMovil(kind); }};
}

// Holds no logic of its own: the row, the printing and the result all come from recordPinSale, and
// a change to this product's output belongs in iceMovil or the functions it names.
bool ImprimirReciboICEMovil(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, iceMovil());
}

} // namespace vexa::receipts
