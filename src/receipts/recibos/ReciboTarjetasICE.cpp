/*
 * Builds the text receipts of two calling cards, Viajera and Colibri, in English and Spanish, and
 * names their vouchers. Each language has one builder for both cards, and the Tarjeta value picks
 * the lines and printer commands that differ. Shared helpers write the head, the brand line and
 * the end, so a builder runs through opening, title, head, body, brand line and end in that order.
 * The public functions choose the language from the sale, and each card's PinProduct carries its
 * receipt and voucher functions to recordPinSale, which both cards share.
 */
#include "receipts/recibos/ReciboTarjetasICE.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;
constexpr Channel Serial = Channel::SerialOnly;

enum class Tarjeta { Viajera, Colibri };

QString ochoBlancos() {
    return QString(8, QLatin1Char(' '));
}

// The terminal's own web address and the retail network's.
QString webTerminal(const SaleContext& ctx) {
    return clip(ctx.glo.TEXTWWW);
}
// Read from the deployment settings, while the terminal's own address comes from the global texts.
QString webRedComercial(const SaleContext& ctx) {
    return clip(ctx.deployment.value(QStringLiteral("WebRedComercial")));
}

// The brand line that closes both languages: through the printer driver the Viajera follows GLO:Marca (the
// retail network's address when it is not 0); the serial text and the Colibri always carry the terminal's.
void lineaMarca(ReceiptLayout& l, Tarjeta t, const SaleContext& ctx) {
    const QString terminal = ochoBlancos() + webTerminal(ctx);
    if (t == Tarjeta::Viajera && ctx.glo.Marca != 0)
        l.line(ochoBlancos() + webRedComercial(ctx), terminal);
    else
        l.line(terminal);
}

// The common end: a rule, the footer lines, the closing group.
void fin(ReceiptLayout& l, Tarjeta t, const SaleContext& ctx) {
    // The cards end differently: the Viajera uses the run-on footer and the default closing, the
    // Colibri the standard footer and a closing that always cuts and does not turn the TM-950 off.
    l.rule();
    if (t == Tarjeta::Viajera) {
        l.footer(ctx.glo.MSG1, ctx.glo.MSG2, FooterMode::RunOn);
        l.closing();
    } else {
        l.footer(ctx.glo.MSG1, ctx.glo.MSG2, FooterMode::Standard);
        l.closing(Closing{.cut = CutRule::Always, .tm950Off = false});
    }
}

// The retailer, seller and date lines between two rules.
void cabeza(ReceiptLayout& l, const QString& etiquetaVendedor, const ResultadoVenta& sale, const SaleContext& ctx) {
    // Init ends the title's large type and also its centring and TM-950 mode, so those two are set
    // again. Title and value must therefore be written before this head is called.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(sellerLine(etiquetaVendedor, ctx.sellerName));
    l.line(dateLine(sale.fecha, sale.hora, sale.correlativo));
    l.command(Term::Left);
    l.rule();
}

