#include "platform/TextForms.h"

#include <QLocale>

namespace vexa::textforms {

QString groupedNumber(qint64 value) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so the lowest 64-bit number has no overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

qint64 wholeUnits(qint64 hundredths) {
    const qint64 whole = hundredths / 100; // toward zero
    const qint64 rest = hundredths % 100;  // the sign of the amount
    return rest >= 50 ? whole + 1 : rest <= -50 ? whole - 1 : whole;
}

QString dateDMY(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString shortTime(const QTime& time) {
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("hh:mm AP")) : QString();
}

} // namespace vexa::textforms
