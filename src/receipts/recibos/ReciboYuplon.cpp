/*
 * Records a sold coupon as a Ventas row and a VentaYuplon row, then offers a receipt.
 * RegistrarVentaYuplon copies the reply, builds the VentaYuplon row once and passes recordTopUp a
 * set of lambdas that build the Ventas row, add the second row, word the question and lay out the
 * receipt. The receipt is made from row structures and not from the raw reply, so it shows values
 * already cut to their column widths.
 */
#include "receipts/recibos/ReciboYuplon.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"

#include <algorithm>

namespace vexa::receipts {

namespace {
QString conBlancos(const QString& texto, int ancho) {
    return texto.leftJustified(ancho, QLatin1Char(' '));
}
// Handed to recordTopUp as the detail of a failed add. It opens with the same bar that separates
// the parts of preguntaYuplon.
QString codigoYuplon(const ResultadoVenta& sale) {
    return QStringLiteral("|Codigo Yuplon: ") + clip(sale.pin);
}
} // namespace

QString telefonoYuplon(const QString& setting) {
    const QString t = setting.trimmed();
    // The length is tested after trimming: " 40001234 " gives "4000 1234", while "4000-1234" has
    // nine characters and comes back with nothing but its outer blanks removed.
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return t.left(4) + QLatin1Char(' ') + t.mid(4);
    return t;
}

storage::Ventas ventasYuplon(const ResultadoVenta& sale, const QString& sellerLogin) {
    storage::Ventas v;
    // Starts at 0, so the row carries 0 if transactionNumber leaves it unset; its result is not
    // looked at here.
    qint64 number = 0;
    transactionNumber(sale, &number);
    v.NumeroTransaccion = number;
    // Twenty characters here against thirty in CODIGOVERIFICACION: a code of 25 is shortened in
    // this row and whole in the other, and the receipt prints the other.
    v.PinSecreto = clip(sale.pin).left(20); // the coupon code as received (the table seals it at rest)
    v.NumeroSerieTarjeta = sale.ice_transid.left(20);
    v.ValorTarjeta = sale.valor;
    v.DiasDuracion = 0;
    v.FechaTransaccion = sale.fecha;
    v.HoraTransaccion = sale.hora;
    v.FechaVencimiento = topUpExpiryDay();
    v.CodigoVendedor = sellerLogin.left(12);
    v.CodigoCompania = QStringLiteral("YUPLON");
    v.Tasa = 0;
    return v;
}

storage::VentaYuplon ventaYuplonFila(const ResultadoVenta& sale, const DatosYuplon& d, const QString& sellerLogin) {
    storage::VentaYuplon y;
    qint64 number = 0;
    transactionNumber(sale, &number);
    // Taken from the sale by the same call as in ventasYuplon, so the two rows of one sale share
    // their number.
    y.NUMEROTRANSACCION = number;
    y.CODIGOYULON = d.oferta.CODIGO.left(20);
    y.TITULO = d.oferta.TITULO.left(60);
    y.CEDULA = d.cedula.left(20);
    y.NOMBRECLIENTE = d.nombre.left(50);
    y.CELULAR = d.celular.left(20);
    y.CORREO = d.correo.left(255);
    y.PRECIO = sale.valor;
    y.CODIGOVERIFICACION = clip(sale.pin).left(30);
    y.FECHA = sale.fecha;
    y.HORA = sale.hora;
    // The cut to 12 matches CodigoVendedor, so both rows name the seller with the same text.
    y.VENDEDORVEXA = sellerLogin.left(12).left(20);
    y.DESCRIPCION = d.oferta.DESCRIPCION.left(1000);
    y.YOUMUSTKNOW1 = d.oferta.YOUMUSTKNOW1.left(1000);
    return y;
}

// The reply's fields and the price without the blanks that pad them (the rows and the receipt keep them).
QString preguntaYuplon(const ResultadoVenta& sale, const OfertaYuplon& oferta) {
    // The amount is the offer's own price text, not sale.valor, and is cut to 15 characters before
    // trimming, so leading blanks count towards the 15.
    return sale.errorcode.trimmed() + QStringLiteral(" - ") + sale.errordes.trimmed() + QStringLiteral(" TransID = ") +
           sale.ice_transid.left(20).trimmed() + QStringLiteral("| por el monto de: ") +
           oferta.PRECIO.left(15).trimmed() + QStringLiteral(" Colones .|Desea Imprimir un comprobante?");
}

ReceiptLayout reciboYuplon(const storage::Ventas& v, const storage::VentaYuplon& y, const SaleContext& ctx) {
    const QString numero = QString::number(v.NumeroTransaccion);
    const QString informacion =
        QStringLiteral("Informacion ") + telefonoYuplon(ctx.deployment.value(QStringLiteral("TelefonoYuplon")));
    ReceiptLayout l;
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(QStringLiteral("YUPLON"));
    l.line(QStringLiteral("VALOR: ") + plainNumber(v.ValorTarjeta, 2) + QStringLiteral(" Colones"));
    // Init ends the double size of the title; the TM-950 and centring commands are sent again
    // after it for the head lines.
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(QStringLiteral("Vendedor: ") + clip(y.VENDEDORVEXA));
    l.line(dateLine(v.FechaTransaccion, v.HoraTransaccion, numero));
    l.command(Term::Left);
    l.rule();
    // The serial text loses the labels' blanks: each label is followed there by a piece of its own.
    l.line(QStringLiteral("Numero Yuplon:                       "), QStringLiteral("Numero Yuplon"));
    l.line(clip(y.CODIGOVERIFICACION));
    l.line(QStringLiteral("Nombre Oferta                        "), QStringLiteral("Nombre Oferta"));
    // The row keeps up to 60 characters of the title; the receipt takes the first 40 and pads a
    // shorter one, so the line is exactly 40 wide.
    l.line(conBlancos(y.TITULO.left(40), 40));
    // These three lines are left out of the serial text, which still has the transaction number in
    // its date line.
    const Options soloDriver{false, Channel::DriverOnly};
    l.line(QStringLiteral("Numero Transaccion:                    "), soloDriver);
    l.line(numero, soloDriver);
    l.line(QString(39, QLatin1Char(' ')), soloDriver);
    l.line(QStringLiteral("Presentar Numero Yuplon para usarlo    "));
    l.line(informacion, informacion + QLatin1Char('.'));
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(y.CODIGOVERIFICACION));
    l.rule();
    l.line(clip(ctx.glo.TextoRecargaPor));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2, FooterMode::Standard, Channel::SerialOnly);
    l.closing();
    return l;
}