ReceiptLayout ingles(Tarjeta t, const ResultadoVenta& sale, const SaleContext& ctx) {
    const bool colibri = t == Tarjeta::Colibri;
    ReceiptLayout l;
    // Only the Colibri asks for the extra line end after the first drawer kick in the serial text.
    l.opening(Opening{.serialCrLfAfterKick1 = colibri});
    // The title is double height in the serial text only.
    l.command(Term::Tm950On);
    l.command(Term::Double, Serial);
    l.command(Term::Centre);
    l.line(colibri ? QStringLiteral("ICE COLIBRI 1197") : QStringLiteral("ICE VIAJERA 1199"));
    // The currency follows from the raw amount, before the two decimals are applied: 2000 is
    // labelled Dollars, while 5000 and above are labelled Colones.
    l.line(QStringLiteral("VALUE: ") + plainNumber(sale.valor, 2) +
           (sale.valor < 5000 ? QStringLiteral(" Dollars") : QStringLiteral(" Colones")));
    cabeza(l, QStringLiteral("Sold by: "), sale, ctx);
    l.line(QStringLiteral("From any touch tone telephone:         "));
    l.line(colibri ? QStringLiteral("1. Dial 1197 and wait a moment.         ")
                   : QStringLiteral("1. Dial 1199 and wait a moment.        "));
    l.line(QStringLiteral("2. Follow the instructions given by    "));
    l.line(QStringLiteral("   the system.                         "));
    l.line(QStringLiteral("*  If you wish to make another call    "));
    l.line(QStringLiteral("   just dial the new number.           "));
    l.command(Term::Double);
    l.line(QStringLiteral("TOLL FREE HELP DIAL"));
    l.line(QStringLiteral("800-220-9-220"));
    if (colibri) {
        // The serial text goes out in three writes: the PIN in one of its own, with the TM-950 off.
        l.command(Term::Init);
        // First of the two cuts that make the three writes. The Init before it belongs to the
        // first write, and the TM-950 off and Double open the PIN's write, so moving a command
        // across this point changes the write it is sent in.
        l.endOfWrite();
        l.command(Term::Tm950Off, Options{.channel = Serial});
        l.command(Term::Double);
    } else {
        // The Viajera sends the same change in one write, and its TM-950 off goes to both channels
        // instead of the serial text alone.
        l.commands({Term::Init, Term::Double, Term::Tm950Off});
    }
    l.line(QStringLiteral("PIN NUMBER:"));
    l.line(QStringLiteral(" ") + clip(sale.pin));
    // Ends the PIN's large type; for the Colibri it is also the last command of the PIN's write.
    l.command(Term::Init);
    if (colibri)
        l.endOfWrite();
    // Both cards turned the TM-950 off for the PIN, so it is turned on again here for the
    // conditions.
    l.command(Term::Tm950On);
    l.rule();
    l.line(QStringLiteral("Valid only in Costa Rica. Expires      "));
    l.line(QStringLiteral("6 months after first use. If your PIN  "));
    l.line(QStringLiteral("still has balance after expiring you   "));
    l.line(QStringLiteral("have an additional 6 months to         "));
    l.line(QStringLiteral("re-activate the balance by dialing:    "));
    l.line(QStringLiteral("800-220-9-220                          "));
    l.rule();
    l.line(QStringLiteral("Serial: ") + clip(sale.num_serie));
    l.rule();
    if (colibri)
        l.line(QStringLiteral("Electronic PIN by Grupo Valdermanso"));
    else
        l.line(QStringLiteral("Electronic PIN by VD"), QStringLiteral("Electronic PIN by Grupo Valdermanso"));
    lineaMarca(l, t, ctx);
    fin(l, t, ctx);
    return l;
}

