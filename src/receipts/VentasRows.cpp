/*
 * Turns a sale result into a Ventas row, without storing it. Both families start from the same
 * shared columns, then set their own serial and expiry; a Viajera PIN also replaces the value, and
 * a top-up adds the favourite's name. A correlativo that is not digits leaves number 0 in the row,
 * so a caller must check transactionNumber before adding it.
 */
#include "receipts/VentasRows.h"

#include "platform/Scrambler.h"
#include "platform/storage/Clock.h"
#include "receipts/ReceiptFormat.h"
#include "sales/pines/MontosVenta.h"

#include <QDate>

namespace vexa::receipts {

namespace {
storage::Ventas common(const ResultadoVenta& sale, const QString& sellerLogin, const Scrambler& scrambler) {
    storage::Ventas v;
    qint64 number = 0;
    transactionNumber(sale, &number);
    v.NumeroTransaccion = number;
    // Scrambled first and cut afterwards, so the 20 characters kept are of the scrambled text.
    v.PinSecreto = scrambler.apply(sale.pin).left(20);
    v.ValorTarjeta = sale.valor;
    v.DiasDuracion = sale.dias_exp;
    v.FechaTransaccion = sale.fecha;
    v.HoraTransaccion = sale.hora;
    v.CodigoVendedor = sellerLogin.left(12);
    v.CodigoCompania = clip(sale.CiaPedida).left(10);
    return v;
}

} // namespace

qint64 pinExpiryDay() {
    return storage::clock::dayNumber(QDate(2007, 1, 1));
}
qint64 topUpExpiryDay() {
    return storage::clock::dayNumber(QDate(2099, 1, 1));
}

bool transactionNumber(const ResultadoVenta& sale, qint64* number) {
    const bool ok = isDigits(sale.correlativo);
    *number = ok ? numberFromText(sale.correlativo) : 0;
    return ok;
}

storage::Ventas pinSaleRow(const ResultadoVenta& sale, const QString& sellerLogin,
                           const Scrambler& scrambler) {
    storage::Ventas v = common(sale, sellerLogin, scrambler);
    v.NumeroSerieTarjeta = sale.num_serie.left(20);
    v.FechaVencimiento = pinExpiryDay();
    if (clip(sale.CiaPedida) == QLatin1String("VIA")) {
        // The window checked the reply: its colones at the rate fit the column (see pines::MontosVenta).
        v.ValorTarjeta = pines::colonesAlCambio(sale.valor, sale.tasa).value_or(0);
        v.Tasa = sale.tasa;
        // valor is in hundredths here: 2500 (25 dollars) is stored as it is, while 5000 (50
        // dollars) or more leaves 0.
        v.ValorDolar = sale.valor < 5000 ? sale.valor : 0;
    }
    return v;
}

storage::Ventas topUpRow(const ResultadoVenta& sale, const QString& sellerLogin, const Scrambler& scrambler) {
    storage::Ventas v = common(sale, sellerLogin, scrambler);
    // As a number the id loses its leading zeros: telephone 88887777 with id 00123 gives
    // 88887777-123.
    const QString id = clip(sale.CiaPedida) == QLatin1String("FMOVIL")
                           ? clip(sale.ice_transid)
                           : QString::number(numberFromText(sale.ice_transid));
    v.NumeroSerieTarjeta = (clip(sale.telefono) + QLatin1Char('-') + id).left(20);
    v.FechaVencimiento = topUpExpiryDay();
    v.RacZip = sale.NombreFavorito.left(20);
    return v;
}

} // namespace vexa::receipts
