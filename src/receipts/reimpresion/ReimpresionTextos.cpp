// The six text reprints the dispatcher builds itself: ICE Viajera, ICE mobile PIN, Gamex, RACSA internet,
// Kolbi top-up and the ACTIVA/MACROTEL calling card. Every value comes from the stored row.
#include "receipts/reimpresion/Reimpresion.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/TextForms.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/TopUpSerial.h"
#include "receipts/recibos/RecibosInternet.h"

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;

QString blancos(int n) {
    return QString(n, QLatin1Char(' '));
}
QString vendedor(const storage::Ventas& v) {
    return clip(v.CodigoVendedor);
}
QString web(const ContextoReimpresion& ctx) {
    return clip(ctx.glo.TEXTWWW);
}
QString ajuste(const ContextoReimpresion& ctx, const char* key) {
    return clip(ctx.deployment.value(QString::fromLatin1(key)));
}
// Set by the Viajera, ICE mobile, Gamex and RACSA layouts. Kolbi and Macrotel do not set a speed
// themselves.
constexpr int VelocidadReimpresion = 9600;
} // namespace

// Passes the stored PinSecreto through the scrambler to get the readable PIN. The result is the
// usable secret itself, and the callers here put it straight into the receipt.
QString pinClaro(const storage::Ventas& v, const Scrambler& scrambler) {
    return clip(scrambler.apply(v.PinSecreto));
}

// Uses the transaction number as plain digits, with no grouping or padding. Receipts that need it
// seven characters wide call dateLine themselves.
QString lineaFechaVenta(const storage::Ventas& v) {
    return dateLine(v.FechaTransaccion, v.HoraTransaccion, QString::number(v.NumeroTransaccion));
}

// Builds the settings afresh from the current configuration for each print, so a configuration
// change applies to the next reprint.
ReceiptSettings ajustesReimpresion(const ContextoReimpresion& ctx) {
    return ReceiptSettings::from(ctx.config, ctx.glo);
}

// ---- ICE Viajera

