#pragma once

// The day and time numbers kept in the tables.
// A day number counts days so that day 4 is 1 January 1801 (day 0 is no date).
// A time number is hundredths of a second since midnight plus one (0 is no time; 8640000 is 23:59:59.99).

#include <QDate>
#include <QTime>
#include <QtGlobal>

namespace vexa::storage::clock {

// The last day a DATE keeps: 31 December 9999. Past it there is no date (and no four-digit year to show).
inline constexpr qint64 LastDay = 2994626;
// The last time a TIME keeps: 23:59:59.99.
inline constexpr qint64 LastTime = 24LL * 60 * 60 * 100;

qint64 dayNumber(const QDate& date);  // 0 for a null or invalid date, or one past LastDay
QDate dateOf(qint64 day);             // null QDate for day <= 0 or past LastDay
qint64 timeNumber(const QTime& time); // 0 for a null or invalid time
QTime timeOf(qint64 time);            // null QTime for 0, a negative number or one past LastTime
qint64 today();                       // the day number of the local date
qint64 now();                         // the time number of the local time

} // namespace vexa::storage::clock
