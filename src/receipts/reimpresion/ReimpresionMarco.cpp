// The reprint frame and the four routines that print from the sale's row alone: TelePlus payment, Tuyo and
// Full Movil top-ups, TelePlus activation.
#include "receipts/reimpresion/MarcoReimpresion.h"

#include "core/ProcessState.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/TopUpSerial.h"

namespace vexa::receipts {

// Pads without cutting: "Nombre:" has 7 characters, so a width of 27 adds 20 blanks.
QString rellenar(const QString& text, int n) {
    return text.leftJustified(n, QLatin1Char(' '));
}

QString lineaValor(const QString& etiqueta, const storage::Ventas& v) {
    return etiqueta + plainNumber(v.ValorTarjeta, 2) + QStringLiteral(" Colones");
}

// Takes a builder, not a finished layout, because the text depends on the channel: build receives
// true for the driver and false for the serial text.
void imprimirTexto(ContextoReimpresion& ctx, const std::function<ReceiptLayout(bool driver)>& build) {
    ctx.printer.print(ChannelRule::Configured, build, ajustesReimpresion(ctx));
}

void porGancho(const std::function<void(const VentaReimpresa&)>& gancho, const VentaReimpresa& f,
               ContextoReimpresion& ctx) {
    // Calling an empty std::function throws, so the hook is tested first and the clerk gets a
    // notice instead.
    if (gancho)
        gancho(f);
    else
        ctx.messages.show(QString::fromLatin1(GanchosReimpresion::NoDisponible), QStringLiteral("Mensaje"),
                          clerk::Icon::Exclamation);
}

void abrirMarco(ReceiptLayout& l, const MarcoReimpresion& m, const ContextoReimpresion& ctx) {
    l.opening();                                               // F1, F2
    l.commands({Term::Tm950On, Term::Double, Term::Centre});   // F3, F4
    l.line(m.titulo);                                          // F5
    l.line(m.valor);                                           // F6
    // These lines come before the Init below, so they print in the same double, centred style as
    // the title and value.
    for (const QString& t : m.trasValor)
        l.line(t);
    // Init ends the double style but also the TM-950 mode and the centring, so both are switched
    // on again.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});     // F7
    l.rule();                                                  // F8
    l.line(clip(ctx.config.NOMBREDETALLISTA));                 // F9
    l.line(QStringLiteral("Vendedor: ") + m.vendedor);         // F10
    l.line(m.lineaFecha);                                      // F11
    l.command(Term::Left);                                     // F12
    l.rule();                                                  // F13
}

// Takes the same frame that was given to abrirMarco and reads pie, avance and corte from it. It
// draws no rule of its own; the routines in this file draw one just before calling it.
void cerrarMarco(ReceiptLayout& l, const MarcoReimpresion& m, const ContextoReimpresion& ctx) {
    if (m.pie)
        l.footer(ctx.glo.MSG1, ctx.glo.MSG2); // M
    l.command(Term::Centre);                  // E1
    // The feeds, and the extra feed when there is one, must come before the cut so that the last
    // printed lines have moved past the blade.
    l.lineFeedsPiece();                       // E2
    if (!m.avance.isEmpty())
        l.raw(m.avance, ReceiptLayout::Options{.flag = true});
    l.command(Term::Cut, ReceiptLayout::Options{.when = m.corte}); // E3
    // Switches the mode off and resets the printer last, so no style carries over to the next job.
    l.command(Term::Tm950Off);                                     // E4
    l.command(Term::Init);                                         // E5
}

namespace {
// The seller's login padded to its 12 characters through the driver, clipped in the serial text.
QString loginVendedor(const storage::Ventas& v, bool driver) {
    return driver ? rellenar(clip(v.CodigoVendedor), 12) : clip(v.CodigoVendedor);
}
} // namespace

// ---- TelePlus payment

ReceiptLayout reimpresionTelePlus(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver) {
    MarcoReimpresion m;
    m.titulo = QStringLiteral("TELEPLUS DIGITAL");
    // The label depends on the channel, "VALOR: " through the driver and "MONTO: " in the serial
    // text, so the reprint is not worded the same on both.
    m.valor = lineaValor(driver ? QStringLiteral("VALOR: ") : QStringLiteral("MONTO: "), v);
    m.vendedor = loginVendedor(v, driver);
    m.lineaFecha = lineaFechaVenta(v);
    // Through the driver this reprint has no footer lines; the serial text keeps them.
    m.pie = !driver;
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(rellenar(QStringLiteral("Numero Contrato:"), 39));
    // For a payment this column holds the contract number; in the activation below the same column
    // holds the customer's name.
    l.line(clip(v.RacZip));
    l.line(rellenar(QStringLiteral("Nombre:"), 27));
    l.line(clip(v.PinSecreto)); // the customer's name, stored in clear
    l.line(driver ? rellenar(QStringLiteral("Transaccion:"), 32)
                  : rellenar(QStringLiteral("Numero Transaccion:"), 39));
    // The card serial serves as the transaction number here and is printed again after "Serie: "
    // below.
    l.line(clip(v.NumeroSerieTarjeta));
    if (driver) {
        l.line(QString(39, QLatin1Char(' ')));
        l.line(rellenar(QStringLiteral("Favor guardar este comprobante"), 39));
        l.line(rellenar(QStringLiteral("para sus registros."), 39));
    } else {
        l.line(QStringLiteral("Favor guardar este comprobante"));
        l.line(QStringLiteral("para sus registros."));
    }
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(QStringLiteral("Consultas Tele Plus 4200-1919"));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

// ---- Tuyo and Full Movil top-ups

namespace {
// Shared by both top-ups, which differ only in the title. The phone number and the transaction are
// not read from columns of their own: both are split out of the stored serial, which is also
// printed whole further down.
ReceiptLayout recarga(const QString& titulo, const storage::Ventas& v, const ContextoReimpresion& ctx,
                      bool driver) {
    const TopUpSerial serie = splitTopUpSerial(v.NumeroSerieTarjeta);
    MarcoReimpresion m;
    m.titulo = titulo;
    m.valor = lineaValor(QStringLiteral("VALOR: "), v);
    m.vendedor = loginVendedor(v, driver);
    m.lineaFecha = lineaFechaVenta(v);
    // The cut's condition depends on the channel, so a change to the cut must be checked on both.
    m.corte = driver ? When::CutSwitch : When::CutSwitchNotZero;
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(rellenar(QStringLiteral("Numero recargado:"), 40));
    l.line(serie.telefono);
    l.line(rellenar(QStringLiteral("Numero Transaccion:"), 39));
    l.line(serie.transaccion);
    if (driver)
        l.line(QString(39, QLatin1Char(' ')));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(driver ? QStringLiteral("  Recarga Red ZUN   ") : QStringLiteral("      Recarga Grupo RED ZUN"));
    l.line(QString(8, QLatin1Char(' ')) + clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}
} // namespace

ReceiptLayout reimpresionRecargaTuyo(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver) {
    return recarga(QStringLiteral("TUYO MOVIL RECARGA"), v, ctx, driver);
}

ReceiptLayout reimpresionRecargaFullMovil(const storage::Ventas& v, const ContextoReimpresion& ctx,
                                          bool driver) {
    return recarga(QStringLiteral("FULL MOVIL RECARGA"), v, ctx, driver);
}

// ---- TelePlus activation

ReceiptLayout reimpresionActivacionTelePlus(const storage::Ventas& v, const ContextoReimpresion& ctx,
                                            bool driver) {
    MarcoReimpresion m;
    m.titulo = QStringLiteral("TELEPLUS DIGITAL ACTIVACION");
    m.valor = lineaValor(QStringLiteral("MONTO: "), v);
    // Names the user signed in now, not the seller stored in the row, so a reprint by another user
    // shows another name than the payment and top-up reprints would.
    m.vendedor = clip(ctx.nombreUsuario);
    m.lineaFecha = lineaFechaVenta(v);
    // Pads to 39 characters for the driver and leaves the serial text as it is. The text is read
    // as UTF-8.
    auto texto = [driver](const char* t) {
        const QString s = QString::fromUtf8(t);
        return driver ? rellenar(s, 39) : s;
    };
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(rellenar(QStringLiteral("Nombre:"), 27));
    l.line(clip(v.RacZip));
    l.line(driver ? rellenar(QStringLiteral("Transaccion:"), 32)
                  : rellenar(QStringLiteral("Numero Transaccion:"), 39));
    // Uses the row's own transaction number, where the payment reprint prints the card serial.
    l.line(QString::number(v.NumeroTransaccion));
    l.line(texto("No hay reversion de esta transaccion"));
    // Needs no padding: the text is exactly 39 characters long.
    l.line(QStringLiteral("al menos que no haya señal de Tele-Plus"));
    l.line(texto("en el sitio de instalacion"));
    l.line(texto("El tramite es direct con Tele-Plus"));
    if (driver)
        l.line(QString(39, QLatin1Char(' ')));
    l.line(texto("Favor guardar este comprobante"));
    l.line(texto("para sus registros."));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(QStringLiteral("Consultas Tele Plus 4200-1919"));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

// ---- The routines

void ReimprimirTelePlus(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // The lambda holds f and ctx by reference, so the printer has to run it before this call
    // returns. The same goes for the routines below.
    imprimirTexto(ctx, [&](bool driver) { return reimpresionTelePlus(f.venta, ctx, driver); });
}

void ReimprimirRecargaTuyo(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    imprimirTexto(ctx, [&](bool driver) { return reimpresionRecargaTuyo(f.venta, ctx, driver); });
}

void ReimprimirRecargaFullMovil(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    imprimirTexto(ctx, [&](bool driver) { return reimpresionRecargaFullMovil(f.venta, ctx, driver); });
}

void ReimprimirActivacionTelePlus(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // Any printer kind other than 0 gets the voucher and returns here, so the text layout is never
    // built for it.
    if (ctx.config.TipoImpresora != 0) {
        ctx.comprobantes.imprimir(QStringLiteral("ImprimirActivacionTP"), f);
        return;
    }
    imprimirTexto(ctx, [&](bool driver) { return reimpresionActivacionTelePlus(f.venta, ctx, driver); });
}

} // namespace vexa::receipts
