/*
 * Converts the replies of the top-up and mobile PIN window into sale results and hands them to the
 * receipt operation of the product. RecibosTeleMas takes a context from contextoVenta at each
 * call, fills the result with resultadoPin or resultadoRecarga, and for top-ups chooses the
 * operator by the operation name. AccionesVentana lets the recording flow act on the window
 * without knowing its type.
 */
#include "receipts/recibos/RecibosTeleMas.h"

#include "receipts/ReceiptFormat.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/recibos/ReciboICEMovil.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"

namespace vexa::receipts {

namespace {
// The text of an element for storing or printing, cut to its field's width.
QString texto(const xml::ReplyDocument& r, const char* name, int width) {
    return link::storedText(r, QString::fromLatin1(name)).left(width);
}

// The window's actions as the receipt operations know them.
class AccionesVentana : public TopUpWindow {
  public:
    // Keeps a reference, so the adapter must not outlive the window; ImprimirReciboRecarga makes
    // one on the stack for a single call.
    explicit AccionesVentana(telemas::VentanaRecarga& v) : v_(v) {}
    void clearForAnother() override { v_.limpiarParaOtra(); }
    void resetWaiting() override { v_.esperaEnCero(); }
    void close() override { v_.cerrarVentana(); }

  private:
    telemas::VentanaRecarga& v_;
};
} // namespace

ResultadoVenta resultadoRecarga(const QString& operacion, const xml::ReplyDocument& r,
                                const telemas::DatosVenta& d) {
    ResultadoVenta s;
    s.CiaPedida = d.CiaPedida;
    s.correlativo = texto(r, "correlativo", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.saldobajo = r.integer(QStringLiteral("saldobajo"));
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    // Kolbi and Tuyo send the operator's id as a number (read when it is used); Full Movil as 10 characters.
    s.ice_transid = operacion == QLatin1String("ta_fmovil_rec") ? texto(r, "ice_transid", 10)
                                                                : texto(r, "ice_transid", 20);
    s.telefono = texto(r, "telefono", 20);
    // Read with decimals, unlike the PIN value in resultadoPin; a value that cannot be read
    // becomes 0.
    s.valor = pines::valorConDecimales(r).value_or(0); // checked by the window against the row
    // The code whole: "001" is a refusal and never shows (or records) as "00".
    s.errorcode = link::codigo(r, QStringLiteral("errorcode"));
    s.errordes = texto(r, "errordes", 255);
    s.estadorecarga = r.integer(QStringLiteral("estadorecarga"));
    s.detallerecarga = texto(r, "detallerecarga", 30);
    s.NombreFavorito = d.NombreFavorito.left(30);
    s.ImprimirEnIngles = d.ImprimirEnIngles;
    s.RecargarDeNuevo = d.RecargarDeNuevo;
    s.pendiente = d.Pendiente;
    return s;
}

ResultadoVenta resultadoPin(const xml::ReplyDocument& r, const QString& pinClaro,
                            const telemas::DatosVenta& d) {
    ResultadoVenta s;
    s.CiaPedida = d.CiaPedida;
    // The PIN comes from the argument, already in clear; the reply's own PIN element is not read
    // here.
    s.pin = pinClaro.left(20);
    s.valor = pines::valorEntero(r).value_or(0); // whole colones, checked by the window against the row
    s.correlativo = texto(r, "correlativo", 20);
    s.num_serie = texto(r, "num_serie", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.saldobajo = r.integer(QStringLiteral("saldobajo"));
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    s.ImprimirEnIngles = d.ImprimirEnIngles;
    s.RecargarDeNuevo = d.RecargarDeNuevo;
    s.pendiente = d.Pendiente;
    return s;
}

SaleContext contextoVenta(const PartesRecibo& p) {
    // The values are given by position and must follow the order of SaleContext's members. The
    // configuration function must be set, since calling an empty std::function throws; the two
    // seller functions may be empty and then give blank text.
    return SaleContext{p.configuracion(),
                       p.glo,
                       p.deployment,
                       p.loginVendedor ? p.loginVendedor() : QString(),
                       p.nombreVendedor ? p.nombreVendedor() : QString(),
                       p.scrambler,
                       p.ventas,
                       p.printer,
                       p.messages,
                       p.question,
                       p.vouchers};
}

void RecibosTeleMas::ImprimirReciboICEMovil(const xml::ReplyDocument& r, const QString& pinClaro,
                                            const telemas::DatosVenta& d) {
    SaleContext ctx = contextoVenta(p_);
    // Qualified because the member of the same name would otherwise hide the free function.
    receipts::ImprimirReciboICEMovil(resultadoPin(r, pinClaro, d), ctx);
}

void RecibosTeleMas::ImprimirReciboRecarga(const QString& operacion, const xml::ReplyDocument& r,
                                           const telemas::DatosVenta& d, telemas::VentanaRecarga& ventana) {
    SaleContext ctx = contextoVenta(p_);
    // Lives until this method returns, which covers the whole recording, as the receipt operations
    // below get it by reference.
    AccionesVentana acciones(ventana);
    const ResultadoVenta sale = resultadoRecarga(operacion, r, d);
    // The last branch takes "ta_ice_rec" and also any name not tested before it, so a new
    // operation without a branch of its own would print as Kolbi. The names tested must match
    // those in resultadoRecarga.
    if (operacion == QLatin1String("ta_fmovil_rec"))
        ImprimirReciboRecargaFullMovil(sale, ctx, acciones);
    else if (operacion == QLatin1String("ta_tuyo_rec"))
        ImprimirReciboRecargaTuyo(sale, ctx, acciones);
    else
        ImprimirReciboRecargaKolbi(sale, ctx, acciones);
}

} // namespace vexa::receipts