bool TableVentaYuplonStore::add(storage::VentaYuplon& row, storage::Error* error) {
    // The add is not tried when the table does not open; in both cases the reason is read from the
    // table, and a null error pointer is accepted.
    if (!table_.open() || !table_.add(row)) {
        if (error)
            *error = table_.error();
        return false;
    }
    return true;
}

bool RegistrarVentaYuplon(const ResultadoVenta& reply, const DatosYuplon& datos, SaleContext& ctx,
                          VentaYuplonStore& yuplon, TopUpWindow& window) {
    // A working copy: the rows, the question and the receipt below all start from it, and the
    // caller's reply stays unchanged.
    ResultadoVenta s = reply.withoutMissing();
    s.RecargarDeNuevo = 0;
    const storage::VentaYuplon fila = ventaYuplonFila(s, datos, ctx.sellerLogin);
    TopUpProduct p;
    // The lambda holds its own copy of the VentaYuplon row, so the receipt shows the values that
    // were handed to the store. The Ventas row is built again from the sale that recordTopUp
    // passes in.
    p.text = [fila](const ResultadoVenta& sale, const SaleContext& c) {
        return reciboYuplon(ventasYuplon(sale, c.sellerLogin), fila, c);
    };
    p.voucher = QStringLiteral("PrintYuplonVoucher");
    p.questionTitle = QStringLiteral("YUPLON");
    TopUpRules r;
    r.row = [](const ResultadoVenta& sale, const SaleContext& c) { return ventasYuplon(sale, c.sellerLogin); };
    const OfertaYuplon oferta = datos.oferta;
    r.question = [oferta](const ResultadoVenta& sale) { return preguntaYuplon(sale, oferta); };
    // The server has sold the coupon: the clerk keeps its code, and the receipt is still offered.
    r.askAfterFailedAdd = true;
    r.failedAddDetail = codigoYuplon;
    // The store is captured by reference and must live until recordTopUp returns. The captured row
    // is const inside the lambda while add takes a modifiable one, hence the local copy.
    r.alsoRows = [fila, &yuplon](const ResultadoVenta&, const storage::Ventas&, storage::Error* error) {
        storage::VentaYuplon row = fila;
        return yuplon.add(row, error);
    };
    return recordTopUp(s, ctx, window, p, r);
}

} // namespace vexa::receipts