ReceiptLayout espanol(Tarjeta t, const ResultadoVenta& sale, const SaleContext& ctx) {
    const bool colibri = t == Tarjeta::Colibri;
    ReceiptLayout l;
    l.opening(Opening{.serialCrLfAfterKick1 = colibri});
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(colibri ? QStringLiteral("ICE COLIBRI 1197") : QStringLiteral("ICE VIAJERA 1199"));
    // Only the Viajera can be labelled in Dolares here: 2000 gives Dolares and 5000 gives Colones.
    // Colibri amounts are labelled Colones whatever their size.
    l.line(QStringLiteral("VALOR: ") + plainNumber(sale.valor, 2) +
           (!colibri && sale.valor < 5000 ? QStringLiteral(" Dolares") : QStringLiteral(" Colones")));
    cabeza(l, QStringLiteral("Vendedor: "), sale, ctx);
    l.line(QStringLiteral("Desde cualquier telefono de tonos:     "));
    l.line(colibri ? QStringLiteral("1. Marque 1197 y espere un momento.     ")
                   : QStringLiteral("1. Marque 1199 y espere un momento.    "));
    l.line(QStringLiteral("2. Siga las instrucciones que el       "));
    l.line(QStringLiteral("   sistema le solicite.                "));
    l.line(QStringLiteral("*  Si desea hacer otra llamada marque  "));
    l.line(QStringLiteral("   el nuevo numero.                    "));
    // The TM-950 is turned off before the PIN for the Colibri only, and its help lines go to the
    // serial text alone. The Viajera has no help lines here; its help number appears only in the
    // conditions below.
    if (colibri) {
        l.commands({Term::Double, Term::Init, Term::Tm950On, Term::Double, Term::Tm950Off});
        l.line(QStringLiteral("PARA ASISTENCIA MARQUE GRATIS:"), Options{.channel = Serial});
        l.line(QStringLiteral("800-220-9-220"), Options{.channel = Serial});
    } else {
        l.commands({Term::Double, Term::Init, Term::Double});
    }
    l.line(QStringLiteral("NUMERO PIN:"));
    l.line(QStringLiteral(" ") + clip(sale.pin));
    // Ends the large type of the PIN and sets the TM-950 mode again, since Init and, for the
    // Colibri, the off command have cancelled it.
    l.commands({Term::Init, Term::Tm950On});
    l.rule();
    l.line(QStringLiteral("Valida solo en Costa Rica. Vigencia:   "));
    l.line(QStringLiteral("6 meses a partir de su primer uso. Si  "));
    l.line(QStringLiteral("su PIN dispone de saldo despues de     "));
    l.line(QStringLiteral("vencido tiene 6 meses mas para         "));
    l.line(QStringLiteral("activarlo llamando gratuitamente al    "));
    l.line(QStringLiteral("          800-220-9-220                "));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(sale.num_serie));
    l.rule();
    l.line(QStringLiteral("Pin Electronico por Grupo Valdermanso"));
    lineaMarca(l, t, ctx);
    fin(l, t, ctx);
    return l;
}
} // namespace

// Only the value 1 gives English; any other value gives Spanish.
ReceiptLayout reciboViajera(const ResultadoVenta& sale, const SaleContext& ctx) {
    return sale.ImprimirEnIngles == 1 ? ingles(Tarjeta::Viajera, sale, ctx) : espanol(Tarjeta::Viajera, sale, ctx);
}

ReceiptLayout reciboColibri(const ResultadoVenta& sale, const SaleContext& ctx) {
    return sale.ImprimirEnIngles == 1 ? ingles(Tarjeta::Colibri, sale, ctx) : espanol(Tarjeta::Colibri, sale, ctx);
}

// The Viajera has four vouchers, by language and printer kind: kind 1 takes an LS name, and the
// suffix _E marks English. An English sale on kind 1 gives PrintViaWindowsLS_E. The local flag
// hides the builder of the same name inside this function.
QString comprobanteViajera(qint64 printerKind, const ResultadoVenta& sale) {
    const bool ingles = sale.ImprimirEnIngles == 1;
    if (printerKind == 1)
        return ingles ? QStringLiteral("PrintViaWindowsLS_E") : QStringLiteral("PrintViaWindowsLS");
    return ingles ? QStringLiteral("PrintViaWindows_E") : QStringLiteral("PrintViaWindows");
}

// The Colibri voucher has one name per printer kind whatever the language, so ImprimirEnIngles
// affects only its text receipt.
QString comprobanteColibri(qint64 printerKind) {
    return printerKind == 1 ? QStringLiteral("PrintColWindowsLS") : QStringLiteral("PrintColWindows");
}

// Both functions already have the signatures PinProduct expects, so no adapter is needed.
PinProduct viajera() {
    return {reciboViajera, comprobanteViajera};
}

// The lambda adapts comprobanteColibri, which takes no sale, to the two arguments a product's
// voucher function receives.
PinProduct colibri() {
    return {reciboColibri, [](qint64 kind, const ResultadoVenta&) { return comprobanteColibri(kind); }};
}

bool ImprimirReciboViajera(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, viajera());
}

// Differs from the Viajera only in the product passed, so a change to how PIN sales are recorded
// belongs in recordPinSale and reaches both cards.
bool ImprimirReciboColibri(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, colibri());
}

} // namespace vexa::receipts
