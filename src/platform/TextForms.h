#pragma once

#include <QDate>
#include <QTime>
#include <QString>
#include <QtGlobal>

// The forms in which numbers and dates are shown to the clerk and printed.
namespace vexa::textforms {
// A whole number with "," between thousands ("1,234,567", "-2,500").
QString groupedNumber(qint64 value);
// An amount in hundredths (cents) as whole units, half a hundredth or more rounded away from zero; every
// 64-bit amount, the largest and the lowest included, rounds without overflow.
qint64 wholeUnits(qint64 hundredths);
// A date as dd/mm/yyyy; empty for no date.
QString dateDMY(const QDate& date);
// The terminal's short time form: hours and minutes on the 12-hour clock with AM/PM ("03:45 PM", "12:05 AM"),
// the same on screen and on paper whatever the locale; empty for no time.
QString shortTime(const QTime& time);
} // namespace vexa::textforms
