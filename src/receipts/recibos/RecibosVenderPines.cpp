/*
 * Turns a PIN sale's reply into a Ventas row and a printed receipt for three products. Each
 * printing method of RecibosVenderPines builds a SaleContext from p_, fills a ResultadoVenta
 * through resultadoTipoPin and ends in recordPinSale with a PinProduct, which joins the text
 * layout, the voucher name and the row function. The layouts share one head, serial block and end,
 * and differ in the lines between. A sale with no receipt goes to recordPinSaleWithoutReceipt with
 * the row function alone.
 */
#include "receipts/recibos/RecibosVenderPines.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"

namespace vexa::receipts {

namespace {
using Options = ReceiptLayout::Options;
// Limits a line to one channel. Where a line call below carries two texts instead, they are two
// wordings of the same printed line, so a change to one usually needs the other changed too.
constexpr Channel Driver = Channel::DriverOnly;
constexpr Channel Serial = Channel::SerialOnly;

QString blancos(int n) {
    return QString(n, QLatin1Char(' '));
}

// The address comes from the deployment settings at print time, so its length is not fixed and the
// blanks around it do not guarantee a line width.
QString sitio(const SaleContext& ctx, const char* clave) {
    return clip(ctx.deployment.value(QString::fromLatin1(clave)));
}

// The opening, the title, the value and the head (retailer, seller, date between rules).
void cabeza(ReceiptLayout& l, const QString& titulo, const ResultadoVenta& sale, const SaleContext& ctx) {
    // The order matters: Double covers the title and the value only, and Init ends it. Init also
    // drops the TM-950 mode and the centring, which is why both are sent again before the retailer
    // lines.
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(titulo);
    l.line(QStringLiteral("VALOR: ") + plainNumber(sale.valor, 2) + QStringLiteral(" Colones"));
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(sellerLine(QStringLiteral("Vendedor: "), ctx.sellerName));
    l.line(dateLine(sale.fecha, sale.hora, sale.correlativo));
    // Ends the centring of the head, so the product's own lines start at the left margin.
    l.command(Term::Left);
    l.rule();
}

// The serial number between rules.
void serie(ReceiptLayout& l, const ResultadoVenta& sale) {
    l.rule();
    l.line(QStringLiteral("Serie: ") + clip(sale.num_serie));
    l.rule();
}

// The terminal's own address, the last rule and the closing group; no footer lines.
void fin(ReceiptLayout& l, const SaleContext& ctx) {
    l.line(blancos(5) + clip(ctx.glo.TEXTWWW));
    l.rule();
    l.closing();
}

// The voucher of every printer kind other than 0.
std::function<QString(qint64, const ResultadoVenta&)> comprobante(const char* nombre) {
    // The lambda keeps the pointer, not a copy of the text, so nombre must outlive the PinProduct.
    // The callers pass string literals, which last for the whole program.
    return [nombre](qint64, const ResultadoVenta&) { return QString::fromLatin1(nombre); };
}
} // namespace

storage::Ventas filaTipoPin(const ResultadoVenta& sale, const SaleContext& ctx) {
    storage::Ventas row = pinSaleRow(sale, ctx.sellerLogin, ctx.scrambler);
    // The column is held as an integer with four implied decimals: type code 12 is stored as
    // 120000, that is 12.0000. A reprint finds the TipoPin row again by the integer part.
    row.Tasa = pines::codigoTipoPinComoNumero(sale.CodigoTipoPin) * 10000; // DECIMAL(11,4)
    // These columns are set after pinSaleRow so that they replace whatever it put there.
    row.ValorDolar = 0;
    row.RacHoras = 0;
    // The cut comes before the clip, so the 20 characters are counted on the unclipped text.
    row.RacZip = clip(ctx.glo.MSG1.left(20));
    return row;
}

// The fixed lines are filled out with blanks to 39 characters; a reworded line should keep that
// width. "Numero de PIN:" has 14 characters and carries 25 blanks.
ReceiptLayout reciboConsultaLegal(const ResultadoVenta& sale, const SaleContext& ctx) {
    ReceiptLayout l;
    cabeza(l, QStringLiteral("CONSULTA LEGAL PREPAGADA"), sale, ctx);
    l.line(QStringLiteral("Numero de PIN:                         "));
    l.line(clip(sale.pin));
    l.line(QStringLiteral("Tipo de Consulta:                      "));
    l.line(clip(sale.NombreTipoPin));
    l.line(QStringLiteral("Para hacer su consulta marque:         "));
    // GLO:MSG1 is printed whole here, while filaTipoPin stores only its first 20 characters. It
    // must still hold this sale's text when the layout is built.
    l.line(clip(ctx.glo.MSG1));
    l.line(QStringLiteral("De lunes a viernes de 8:00AM a 5:00PM  "));
    l.line(QStringLiteral("Valido para UNA consulta, la cual le   "));
    l.line(QStringLiteral("permite formular una o varias          "));
    l.line(QStringLiteral("preguntas, planteadas en la misma      "));
    l.line(QStringLiteral("llamada y que esten directamente       "));
    l.line(QStringLiteral("relacionadas con un mismo tema.        "));
    l.line(QStringLiteral("Este PIN expira 3 meses despues de la  "));
    l.line(QStringLiteral("Fecha de compra.                       "));
    serie(l, sale);
    l.line(QStringLiteral("ver terminos y condociones de uso      "));
    l.line(blancos(8) + sitio(ctx, "WebConsultaLegal") + blancos(14));
    fin(l, ctx);
    return l;
}

ReceiptLayout reciboTitiOnline(const ResultadoVenta& sale, const SaleContext& ctx) {
    const QString tienda = sitio(ctx, "WebTiti");
    ReceiptLayout l;
    cabeza(l, QStringLiteral("TITI ONLINE"), sale, ctx);
    l.line(QStringLiteral("Codigo Activacion:                     "),
           QStringLiteral("Codigo de Activacion:                  "));
    l.line(clip(sale.pin));
    l.line(QStringLiteral("Tipo de Paquete                        "), QStringLiteral("Tipo de Paquete:                  "));
    l.line(clip(sale.NombreTipoPin));
    // The fixed part has 20 characters, so an 18-character address gives 39 with one blank after
    // it and 40 with two. A longer address widens the line.
    l.line(QStringLiteral("1. Ingrese al sitio ") + tienda + blancos(1),
           QStringLiteral("1. Ingrese al sitio ") + tienda + blancos(2));
    l.line(QStringLiteral("y registrese.                          "), QStringLiteral("y registrese.                           "));
    l.line(QStringLiteral("2. Navegue por el la tienda y agregue   "),
           QStringLiteral("2. Navegue por la tienda y agregue      "));
    l.line(QStringLiteral("a la canasta los articulos de su        "));
    l.line(QStringLiteral("preferencia                             "), QStringLiteral("preferencia.                            "));
    // Sent to the serial channel only, as a continuation of the line above it.
    l.line(QStringLiteral("de productos que usted escoga.          "), Options{.channel = Serial});
    // The two wordings break this sentence at different places: "escoja" and then "el link:", or
    // "escoja el" and then "link:". This line and the next must be changed as a pair, or one
    // channel loses or repeats a word.
    l.line(QStringLiteral("3. Haga clic en pagar canasta y escoja  "),
           QStringLiteral("3. De clic en pagar canasta y escoja el "));
    l.line(QStringLiteral("el link: 'Tienes titipuntos o        "), QStringLiteral("link: 'Tienes titipuntos o           "));
    l.line(QStringLiteral("descuentos a redimir? Apliquelos aqui!'"));
    l.line(QStringLiteral("4. Luego ingrese el codigo de activacion"));
    l.line(QStringLiteral("y descarge sus compras."));
    serie(l, sale);
    l.line(tienda + QStringLiteral(" es la primera tienda "));
    l.line(QStringLiteral("virtual en Costa Rica, destinada        "));
    l.line(QStringLiteral("exclusivamente a la venta de productos  "));
    l.line(QStringLiteral("digitales para descargar.               "));
    l.rule();
    l.line(blancos(8) + tienda + blancos(14), blancos(8) + tienda + blancos(10));
    fin(l, ctx);
    return l;
}

ReceiptLayout reciboMudis(const ResultadoVenta& sale, const SaleContext& ctx) {
    // Printed near the end only; the address the customer is told to visit is the one in GLO:MSG1.
    const QString web = sitio(ctx, "WebMudis");
    ReceiptLayout l;
    cabeza(l, QStringLiteral("MUDIS"), sale, ctx);
    l.line(QStringLiteral("Numero de PIN:                         "));
    l.line(clip(sale.pin));
    l.line(QStringLiteral("Valido Mudis Para:                     "), QStringLiteral("Valido Mudis para:                     "));
    l.line(clip(sale.NombreTipoPin));
    l.line(QStringLiteral("Para bajar su MUDIS ingrese al sitio:  "));
    l.line(clip(ctx.glo.MSG1));
    l.line(QStringLiteral("Seleccione diseno y dispositivo        "));
    l.line(QStringLiteral("Elija la opcion agregar y crea         "));
    l.line(QStringLiteral("tu cuenta                              "));
    l.line(QStringLiteral("Elija Finalizar compra                 "));
    l.line(QStringLiteral("Ingrese sus datos completos            "));
    l.line(QStringLiteral("En la  opcion Mudis card digite ZUNCR  "));
    l.line(QStringLiteral("y el PIN en la casilla siguiente       "));
    // Here too the break differs: the word "lugar" ends this line in one wording and opens the
    // next line in the other.
    l.line(QStringLiteral("Su MUDI estara siendo enviado al       "), QStringLiteral("Su MUDI estara siendo enviado al lugar "));
    l.line(QStringLiteral("lugar que usted indique                "), QStringLiteral("que usted indique                      "));
    // Two nearly empty lines that leave space before the serial block, on the driver channel only.
    l.line(QStringLiteral(" "), Options{.channel = Driver});
    l.line(QStringLiteral(" "), Options{.channel = Driver});
    serie(l, sale);
    l.line(blancos(9) + web + blancos(16), blancos(9) + web + blancos(18));
    l.line(QStringLiteral("           Red Zun                   "), Options{.channel = Driver});
    fin(l, ctx);
    return l;
}

// The values are given by position: text layout, voucher, row function. The three products use the
// same row function, so a change in filaTipoPin reaches all of them.
PinProduct consultaLegal() {
    return {reciboConsultaLegal, comprobante("repConsultaLegal"), filaTipoPin};
}
PinProduct titiOnline() {
    return {reciboTitiOnline, comprobante("repZunMusic"), filaTipoPin};
}
PinProduct mudis() {
    return {reciboMudis, comprobante("repMudis"), filaTipoPin};
}

bool ImprimirReciboConsultaLegal(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, consultaLegal());
}
bool ImprimirReciboTitiOnline(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, titiOnline());
}
bool ImprimirReciboMudis(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, mudis());
}

