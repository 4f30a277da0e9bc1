#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// The forms in which numbers and dates are shown to the clerk and printed.
namespace vexa::textforms {
// A whole number with "," between thousands ("1,234,567", "-2,500").
QString groupedNumber(qint64 value);
// A date as dd/mm/yyyy; empty for no date.
QString dateDMY(const QDate& date);
} // namespace vexa::textforms
