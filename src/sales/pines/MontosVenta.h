#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QString>

#include <optional>

// The numbers of a PIN or card sale reply as the sale's row keeps them. Each is read with the reply's checked
// conversion against the column it goes to, and every reader of them (the windows' check of the reply, the
// receipts, the row) reads them here: a number the column cannot hold is std::nullopt, never a wrapped or
// zeroed amount, and the reply is then malformed (FamiliaPines keeps the sale's record and names the element
// to the clerk).
namespace vexa::pines {

// VENT:ValorTarjeta and VENT:ValorDolar are DECIMAL(7,2): at most 99,999.99.
inline constexpr qint64 LimiteValorTarjeta = xml::decimalLimit(7);
// VENT:Tasa is DECIMAL(11,4).
inline constexpr int DecimalesTasaVenta = 4;
inline constexpr qint64 LimiteTasaVenta = xml::decimalLimit(11);
// A dollar rate of the stock replies has the digits of the configuration's dollar rate (DECIMAL(11,5)),
// at the reply's own number of decimals.
inline constexpr qint64 LimiteTasaExistencia = xml::decimalLimit(11);

// Whole units (colones or dollars) in cents, within VENT:ValorTarjeta.
std::optional<qint64> centimosDeEntero(qint64 entero);
// `valor` in whole units (its decimals dropped), in cents.
std::optional<qint64> valorEntero(const xml::ReplyDocument& r);
// `valor` with two decimals, in cents (the internet PINs).
std::optional<qint64> valorConDecimales(const xml::ReplyDocument& r);
// The amount of a confirmed top-up: `valor` with two decimals, in cents, above 0 and within
// VENT:ValorTarjeta. A reply that lacks it, or carries no number, 0, a negative amount or one its row cannot hold
// says no amount at all: it is malformed, records nothing and ends no pending record.
std::optional<qint64> valorRecarga(const xml::ReplyDocument& r);
// `tasa` with four decimals.
std::optional<qint64> tasaVenta(const xml::ReplyDocument& r);
// A dollar amount in cents at a rate of four decimals: the whole colones (rounded half away from zero), in
// cents, within VENT:ValorTarjeta.
std::optional<qint64> colonesAlCambio(qint64 centimosDolar, qint64 tasa);
// A stock reply's rate: the attribute `tasa` of `elemento` with `decimales` decimals, within
// LimiteTasaExistencia.
std::optional<qint64> tasaExistencia(const xml::ReplyDocument& r, const QString& elemento, int decimales);

// The first element of a sale reply whose number its row cannot hold, "" when every one fits: `valor` read in
// whole units (valorEntero) or with decimals (valorConDecimales); with `dolaresAlCambio` also `tasa`, and the
// colones of `valor` at that rate.
enum class LecturaValor { Entero, ConDecimales };
QString campoFueraDeRango(const xml::ReplyDocument& r, LecturaValor lectura, bool dolaresAlCambio = false);

} // namespace vexa::pines
