/*
 * Turns the reply to an internet PIN sale into a recorded row and a printed receipt or voucher.
 * The RecibosMacrotel methods build a context from p_, convert the reply with resultadoInternet
 * and call the free function of the same name, which runs recordPinSale with the product's text,
 * voucher and row functions. Both products share the row and the common receipt values; they
 * differ in the brand lines, the cut and the voucher. The login travels in clear in the sale
 * result and is scrambled when the row is built.
 */
#include "receipts/recibos/RecibosMacrotel.h"

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"

namespace vexa::receipts {

namespace {
QString texto(const xml::ReplyDocument& r, const char* name, int width) {
    return link::storedText(r, QString::fromLatin1(name)).left(width);
}

// The values both text receipts print, from the sale just recorded.
LineasInternet lineasVenta(const ResultadoVenta& sale, const SaleContext& ctx) {
    LineasInternet l;
    l.valor = plainNumber(sale.valor, 2);
    l.horas = QString::number(sale.racHora);
    l.vendedor = ctx.sellerName;
    // The transaction is printed as the reply's text, not as a number converted for the row.
    l.lineaFecha = dateLine(sale.fecha, sale.hora, sale.correlativo);
    l.login = sale.racLogin;
    l.clave = sale.racZip.left(20); // as the row keeps it
    l.dias = sale.dias_exp;
    l.serie = sale.num_serie;
    l.retailer = ctx.config.NOMBREDETALLISTA;
    l.pie = FooterMode::RunOn;
    l.msg1 = ctx.glo.MSG1;
    l.msg2 = ctx.glo.MSG2;
    l.gavetaEnTextoSerial = true;
    return l;
}
} // namespace

ResultadoVenta resultadoInternet(const xml::ReplyDocument& r, const QString& loginClaro,
                                 const pines::DatosInternet& d) {
    ResultadoVenta s;
    s.CiaPedida = d.CiaPedida.left(20);
    s.cia = texto(r, "cia", 10);
    // The login fills both pin and racLogin; internetPinRow reads racLogin, so that is the field
    // that must be right for the row.
    s.pin = loginClaro.left(20);
    s.racLogin = loginClaro.left(20);
    s.racZip = texto(r, "racZip", 20);
    s.racHora = r.integer(QStringLiteral("racHora"));
    s.valor = pines::valorConDecimales(r).value_or(0); // checked by the window against the row
    s.correlativo = texto(r, "correlativo", 20);
    s.num_serie = texto(r, "num_serie", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.saldobajo = r.integer(QStringLiteral("saldobajo"));
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    s.pendiente = d.Pendiente;
    return s;
}

// Works on a copy because pinSaleRow takes what it scrambles from pin; the caller's sale keeps the
// login in clear for the receipt.
storage::Ventas internetPinRow(const ResultadoVenta& sale, const QString& sellerLogin, const Scrambler& scrambler) {
    ResultadoVenta s = sale;
    s.pin = sale.racLogin; // VENT:PinSecreto keeps the login, scrambled
    storage::Ventas v = pinSaleRow(s, sellerLogin, scrambler);
    // These assignments must follow pinSaleRow, since they replace what it put in the row: a sale
    // of 7.95 is stored as 7.95 with rate 0 and dollar value 0.
    v.ValorTarjeta = sale.valor;
    v.Tasa = 0;
    v.ValorDolar = 0;
    v.RacZip = sale.racZip.left(20);
    v.RacHoras = sale.racHora;
    return v;
}

ReceiptLayout reciboVentaRacsaInternet(const ResultadoVenta& sale, const SaleContext& ctx) {
    LineasInternet l = lineasVenta(sale, ctx);
    l.marca = clip(ctx.glo.TextoRecargaPor);
    l.web = clip(ctx.glo.TEXTWWW);
    // This receipt ends with a cut whatever the switch says; the Gamex one below follows the
    // switch.
    l.corte = CutRule::Always;
    return reciboRacsaInternet(l);
}

ReceiptLayout reciboVentaGamex(const ResultadoVenta& sale, const SaleContext& ctx) {
    LineasInternet l = lineasVenta(sale, ctx);
    l.marca = QStringLiteral("     Pin Electronico por VD");
    // The ten blanks are added after clip, so they stay in front of the address and indent it.
    l.web = QString(10, QLatin1Char(' ')) + clip(ctx.deployment.value(QStringLiteral("WebRedComercial")));
    l.sitioGamex = clip(ctx.deployment.value(QStringLiteral("WebGamex")));
    l.corte = CutRule::IfSwitch;
    return reciboGamex(l);
}

QString comprobanteRacsaInternet(qint64 printerKind) {
    return printerKind == 1 ? QStringLiteral("PrintMacrotelWindowLS") : QStringLiteral("PrintMacrotelWindow");
}

QString comprobanteGamex(qint64 printerKind) {
    return printerKind == 1 ? QStringLiteral("PrintGamexWindowsLS") : QStringLiteral("PrintGamexWindows");
}

namespace {
// Fits internetPinRow to the row function a PinProduct takes, by picking the login and the
// scrambler out of the context.
storage::Ventas fila(const ResultadoVenta& sale, const SaleContext& ctx) {
    return internetPinRow(sale, ctx.sellerLogin, ctx.scrambler);
}
} // namespace

PinProduct racsaInternet() {
    // The members are given by position: text receipt, voucher, row. The lambda drops the sale
    // because the voucher depends on the printer kind alone.
    return PinProduct{reciboVentaRacsaInternet,
                      [](qint64 kind, const ResultadoVenta&) { return comprobanteRacsaInternet(kind); }, fila};
}

PinProduct gamex() {
    return PinProduct{reciboVentaGamex, [](qint64 kind, const ResultadoVenta&) { return comprobanteGamex(kind); },
                      fila};
}

bool ImprimirReciboRacsaInternet(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, racsaInternet());
}

bool ImprimirReciboGamex(const ResultadoVenta& sale, SaleContext& ctx) {
    return recordPinSale(sale, ctx, gamex());
}

void RecibosMacrotel::ImprimirReciboRacsaInternet(const xml::ReplyDocument& r, const QString& loginClaro,
                                                  const pines::DatosInternet& d) {
    // Built anew at this call, so the configuration and the seller are those of the moment of the
    // sale.
    SaleContext ctx = contextoVenta(p_);
    // The namespace is needed: inside the class the plain name finds this three-argument method
    // and hides the free function. The result is dropped, as a failed add is reported during the
    // recording.
    receipts::ImprimirReciboRacsaInternet(resultadoInternet(r, loginClaro, d), ctx);
}

void RecibosMacrotel::ImprimirReciboGamex(const xml::ReplyDocument& r, const QString& loginClaro,
                                          const pines::DatosInternet& d) {
    SaleContext ctx = contextoVenta(p_);
    receipts::ImprimirReciboGamex(resultadoInternet(r, loginClaro, d), ctx);
}

} // namespace vexa::receipts
