// The four reprint routines that print a product row besides the sale's: TicoBingo (the card stored last),
// TITI Online (the PIN type), Registro Unico (the payment's event) and Yuplon (the coupon).
#include "receipts/reimpresion/MarcoReimpresion.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Clock.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/recibos/ReciboYuplon.h"

#include <QTime>

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;

QString blancos(int n) {
    return QString(n, QLatin1Char(' '));
}
// The key is read as Latin-1 and looked up in the deployment settings on each call, so nothing is
// cached here. The value goes through clip() like the row fields.
QString ajuste(const ContextoReimpresion& ctx, const char* key) {
    return clip(ctx.deployment.value(QString::fromLatin1(key)));
}
// An invalid time gives an empty string, so the label that precedes it is printed with nothing
// after it.
QString horaMinutos(qint64 time) {
    const QTime t = storage::clock::timeOf(time);
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}
// A number of the card with both its characters.
QString numero(const QString& n) {
    // The last argument lets leftJustified cut as well as pad: "7" becomes "7 " and "123" becomes
    // "12". Every cell is therefore two characters wide, which keeps the card's columns aligned.
    return n.leftJustified(2, QLatin1Char(' '), true);
}
} // namespace

// ---- TicoBingo

ReceiptLayout reimpresionTicoBingo(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver) {
    // A sale without a stored card falls back to a default row. The receipt is still built, with
    // its labels followed by whatever that default row gives.
    const storage::TicoBingoLocal c = f.carton.value_or(storage::TicoBingoLocal{});
    MarcoReimpresion m;
    m.titulo = QStringLiteral("CRUZ ROJA TICO BINGO");
    m.valor = lineaValor(QStringLiteral("VALOR: "), f.venta);
    // The driver text shows the seller code of the sale, the other text the seller name kept with
    // the card.
    m.vendedor = driver ? clip(f.venta.CodigoVendedor) : clip(c.NOMBREVENDEDOR);
    // Date, time and sequence number come from the card row, not from the sale, which supplies
    // only the value and the seller code here.
    m.lineaFecha = QStringLiteral("Fecha: ") + dateText(c.FECHA) + QStringLiteral(" Hora: ") + horaMinutos(c.HORA) +
                   QStringLiteral(" #") + QString::number(c.CORRELATIVO);
    // The literals are split after \x1b on purpose. A hex escape takes every hex digit that
    // follows, and 'd' is one, so "\x1bd" would be read as a single escape instead of ESC followed
    // by 'd'.
    m.avance = ctx.config.USEFTP == 1 ? QByteArrayLiteral("\x1b" "d\x0a") : QByteArrayLiteral("\x1b" "d\x07");
    // The first index is a column and the second a row. Columns 0 to 3 belong to the first card
    // and 4 to 7 to the second, although the table is written with one column per brace group.
    const QString columnas[8][5] = {
        {c.NUM_1X1, c.NUM_1X2, c.NUM_1X3, c.NUM_1X4, c.NUM_1X5}, {c.NUM_2X1, c.NUM_2X2, c.NUM_2X3, c.NUM_2X4, c.NUM_2X5},
        {c.NUM_3X1, c.NUM_3X2, c.NUM_3X3, c.NUM_3X4, c.NUM_3X5}, {c.NUM_4X1, c.NUM_4X2, c.NUM_4X3, c.NUM_4X4, c.NUM_4X5},
        {c.NUM_5X1, c.NUM_5X2, c.NUM_5X3, c.NUM_5X4, c.NUM_5X5}, {c.NUM_6X1, c.NUM_6X2, c.NUM_6X3, c.NUM_6X4, c.NUM_6X5},
        {c.NUM_7X1, c.NUM_7X2, c.NUM_7X3, c.NUM_7X4, c.NUM_7X5}, {c.NUM_8X1, c.NUM_8X2, c.NUM_8X3, c.NUM_8X4, c.NUM_8X5},
    };
    ReceiptLayout l;
    // The frame must be filled in before this call. The same m closes the receipt in cerrarMarco,
    // so it has to stay alive and consistent until then.
    abrirMarco(l, m, ctx);
    l.line(QStringLiteral("Numero Sorteo: ") + clip(c.NUMEROSORTEO));
    l.line(QStringLiteral("Numero Carton: ") + clip(c.NUMEROCARTON));
    l.line(QStringLiteral("Codigo Barra: ") + clip(c.CODIGOBARRA));
    l.line(QStringLiteral("Codigo Barra Inf: ") + clip(c.CODIGOBARRAINF));
    l.line(QStringLiteral("Patrocinador: ") + clip(c.PATROCINADOR));
    l.line(QStringLiteral("Numero de la suerte: ") + clip(c.NUMERDELASUERTE));
    l.line(QStringLiteral("Cedula: ") + clip(c.CEDULACOMPRADOR));
    l.line(QStringLiteral("Nombre: ") + clip(c.NOMBRECOMPRADOR));
    // Prints the two cards row by row out of the column table. For carton 1, col 2, fila 3 the
    // cell is columnas[6][3], that is NUM_7X4.
    for (int carton = 0; carton < 2; ++carton) {
        // The rule goes out without its line end, so the card heading follows it directly in the
        // output.
        l.line(rule(), Options{.lineEnd = false});
        l.line(QStringLiteral("Carton %1").arg(carton + 1) + (driver ? QStringLiteral(" ") : QStringLiteral(": ")));
        for (int fila = 0; fila < 5; ++fila) {
            // Each row is 6 blanks, four cells of 2 and three gaps of 3 between them: 6 + 8 + 9 =
            // 23 characters.
            QString linea = blancos(6);
            for (int col = 0; col < 4; ++col)
                linea += (col ? blancos(3) : QString()) + numero(columnas[carton * 4 + col][fila]);
            l.line(linea);
        }
    }
    l.rule();
    l.line(QStringLiteral("Fecha Sorteo:: ") + dateText(c.FECHASORTEO));
    l.line(QStringLiteral("Hora Sorteo: ") + horaMinutos(c.HORASORTEO));
    l.line(QStringLiteral("Canal: ") + clip(c.CANAL));
    l.line(QStringLiteral("Serie: ") + clip(c.NUMEROSERIE));
    l.rule();
    l.line(QStringLiteral("Pin Electronico por Grupo Valdermanso"));
    l.line(blancos(8) + clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

// Unlike the other three routines here, this one does not look at TipoImpresora and always takes
// the text path. The layout is built inside the callback because its wording depends on the driver
// flag.
void ReimprimirTicoBingo(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    imprimirTexto(ctx, [&](bool driver) { return reimpresionTicoBingo(f, ctx, driver); });
}

// ---- TITI Online

ReceiptLayout reimpresionTitiOnline(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver) {
    const storage::Ventas& v = f.venta;
    const QString tienda = ajuste(ctx, WebTitiKey);
    const QString red = ajuste(ctx, WebRedComercialKey);
    MarcoReimpresion m;
    m.titulo = QStringLiteral("TITI ONLINE");
    m.valor = lineaValor(QStringLiteral("VALOR: "), v);
    m.trasValor = {QStringLiteral("*** REIMPRESION ***")};
    // The driver text names the seller of the stored sale, the other text the user name held in
    // the context.
    m.vendedor = driver ? clip(v.CodigoVendedor) : clip(ctx.nombreUsuario);
    // The two date lines end in different references: the transaction number for the driver, the
    // card's serial number otherwise.
    m.lineaFecha = driver ? lineaFechaVenta(v)
                          : dateLine(v.FechaTransaccion, v.HoraTransaccion, clip(v.NumeroSerieTarjeta));
    // Off for both channels here, whereas Yuplon turns it off only for the driver.
    m.pie = false;
    // Picks the wording and its own width for the channel. The texts are read as Latin-1, one
    // character per byte, so an accented letter saved as UTF-8 would become two characters and
    // upset the width.
    auto dos = [driver](const char* d, int nd, const char* s, int ns) {
        return driver ? rellenar(QString::fromLatin1(d), nd) : rellenar(QString::fromLatin1(s), ns);
    };
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(dos("Codigo Activacion:", 39, "Codigo de Activacion:", 39));
    // The PIN is stored scrambled. pinClaro, shared with the text reprints, turns it into what the
    // customer types.
    l.line(pinClaro(v, ctx.scrambler));
    // The package type is printed only without the driver. If the PIN type was not found, its
    // label is followed by the default row's name.
    if (!driver) {
        l.line(rellenar(QStringLiteral("Tipo de Paquete:"), 34));
        l.line(clip(f.tipoPin.value_or(storage::TipoPin{}).NOMBRE));
    }
    l.line(rellenar(QStringLiteral("1. Ingrese al sitio ") + tienda, driver ? 39 : 40));
    l.line(rellenar(QStringLiteral("y registrese."), driver ? 39 : 40));
    l.line(dos("2. Navegue por el la tienda y agregue", 40, "2. Navegue por la tienda y agregue", 40));
    l.line(rellenar(QStringLiteral("a la canasta los articulos de su"), 40));
    l.line(dos("preferencia", 40, "preferencia.", 40));
    if (!driver)
        l.line(rellenar(QStringLiteral("de productos que usted escoga."), 40));
    l.line(dos("3. Haga clic en pagar canasta y escoja", 40, "3. De clic en pagar canasta y escoja el", 40));
    l.line(dos("el link: 'Tienes titipuntos o", 37, "link: 'Tienes titipuntos o", 37));
    l.line(QStringLiteral("descuentos a redimir? Apliquelos aqui!'"));
    l.line(QStringLiteral("4. Luego ingrese el codigo de activacion"));
    l.line(QStringLiteral("y descarge sus compras."));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(v.NumeroSerieTarjeta));
    l.rule();
    l.line(rellenar(tienda + QStringLiteral(" es la primera tienda"), 40));
    l.line(rellenar(QStringLiteral("virtual en Costa Rica, destinada"), 40));
    l.line(rellenar(QStringLiteral("exclusivamente a la venta de productos"), 40));
    l.line(rellenar(QStringLiteral("digitales para descargar."), 40));
    l.rule();
    l.line(rellenar(blancos(8) + red, driver ? 40 : 36));
    l.line(rellenar(blancos(8) + tienda, driver ? 40 : 36));
    l.line(blancos(5) + clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

void ReimprimirTitiOnline(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // Any printer type other than 0 is served by the named voucher, and the return keeps the text
    // receipt from being printed as well.
    if (ctx.config.TipoImpresora != 0) {
        ctx.comprobantes.imprimir(QStringLiteral("repZunMusic"), f);
        return;
    }
    imprimirTexto(ctx, [&](bool driver) { return reimpresionTitiOnline(f, ctx, driver); });
}

// ---- Registro Unico

ReceiptLayout reimpresionRegistroUnico(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver) {
    const storage::Ventas& v = f.venta;
    const storage::RUVentas ru = f.ru.value_or(storage::RUVentas{});
    // This local hides the numero() helper above for the rest of the function. It is printed
    // twice, as receipt number and as transaction number.
    const QString numero = QString::number(v.NumeroTransaccion);
    MarcoReimpresion m;
    m.titulo = QStringLiteral("REGISTRO UNICO");
    m.valor = lineaValor(QStringLiteral("VALOR: "), v);
    m.vendedor = clip(v.CodigoVendedor);
    m.lineaFecha = lineaFechaVenta(v);
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(rellenar(QStringLiteral("Recibo:"), driver ? 30 : 22));
    l.line(numero);
    // For this product RacZip carries the customer's name. Label and value are skipped together
    // when it is empty or only blanks, so no label stands alone; the event below follows the same
    // rule.
    if (!v.RacZip.trimmed().isEmpty()) {
        l.line(rellenar(QStringLiteral("Nombre:"), driver ? 38 : 27));
        l.line(clip(v.RacZip));
    }
    if (!ru.EVENTO.trimmed().isEmpty()) {
        l.line(rellenar(QStringLiteral("Evento"), driver ? 27 : 26));
        l.line(clip(ru.EVENTO));
    }
    l.line(rellenar(QStringLiteral("Numero Transaccion:"), 39));
    l.line(numero);
    // Without the driver this is a second rule directly above the next one; with it, a blank line
    // of 39 characters.
    l.line(driver ? blancos(39) : rule());
    l.rule();
    // The driver text takes the serial from the Registro Unico row and the other text from the
    // sale, so the two can differ, above all when that row is absent.
    l.line(QStringLiteral("Serie: ") + clip(driver ? ru.NUMEROSERIETARJETA : v.NumeroSerieTarjeta));
    l.rule();
    l.line(clip(ctx.glo.TextoRecargaPor));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

void ReimprimirRegistroUnico(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    // Printer types other than 0 go through the hook in the context and return before any text
    // layout is built.
    if (ctx.config.TipoImpresora != 0) {
        porGancho(ctx.ganchos.printRUWindows, f, ctx);
        return;
    }
    imprimirTexto(ctx, [&](bool driver) { return reimpresionRegistroUnico(f, ctx, driver); });
}

// ---- Yuplon

ReceiptLayout reimpresionYuplon(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver) {
    const storage::Ventas& v = f.venta;
    const storage::VentaYuplon y = f.yuplon.value_or(storage::VentaYuplon{});
    const QString informacion = QStringLiteral("Informacion ") + telefonoYuplon(ajuste(ctx, TelefonoYuplonKey));
    MarcoReimpresion m;
    m.titulo = QStringLiteral("YUPLON");
    m.valor = lineaValor(QStringLiteral("VALOR: "), v);
    // The seller comes from the coupon row on both channels, not from the sale.
    m.vendedor = clip(y.VENDEDORVEXA);
    m.lineaFecha = lineaFechaVenta(v);
    m.pie = !driver;
    ReceiptLayout l;
    abrirMarco(l, m, ctx);
    l.line(driver ? rellenar(QStringLiteral("Numero Yuplon:"), 37) : rellenar(QStringLiteral("Numero Yuplon"), 36));
    l.line(clip(y.CODIGOVERIFICACION));
    l.line(rellenar(QStringLiteral("Nombre Oferta"), driver ? 37 : 35));
    // The title is cut and padded to exactly 40 characters instead of going through clip(): a
    // title of 55 loses its last 15, and an empty one prints 40 blanks.
    l.line(y.TITULO.left(40).leftJustified(40, QLatin1Char(' ')));
    // Only the driver text repeats the transaction number in the body; on the other channel it
    // appears just in the date line.
    if (driver) {
        l.line(rellenar(QStringLiteral("Numero Transaccion:"), 39));
        l.line(QString::number(v.NumeroTransaccion));
        l.line(blancos(39));
    } else {
        l.rule();
    }
    l.line(rellenar(QStringLiteral("Presentar Numero Yuplon para usarlo"), 39));
    l.line(driver ? informacion : informacion + QLatin1Char('.'));
    l.rule();
    // The serial line repeats the coupon's verification code. The sale's own NumeroSerieTarjeta is
    // not printed on this receipt.
    l.line(QStringLiteral("Serie: ") + clip(y.CODIGOVERIFICACION));
    l.rule();
    l.line(clip(ctx.glo.TextoRecargaPor));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    cerrarMarco(l, m, ctx);
    return l;
}

void ReimprimirYuplon(const VentaReimpresa& f, ContextoReimpresion& ctx) {
    if (ctx.config.TipoImpresora != 0) {
        porGancho(ctx.ganchos.PrintYuplonVoucher, f, ctx);
        return;
    }
    imprimirTexto(ctx, [&](bool driver) { return reimpresionYuplon(f, ctx, driver); });
}

} // namespace vexa::receipts
