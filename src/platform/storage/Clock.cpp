#include "platform/storage/Clock.h"

namespace vexa::storage::clock {

namespace {
// Day 0 of the count: 28 December 1800 (so 1 January 1801 is day 4).
const qint64 kEpochJulian = QDate(1800, 12, 28).toJulianDay();
} // namespace

qint64 dayNumber(const QDate& date) {
    if (!date.isValid())
        return 0;
    const qint64 n = date.toJulianDay() - kEpochJulian;
    return n > 0 && n <= LastDay ? n : 0;
}

QDate dateOf(qint64 day) {
    if (day <= 0 || day > LastDay)
        return {}; // and so the epoch is never added to a number it would overflow
    return QDate::fromJulianDay(kEpochJulian + day);
}

qint64 timeNumber(const QTime& time) {
    if (!time.isValid())
        return 0;
    return time.msecsSinceStartOfDay() / 10 + 1;
}

QTime timeOf(qint64 time) {
    if (time <= 0 || time > LastTime)
        return {};
    return QTime::fromMSecsSinceStartOfDay(int((time - 1) * 10));
}

qint64 today() {
    return dayNumber(QDate::currentDate());
}

qint64 now() {
    return timeNumber(QTime::currentTime());
}

} // namespace vexa::storage::clock