ReceiptLayout reimpresionViajera(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver,
                                 IdiomaViajera idioma) {
    // English exists only in the driver text. Without the driver the Spanish text is built
    // whatever idioma says.
    const bool ingles = driver && idioma == IdiomaViajera::Ingles;
    // A card sold in dollars keeps its dollar value apart; otherwise the stored amount decides the currency.
    const bool dolares = v.ValorDolar != 0 || v.ValorTarjeta < 5000;
    // Takes the amount that matches the currency test above. With ValorDolar 10 it prints 10 in
    // dollars whatever ValorTarjeta holds; with ValorDolar 0, a ValorTarjeta of 20 prints as 20
    // dollars and one of 5000 as 5000 colones.
    const qint64 monto = v.ValorDolar != 0 ? v.ValorDolar : v.ValorTarjeta;
    // The colones suffix is the same in both languages; only the dollar suffix is translated.
    const QString sufijo = !dolares ? QStringLiteral(" Colones")
                           : ingles ? QStringLiteral(" Dollars")
                                    : QStringLiteral(" Dolares");
    // Both wordings are passed at each call so that the pair stays side by side. The trailing
    // blanks inside the literals are part of the line width and should be kept when a text
    // changes.
    auto t = [&](const char* en, const char* es) { return QString::fromLatin1(ingles ? en : es); };

    ReceiptLayout l;
    l.setSerialSpeed(VelocidadReimpresion);
    l.command(Term::Init);
    // With no language chosen, the driver gets only a rule, the footer and the closing, and no
    // PIN. Without the driver the same value falls through to the full Spanish receipt.
    // ReimprimirViajera starts from Espanol, so it does not pass this value.
    if (driver && idioma == IdiomaViajera::Ninguno) {
        l.rule();
        l.footer(ctx.glo.MSG1, ctx.glo.MSG2, FooterMode::RunOn);
        l.closing(Closing{.lineFeeds = false, .finalInit = false});
        return l;
    }
    // Size and alignment stay in force until changed. The heading is double size, and the Init
    // after it ends that, which is why Centre is sent again for the retailer block.
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    if (driver) {
        l.line(QStringLiteral("ICE VIAJERA"));
        l.line(t("VALUE: ", "VALOR: ") + plainNumber(monto, 2) + sufijo);
        l.line(QStringLiteral("*** RE-IMPRESION ***"));
        l.commands({Term::Init, Term::Centre});
    } else {
        // Without the driver the reprint mark comes before the value, and the amount is grouped
        // with a width of 7 instead of printed plain with 2 decimals.
        l.line(QStringLiteral("ICE VIAJERA 1199"));
        l.line(QStringLiteral("*** RE-IMPRESION ***"));
        l.line(QStringLiteral("VALOR: ") + groupedWhole(monto, 7) + sufijo);
        l.commands({Term::Init, Term::Tm950On, Term::Centre});
    }
    l.rule();
    l.line(clip(ctx.config.NOMBREDETALLISTA));
    l.line(t("Sold by: ", "Vendedor: ") + vendedor(v));
    // Only the text without the driver pads the number: 123 becomes four blanks and "123". A
    // number longer than seven digits is not cut.
    l.line(driver ? lineaFechaVenta(v)
                  : dateLine(v.FechaTransaccion, v.HoraTransaccion,
                             QString::number(v.NumeroTransaccion).rightJustified(7, QLatin1Char(' '))));
    l.command(Term::Left);
    l.rule();
    l.line(t("From any touch tone telephone:         ", "Desde cualquier telefono de tonos:     "));
    l.line(ingles ? QStringLiteral("1. Dial 1199 and wait a moment.        ")
           : driver ? QStringLiteral("1. Marque 1197 y espere un momento.    ")
                    : QStringLiteral("1. Marque 1199 y espere un momento.    "));
    l.line(t("2. Follow the instructions given by    ", "2. Siga las instrucciones que el       "));
    l.line(t("   the system.                         ", "   sistema le solicite.                "));
    l.line(t("*  If you wish to make another call    ", "*  Si desea hacer otra llamada marque  "));
    l.line(t("   just dial the new number.           ", "   el nuevo numero.                    "));
    l.command(Term::Double);
    // The help number is printed in double size here only for the driver; the other text goes
    // directly on to the PIN.
    if (driver) {
        l.line(t("TOLL FREE HELP DIAL", "CONSULTAS GRATIS AL"));
        l.line(QStringLiteral("800-220-9-220"));
        l.commands({Term::Init, Term::Double, Term::Tm950Off});
    } else {
        l.commands({Term::Init, Term::Double});
    }
    l.line(t("PIN NUMBER:", "NUMERO PIN:"));
    // The leading blank sets the PIN off from the margin and is not part of it.
    l.line(QLatin1Char(' ') + pinClaro(v, ctx.scrambler));
    if (driver)
        l.commands({Term::Tm950On, Term::Init});
    else
        l.commands({Term::Init, Term::Tm950On});
    l.rule();
    l.line(t("Valid only in Costa Rica. Expires      ", "Valida solo en Costa Rica. Vigencia:   "));
    l.line(t("6 months after first use. If your PIN  ", "6 meses a partir de su primer uso. Si  "));
    l.line(t("still has balance after expiring you   ", "su PIN dispone de saldo despues de     "));
    l.line(t("have an additional 6 months to         ", "vencido tiene 6 meses mas para         "));
    if (ingles) {
        l.line(QStringLiteral("re-activate the balance by dialing:    "));
        l.line(QStringLiteral("800-220-9-220                          "));
    } else if (driver) {
        l.line(QStringLiteral("activarlo llamando al: 800-220-9-229   "));
    } else {
        l.line(QStringLiteral("activarlo llamando gratuitamente al    "));
        l.line(QStringLiteral("          800-220-9-220                "));
    }
    l.rule();
    l.line(t("Serial: ", "Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(QStringLiteral("Pin Electronico por RED ZUN"));
    l.line(blancos(driver ? 7 : 8) + web(ctx));
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2, FooterMode::RunOn);
    // The driver closing leaves out the line feeds and the final Init; the other channel uses the
    // defaults.
    if (driver)
        l.closing(Closing{.lineFeeds = false, .finalInit = false}); // closing A
    else
        l.closing(); // closing B
    return l;
}

void ReimprimirViajera(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    ctx.printer.print(
        ChannelRule::Configured,
        [&](bool driver) {
            // The question is asked inside the layout callback because the channel is known only
            // there, and only the driver text has an English form. Any call with driver true asks
            // again. Answering no keeps Spanish.
            IdiomaViajera idioma = IdiomaViajera::Espanol;
            if (driver && ctx.question.ask(QStringLiteral("Desea re-Imprimir Tarjeta VIAJERA en Ingles?"),
                                           QStringLiteral("Pregunta"), clerk::Icon::Question))
                idioma = IdiomaViajera::Ingles;
            return reimpresionViajera(f.venta, ctx, driver, idioma);
        },
        ajustesReimpresion(ctx));
}

// ---- ICE mobile PIN

ReceiptLayout reimpresionICEMovil(const storage::Ventas& v, const ContextoReimpresion& ctx) {
    // There is no driver flag here: one layout serves both channels, so a change of wording
    // affects both.
    ReceiptLayout l;
    l.setSerialSpeed(VelocidadReimpresion);
    l.commands({Term::Init, Term::Tm950On, Term::Double, Term::Centre});
    l.line(QStringLiteral("ICE PREPAGO MOVIL 1150"));
    l.line(QStringLiteral("*** RE-IMPRESION ***"));
    l.line(QStringLiteral("VALOR: ") + groupedWhole(v.ValorTarjeta, 7) + QStringLiteral(" Colones"));
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(clip(ctx.config.NOMBREDETALLISTA));
    l.line(QStringLiteral("Vendedor: ") + vendedor(v));
    // The number is grouped first and padded afterwards, so any separators count towards the seven
    // characters. Longer text is left whole.
    l.line(dateLine(v.FechaTransaccion, v.HoraTransaccion,
                    textforms::groupedNumber(v.NumeroTransaccion).rightJustified(7, QLatin1Char(' '))));
    l.command(Term::Left);
    l.rule();
    l.line(QStringLiteral("Instrucciones para recarga de su       "));
    l.line(QStringLiteral("servicios Prepago movil.               "));
    l.line(QStringLiteral("Desde su terminal Celular:             "));
    l.line(QStringLiteral("1. Recargue su servicio prepago        "));
    l.line(QStringLiteral("   marcando el 1150 y espere las       "));
    l.line(QStringLiteral("   indicaciones que se le brindan.     "));
    l.line(QStringLiteral("2. Ahora puedes disfrutar de su        "));
    l.line(QStringLiteral("   servicio prepago Movil.             "));
    // Double size runs from here through the PIN; the Init after the PIN returns to normal size
    // for the conditions.
    l.commands({Term::Init, Term::Double});
    l.line(QString());
    l.line(QStringLiteral("PARA ASISTENCIA MARQUE GRATIS:"));
    l.line(QStringLiteral("800-220-9-220"));
    l.line(QString());
    l.commands({Term::Init, Term::Double});
    l.line(QStringLiteral(" NUMERO PIN:"));
    l.line(QLatin1Char(' ') + pinClaro(v, ctx.scrambler));
    l.commands({Term::Init, Term::Tm950On});
    l.rule();
    l.line(QStringLiteral("Condiciones de Servicio: Esta tarjeta  "));
    l.line(QStringLiteral("es valida en Costa Rica. El Monto de   "));
    // The days are filled with a zero to two digits, so 5 prints as "05". The line is then 26 + 2
    // + 11 = 39 characters, like its neighbours; 120 days would make it 40.
    l.line(QStringLiteral("este PIN es consumible en ") +
           QString::number(v.DiasDuracion).rightJustified(2, QLatin1Char('0')) + QStringLiteral(" dias      "));
    l.line(QStringLiteral("posterior a esta fecha el saldo no     "));
    l.line(QStringLiteral("es recuperable. El Valor de esta       "));
    l.line(QStringLiteral("tarjeta no es reembolsable ni          "));
    l.line(QStringLiteral("transferible. El ICE no se hace        "));
    l.line(QStringLiteral("responsable por perdida o robo de      "));
    l.line(QStringLiteral("este PIN                               "));
    l.line(QStringLiteral("Cualquier consulta llamar al numero    "));
    l.line(QStringLiteral("gratuito: 800-220-9-220                "));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(QStringLiteral("Pin Electronico por RED ZUN"));
    l.line(blancos(8) + web(ctx));
    l.rule();
    l.closing();
    return l;
}

void ReimprimirICEMovil(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // The layout is built before the print call instead of in a callback, since its text does not
    // depend on the channel.
    ctx.printer.print(reimpresionICEMovil(f.venta, ctx), ajustesReimpresion(ctx));
}

// ---- Gamex and RACSA internet: the line tables of their sale receipts with the reprint's values

namespace {
// Fills what Gamex and RACSA have in common. Each caller then adds its brand line, and RACSA its
// footer, before handing the table to the receipt builder of the sale.
LineasInternet lineasInternet(const storage::Ventas& v, const ContextoReimpresion& ctx) {
    LineasInternet l;
    l.valor = plainNumber(v.ValorTarjeta, 2);
    l.horas = QString::number(v.RacHoras);
    l.vendedor = vendedor(v);
    l.lineaFecha = lineaFechaVenta(v);
    // The login is the stored PIN after unscrambling, while the key comes from RacZip as stored,
    // only clipped. Registro Unico prints that same RacZip column as the customer's name, so its
    // meaning depends on the product.
    l.login = pinClaro(v, ctx.scrambler);
    l.clave = clip(v.RacZip);
    l.dias = v.DiasDuracion;
    l.serie = v.NumeroSerieTarjeta;
    l.retailer = ctx.config.NOMBREDETALLISTA;
    l.web = blancos(10) + web(ctx);
    // Filled for both products, though it is the RACSA reprint that has no Gamex wording of its
    // own to add.
    l.sitioGamex = ajuste(ctx, WebGamexKey);
    l.gavetaEnTextoSerial = false;
    // Both reprints share this cutting rule and the drawer setting above, so changing either one
    // here affects both products.
    l.corte = CutRule::IfSwitch;
    return l;
}
} // namespace

ReceiptLayout reimpresionGamex(const storage::Ventas& v, const ContextoReimpresion& ctx) {
    LineasInternet l = lineasInternet(v, ctx);
    l.marca = QStringLiteral("     Pin Electronico por RED ZUN");
    // The speed is applied to the finished layout, because the line table filled above does not
    // set one.
    ReceiptLayout r = reciboGamex(l);
    r.setSerialSpeed(VelocidadReimpresion);
    return r;
}

ReceiptLayout reimpresionRacsa(const storage::Ventas& v, const ContextoReimpresion& ctx) {
    LineasInternet l = lineasInternet(v, ctx);
    l.marca = QStringLiteral("     Pin Electronico por RED ZUN ");
    // RACSA asks for its footer on the driver only and so has to supply both messages. The Gamex
    // reprint sets none of these three fields and keeps their defaults.
    l.pie = FooterMode::DriverOnly;
    l.msg1 = ctx.glo.MSG1;
    l.msg2 = ctx.glo.MSG2;
    ReceiptLayout r = reciboRacsaInternet(l);
    r.setSerialSpeed(VelocidadReimpresion);
    return r;
}

void ReimprimirGamex(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    ctx.printer.print(reimpresionGamex(f.venta, ctx), ajustesReimpresion(ctx));
}

void ReimprimirRacsa(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    ctx.printer.print(reimpresionRacsa(f.venta, ctx), ajustesReimpresion(ctx));
}

// ---- Kolbi top-up

ReceiptLayout reimpresionKolbi(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver) {
    // A top-up keeps the phone number and the operation number together in the serial field. The
    // split parts are printed in the body and the whole serial again below. This transaction
    // number is not v.NumeroTransaccion, which appears in the date line.
    const TopUpSerial serie = splitTopUpSerial(v.NumeroSerieTarjeta);
    ReceiptLayout l;
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(QStringLiteral("ICE KOLBI MOVIL RECARGA"));
    l.line(QStringLiteral("VALOR: ") + plainNumber(v.ValorTarjeta, 2) + QStringLiteral(" Colones"));
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(clip(ctx.config.NOMBREDETALLISTA));
    l.line(QStringLiteral("Vendedor: ") + vendedor(v));
    l.line(lineaFechaVenta(v));
    l.command(Term::Left);
    l.rule();
    l.line(QStringLiteral("Numero recargado:                       "));
    l.line(serie.telefono);
    l.line(QStringLiteral("Numero Transaccion:                    "));
    l.line(serie.transaccion);
    // The advice to call 1150 is printed only by the driver.
    if (driver) {
        l.line(blancos(39));
        l.line(QStringLiteral("marque el numero gratis 1150 para      "));
        l.line(QStringLiteral("consultar el estado de su recarga.     "));
    }
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    // The web line has two sources: a deployment setting for the driver, the global TEXTWWW
    // otherwise.
    if (driver) {
        l.line(QStringLiteral("  Recarga por RED ZUN    "));
        l.line(blancos(8) + ajuste(ctx, WebRedComercialKey));
    } else {
        l.line(QStringLiteral("      Recarga por RED ZUN"));
        l.line(blancos(8) + web(ctx));
    }
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2);
    l.closing();
    return l;
}

