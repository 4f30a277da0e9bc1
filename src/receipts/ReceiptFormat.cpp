/*
 * Builds the small texts that receipt lines are made of and reads numbers back out of reply texts.
 * Amounts come in as integers scaled by a power of ten, and plainNumber() and fixedNumber() split
 * them by integer division, so no floating-point error enters. Day and time numbers are turned
 * into dates and times by the storage clock before they are written. The line builders pass names
 * and transaction texts through clip(), which leaves leading blanks in place.
 */
#include "receipts/ReceiptFormat.h"

#include "platform/TextForms.h"
#include "platform/xml/ReplyDocument.h"

#include "platform/storage/Clock.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace vexa::receipts {

QString clip(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString rule() {
    return QString(ReceiptWidth, QLatin1Char('='));
}

QString plainNumber(qint64 scaled, int places) {
    const bool negative = scaled < 0;
    // Negating as unsigned also gives the right magnitude for the lowest qint64, where a signed
    // negation would overflow.
    quint64 v = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    quint64 unit = 1;
    for (int i = 0; i < places; ++i)
        unit *= 10;
    QString out = QString::number(v / unit);
    if (places > 0) {
        // The remainder is padded before its trailing zeros go: 1205 with 2 places leaves 5, which
        // becomes "05" and prints "12.05" rather than "12.5".
        QString frac = QString::number(v % unit).rightJustified(places, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        if (!frac.isEmpty())
            out += QLatin1Char('.') + frac;
    }
    return negative && out != QLatin1String("0") ? QLatin1Char('-') + out : out;
}

QString fixedNumber(qint64 scaled, int places) {
    const bool negative = scaled < 0;
    const quint64 v = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    quint64 unit = 1;
    for (int i = 0; i < places; ++i)
        unit *= 10;
    QString out = QString::number(v / unit);
    if (places > 0)
        out += QLatin1Char('.') + QString::number(v % unit).rightJustified(places, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + out : out;
}

QString groupedWhole(qint64 cents, int width) {
    return textforms::groupedNumber(textforms::wholeUnits(cents)).rightJustified(width, QLatin1Char(' '));
}

QString dateText(qint64 day) {
    return textforms::dateDMY(storage::clock::dateOf(day));
}

QString shortTime(qint64 time) {
    return textforms::shortTime(storage::clock::timeOf(time));
}

QString dateLine(qint64 day, qint64 time, const QString& transaction) {
    return dateText(day) + QStringLiteral("  ") + shortTime(time) + QStringLiteral(" #") + clip(transaction);
}

QString sellerLine(const QString& label, const QString& name) {
    return label + clip(name);
}

QString retailerLine(const QString& nombreDetallista) {
    return clip(nombreDetallista);
}

QString picture(qint64 number, const QString& pattern) {
    QString digits = QString::number(number < 0 ? -number : number);
    const qsizetype positions = pattern.count(QLatin1Char('#'));
    // After this cut and the zero fill there are exactly as many digits as '#' marks, so the index
    // in the loop below cannot run past the end.
    if (digits.size() > positions)
        digits = digits.right(positions);
    digits = digits.rightJustified(positions, QLatin1Char('0'));
    QString out;
    qsizetype next = 0;
    for (QChar c : pattern)
        out += c == QLatin1Char('#') ? digits.at(next++) : c;
    return out;
}

bool isDigits(const QString& text) {
    const QString t = text.trimmed();
    // Any 18 digits fit a qint64, so numberFromText() can read a text accepted here without
    // overflowing, which would give 0.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

qint64 numberFromText(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : 0;
}

qint64 decimalFromText(const QString& text, int places) {
    return xml::toScaled(text, places);
}

QString present(const QString& text) {
    // Blanks around the marker are ignored when comparing, but any other text is returned with its
    // blanks untouched.
    return text.trimmed() == QLatin1String(MissingElement) ? QString() : text;
}

} // namespace vexa::receipts
