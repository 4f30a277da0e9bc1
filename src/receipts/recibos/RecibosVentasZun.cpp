/*
 * Fills a ResultadoVenta from the server's reply to a card sale and the window's own values, then
 * passes it on with a fresh SaleContext. Two methods lead to the Viajera and Colibri receipts, and
 * the third records the sale without printing.
 */
#include "receipts/recibos/RecibosVentasZun.h"

#include "receipts/recibos/ReciboTarjetasICE.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"

namespace vexa::receipts {

namespace {
QString texto(const xml::ReplyDocument& r, const char* name, int width) {
    return link::storedText(r, QString::fromLatin1(name)).left(width);
}
} // namespace

// Unlike the PIN window's result, this one takes the company and the rate from the reply. Texts
// longer than their width are cut without notice.
ResultadoVenta resultadoTarjeta(const xml::ReplyDocument& r, const QString& pinClaro,
                                const pines::DatosTarjeta& d) {
    ResultadoVenta s;
    s.CiaPedida = d.CiaPedida.left(20);
    s.cia = texto(r, "cia", 10);
    s.pin = pinClaro.left(20);
    // Whole dollars or colones; the window has checked that the row holds every number of the reply.
    s.valor = pines::valorEntero(r).value_or(0);
    s.correlativo = texto(r, "correlativo", 20);
    s.num_serie = texto(r, "num_serie", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.saldobajo = r.integer(QStringLiteral("saldobajo"));
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    // A reply with no usable rate gives 0 and the sale goes on.
    s.tasa = pines::tasaVenta(r).value_or(0);
    s.ImprimirEnIngles = d.ImprimirEnIngles;
    s.pendiente = d.Pendiente;
    return s;
}

void RecibosVentasZun::ImprimirReciboViajera(const xml::ReplyDocument& r, const QString& pinClaro,
                                             const pines::DatosTarjeta& d) {
    SaleContext ctx = contextoVenta(p_);
    // The qualified name reaches the free function, which this method's own name would otherwise
    // hide.
    receipts::ImprimirReciboViajera(resultadoTarjeta(r, pinClaro, d), ctx);
}

void RecibosVentasZun::ImprimirReciboColibri(const xml::ReplyDocument& r, const QString& pinClaro,
                                             const pines::DatosTarjeta& d) {
    SaleContext ctx = contextoVenta(p_);
    receipts::ImprimirReciboColibri(resultadoTarjeta(r, pinClaro, d), ctx);
}

void RecibosVentasZun::RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro,
                                          const pines::DatosTarjeta& d) {
    SaleContext ctx = contextoVenta(p_);
    // No PinProduct is passed, so this file adds no row function of its own.
    recordPinSaleWithoutReceipt(resultadoTarjeta(r, pinClaro, d), ctx);
}

} // namespace vexa::receipts
