/*
 * Turns the reply to a Registro Unico payment, with the customer and event found beside it, into
 * two table rows, a print question and a text receipt. The functions that build these only read
 * their arguments. RegistrarPagoRU wraps them as callbacks and passes them to recordTopUp, which
 * decides when each one runs. Both rows take their serial from the same function, which is what
 * links them.
 */
#include "receipts/recibos/ReciboRegistroUnico.h"

#include "core/ProcessState.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"

namespace vexa::receipts {

// The cut falls on the transaction id: a receipt number of 10 characters and the dash leave 9 for
// the id. A receipt number of 20 or more leaves neither dash nor id.
QString serieRU(const ResultadoVenta& sale) {
    return (clip(sale.telefono) + QLatin1Char('-') + clip(sale.ice_transid)).left(20);
}

storage::Ventas ventasRU(const ResultadoVenta& sale, const DatosRU& datos, const QString& sellerLogin) {
    storage::Ventas v;
    qint64 number = 0;
    transactionNumber(sale, &number);
    v.NumeroTransaccion = number;
    v.PinSecreto = datos.evento.left(20); // the event, not a PIN: kept as it is (the table seals it at rest)
    v.NumeroSerieTarjeta = serieRU(sale);
    v.ValorTarjeta = sale.valor;
    v.DiasDuracion = 0;
    v.FechaTransaccion = sale.fecha;
    v.HoraTransaccion = sale.hora;
    v.FechaVencimiento = topUpExpiryDay();
    v.CodigoVendedor = sellerLogin.left(12);
    v.CodigoCompania = QStringLiteral("RU");
    v.Tasa = 0;
    // RacZip carries the customer's name, cut to 20 characters; the RUVentas row keeps up to 50 of
    // it.
    v.RacZip = datos.nombre.left(20);
    return v;
}

// The serial and the amount must stay equal to those of ventasRU, so both are taken from the same
// sale in the same way.
storage::RUVentas ruVentasRU(const ResultadoVenta& sale, const DatosRU& datos) {
    storage::RUVentas r;
    r.NUMEROSERIETARJETA = serieRU(sale);
    r.CEDULA = datos.id.left(20);
    r.NOMBRE = datos.nombre.left(50);
    r.EVENTO = datos.evento.left(50);
    r.MONTO = sale.valor;
    return r;
}

// The reply's fields without the blanks that pad them (the row and the receipt keep them as sent).
QString preguntaRU(const ResultadoVenta& sale) {
    return sale.errorcode.trimmed() + QStringLiteral(" - ") + sale.errordes.trimmed() + QStringLiteral(" TransID = ") +
           sale.ice_transid.trimmed() + QStringLiteral("|Al recibo ") + sale.telefono.trimmed() +
           QStringLiteral(" se pago exitosamente el monto de: ") + plainNumber(sale.valor, 2) +
           QStringLiteral(" Colones en Registro Unico|Codigo Estatus: ") + QString::number(sale.estadorecarga) +
           QStringLiteral(" - ") + sale.detallerecarga.trimmed() + QStringLiteral(".|Desea Imprimir un comprobante?");
}

// The name and event blocks appear only when they have text after clip, heading and value
// together, so an absent value leaves no empty heading.
ReceiptLayout reciboRU(const ResultadoVenta& sale, const DatosRU& datos, const SaleContext& ctx) {
    ReceiptLayout l;
    l.setSerialCapacity(2000); // this receipt's serial text has a smaller buffer than the sale receipts'
    l.opening();
    l.commands({Term::Tm950On, Term::Double, Term::Centre});
    l.line(QStringLiteral("REGISTRO UNICO"));
    l.line(QStringLiteral("VALOR: ") + plainNumber(sale.valor, 2) + QStringLiteral(" Colones"));
    l.commands({Term::Init, Term::Tm950On, Term::Centre});
    l.rule();
    l.line(retailerLine(ctx.config.NOMBREDETALLISTA));
    l.line(sellerLine(QStringLiteral("Vendedor: "), ctx.sellerName));
    l.line(dateLine(sale.fecha, sale.hora, sale.correlativo));
    l.command(Term::Left);
    l.rule();
    // The two texts differ only in the blanks that follow the label, one width for the driver and
    // one for the serial text.
    l.line(QStringLiteral("Recibo:                       "), QStringLiteral("Recibo:               "));
    l.line(clip(sale.telefono));
    if (!clip(datos.nombre).isEmpty()) {
        l.line(QStringLiteral("Nombre:                               "), QStringLiteral("Nombre:                    "));
        l.line(clip(datos.nombre));
    }
    if (!clip(datos.nombreEvento).isEmpty()) {
        l.line(QStringLiteral("Evento                     "), QStringLiteral("Evento                    "));
        l.line(clip(datos.nombreEvento));
    }
    l.line(QStringLiteral("Numero Transaccion:                    "));
    l.line(clip(sale.ice_transid));
    // The driver gets a blank line of 39 characters where the serial text gets a rule.
    l.line(QString(39, QLatin1Char(' ')), rule());
    l.rule();
    // Printed whole, so on the receipt the serial can be longer than the 20 characters stored in
    // the rows.
    l.line(QStringLiteral("Serie: ") + clip(sale.telefono) + QLatin1Char('-') + clip(sale.ice_transid));
    l.rule();
    l.line(clip(ctx.glo.TextoRecargaPor));
    l.line(clip(ctx.glo.TEXTWWW));
    l.rule();
    l.footer(ctx.glo.MSG1, ctx.glo.MSG2);
    l.closing();
    return l;
}

bool TableRUVentasStore::add(storage::RUVentas& row, storage::Error* error) {
    // The table is opened on each add, and a failed open skips the add. Either way the error is
    // read from the same table, and copied only when the caller asked for it.
    if (!table_.open() || !table_.add(row)) {
        if (error)
            *error = table_.error();
        return false;
    }
    return true;
}

bool RegistrarPagoRU(const ResultadoVenta& reply, const DatosRU& datos, SaleContext& ctx, RUVentasStore& ruVentas,
                     TopUpWindow& window) {
    TopUpProduct p;
    // datos is captured by value, so each callback keeps its own copy of the customer and event.
    p.text = [datos](const ResultadoVenta& s, const SaleContext& c) { return reciboRU(s, datos, c); };
    p.voucher = QStringLiteral("printRUWindows");
    p.questionTitle = QStringLiteral("ICE recarga Respuesta");
    TopUpRules r;
    r.row = [datos](const ResultadoVenta& s, const SaleContext& c) { return ventasRU(s, datos, c.sellerLogin); };
    r.question = preguntaRU;
    r.askAfterFailedAdd = true;
    // ruVentas is captured by reference and must live until recordTopUp returns. A false result,
    // with the error filled in, reports that the second row was not added.
    r.alsoRows = [datos, &ruVentas](const ResultadoVenta& s, const storage::Ventas&, storage::Error* error) {
        storage::RUVentas row = ruVentasRU(s, datos);
        return ruVentas.add(row, error);
    };
    // The reply is const, so RecargarDeNuevo is cleared on a copy, and the whole flow, callbacks
    // included, works from that copy.
    ResultadoVenta s = reply;
    s.RecargarDeNuevo = 0;
    return recordTopUp(s, ctx, window, p, r);
}

} // namespace vexa::receipts
