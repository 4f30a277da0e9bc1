#pragma once

#include <QString>
#include <QtGlobal>

// The common forms of the receipts' lines and values.
namespace vexa::receipts {

constexpr int ReceiptWidth = 40;

// Trailing blanks removed.
QString clip(const QString& text);
// 40 "=".
QString rule();

// A money or decimal value scaled by 10^places written as a plain number: no thousands separator, no trailing
// decimal zeros (250000, 2 -> "2500"; 150050, 2 -> "1500.5"; 795, 2 -> "7.95"; -50, 2 -> "-0.5").
QString plainNumber(qint64 scaled, int places);

// A day number as dd/mm/yyyy; blank for no date.
QString dateText(qint64 day);
// A time number in the terminal's short time form, hh:mm with AM/PM ("03:45 PM"); blank for no time.
QString shortTime(qint64 time);
// The date line: the date as dd/mm/yyyy, two blanks, the short time, " #" and the transaction text clipped.
QString dateLine(qint64 day, qint64 time, const QString& transaction);

// The seller line: a label ("Vendedor: " or "Sold by: ") and the clerk's full name clipped.
QString sellerLine(const QString& label, const QString& name);
// The retailer line: CON:NOMBREDETALLISTA clipped.
QString retailerLine(const QString& nombreDetallista);

// A number shown in a picture whose '#' are digit positions filled from the right, zero-filled; other
// characters are written as they stand ("(###) ####-####" with 50688887777 gives "(506) 8888-7777"). Digits
// beyond the picture's positions are dropped from the left.
QString picture(qint64 number, const QString& pattern);

// A reply text read as a whole number: blanks around it are ignored; any text that is not a whole number
// (empty, letters, a fraction) gives 0.
qint64 numberFromText(const QString& text);
// True when the text (blanks around it ignored) is a whole number of digits without a sign.
bool isDigits(const QString& text);
// A reply text read as a decimal scaled by 10^places, rounded half away from zero; not a number gives 0.
qint64 decimalFromText(const QString& text, int places);

// A money or decimal value scaled by 10^places written with all its decimals (150000, 2 -> "1500.00";
// 750, 2 -> "7.50").
QString fixedNumber(qint64 scaled, int places);
// A money value in cents as a whole number (rounded half away from zero) with "," between thousands,
// right-aligned in `width` positions; a wider number prints whole.
QString groupedWhole(qint64 cents, int width);

// The marker a reply reader gives for an element that is missing: never printed or stored as data.
inline constexpr const char* MissingElement = "GetPropertyFailed";
// The text, or blank when it is the missing-element marker.
QString present(const QString& text);

} // namespace vexa::receipts