// Joins three sources: the server's reply, the PIN already in clear and the values held by the
// window. Texts are cut without notice, so a 23-character correlativo loses its last three. The
// reply's cia and tasa are not read; filaTipoPin fills the Tasa column from CodigoTipoPin instead.
ResultadoVenta resultadoTipoPin(const xml::ReplyDocument& r, const QString& pinClaro, const pines::DatosPin& d) {
    auto texto = [&r](const char* name, int width) {
        return link::storedText(r, QString::fromLatin1(name)).left(width);
    };
    ResultadoVenta s;
    s.CiaPedida = d.CiaPedida.left(20);
    s.pin = pinClaro.left(20);
    // A reply with no usable value gives 0 here and does not stop the sale from being recorded.
    s.valor = pines::valorEntero(r).value_or(0); // whole colones, checked by the window against the row
    s.correlativo = texto("correlativo", 20);
    s.num_serie = texto("num_serie", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.saldobajo = r.integer(QStringLiteral("saldobajo"));
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    // This cut code is what filaTipoPin turns into a number, and the name below is what the
    // receipts print.
    s.CodigoTipoPin = d.CodigoTipoPin.left(10);
    s.NombreTipoPin = d.NombreTipoPin.left(25);
    s.pendiente = d.Pendiente;
    return s;
}

void RecibosVenderPines::ImprimirReciboConsultaLegal(const xml::ReplyDocument& r, const QString& pinClaro,
                                                     const pines::DatosPin& d) {
    SaleContext ctx = contextoVenta(p_);
    // The namespace must be written out: inside the class the plain name finds this method, which
    // hides the free function. The bool that comes back goes no further, since the interface
    // returns nothing.
    receipts::ImprimirReciboConsultaLegal(resultadoTipoPin(r, pinClaro, d), ctx);
}

void RecibosVenderPines::ImprimirReciboTitiOnline(const xml::ReplyDocument& r, const QString& pinClaro,
                                                  const pines::DatosPin& d) {
    SaleContext ctx = contextoVenta(p_);
    receipts::ImprimirReciboTitiOnline(resultadoTipoPin(r, pinClaro, d), ctx);
}

void RecibosVenderPines::ImprimirReciboMudis(const xml::ReplyDocument& r, const QString& pinClaro,
                                             const pines::DatosPin& d) {
    SaleContext ctx = contextoVenta(p_);
    receipts::ImprimirReciboMudis(resultadoTipoPin(r, pinClaro, d), ctx);
}

void RecibosVenderPines::RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro,
                                            const pines::DatosPin& d) {
    SaleContext ctx = contextoVenta(p_);
    // Only the row function is set; the layout and the voucher keep their default state because
    // nothing is printed on this path.
    PinProduct fila;
    fila.row = filaTipoPin;
    recordPinSaleWithoutReceipt(resultadoTipoPin(r, pinClaro, d), ctx, fila);
}

} // namespace vexa::receipts