void ReimprimirKolbi(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // The layout is built in the callback because the channel decides its wording. The lambda
    // holds f and ctx by reference, so both must outlive the print call.
    ctx.printer.print(
        ChannelRule::Configured, [&](bool driver) { return reimpresionKolbi(f.venta, ctx, driver); },
        ajustesReimpresion(ctx));
}

// ---- ACTIVA/MACROTEL calling card (printer driver only)

ReceiptLayout reimpresionMacrotel(const storage::Ventas& v, const ContextoReimpresion& ctx) {
    ReceiptLayout l;
    // The layout itself carries the restriction to the driver, which is why this function takes no
    // channel flag and the print call below names no rule.
    l.setChannelRule(ChannelRule::DriverOnly);
    l.commands({Term::Init, Term::Double, Term::Centre});
    l.line(QStringLiteral("ACTIVA/MACROTEL"));
    l.line(QStringLiteral("VALOR: ") + fixedNumber(v.ValorTarjeta, 2));
    l.commands({Term::Init, Term::Centre});
    l.rule();
    l.line(clip(ctx.config.NOMBREDETALLISTA));
    // The seller is the user name in the context, not the CodigoVendedor of the sale that the
    // other receipts in this file print.
    l.line(QStringLiteral("Vendedor: ") + clip(ctx.nombreUsuario));
    l.line(lineaFechaVenta(v));
    l.command(Term::Left);
    l.rule();
    l.line(QStringLiteral("Para utilizar este numero de activacion"));
    l.line(QStringLiteral("debera hacer lo siguiente:             "));
    // The rule is sent without its line end and the LF command after it supplies the break, so the
    // two must stay together.
    l.line(rule(), Options{.lineEnd = false});
    l.command(Term::LF);
    l.line(QStringLiteral("1. Si esta en Honduras marque el:      "));
    // Double size lasts until the next Init. Each phone number and the PIN are wrapped in this
    // pair, and dropping an Init would leave the instructions after it enlarged.
    l.command(Term::Double);
    l.line(QStringLiteral(" 800-260-5578"));
    l.command(Term::Init);
    l.line(QStringLiteral("Si esta en USA marque el:              "));
    l.command(Term::Double);
    l.line(QStringLiteral(" 800-305-5858"));
    l.command(Term::Init);
    l.line(QStringLiteral("2. Escuchara un mensaje de bienvenida  "));
    l.line(QStringLiteral("   y le pedira que marque el numero:   "));
    l.command(Term::Double);
    // The '#' is added for the customer to key in after the PIN; it is not part of the stored
    // value.
    l.line(QLatin1Char(' ') + pinClaro(v, ctx.scrambler) + QLatin1Char('#'));
    l.command(Term::Init);
    l.line(QStringLiteral("3.Escucharas su saldo disponible       "));
    l.line(QStringLiteral("   saldo disponible.                    "));
    l.line(QStringLiteral("4.Ingrese el numero al que quiere llamar"));
    l.line(QStringLiteral("5.Si su llamada es Internacional marque "));
    l.line(QStringLiteral("  00 + codigo de area + Numero a llamar "));
    l.line(QStringLiteral("6.La operadora le indicara cuantos      "));
    l.line(QStringLiteral("  minutos tiene para el destino         "));
    l.line(QStringLiteral("  llamado.                              "));
    l.line(QString());
    l.line(QStringLiteral("   Servicio al Cliente: 800-260-5001   "));
    l.rule();
    l.line(QStringLiteral("La fecha de expiracion del saldo una   "));
    // At least two digits, as on the ICE mobile receipt: 7 days prints as "07", while 120 keeps
    // its three digits.
    l.line(QStringLiteral("vez activado es de ") +
           QString::number(v.DiasDuracion).rightJustified(2, QLatin1Char('0')) + QStringLiteral(" dias.  "));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(QStringLiteral("     Pin Electronico por ZOPRIA "));
    l.line(blancos(10) + ajuste(ctx, WebSegundaMarcaKey));
    // This layout sends no Tm950On, so the closing leaves out the matching off command, and the
    // final Init too.
    l.closing(Closing{.tm950Off = false, .finalInit = false});
    return l;
}

void ReimprimirMacrotel(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    ctx.printer.print(reimpresionMacrotel(f.venta, ctx), ajustesReimpresion(ctx));
}

} // namespace vexa::receipts
