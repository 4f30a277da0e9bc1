/*
 * Turns a value into the text shown for it, following a short picture string. formatPicture()
 * picks the form from the picture's first letter, in either case, and hands numbers to numero()
 * and digit patterns to patron(). Number, date and time pictures first pass the value through
 * whole(), so a value that does not convert to an integer is treated as 0. An empty picture or an
 * unknown letter gives the value's own text.
 */
#include "receipts/Pictures.h"

#include "platform/TextForms.h"
#include "platform/storage/Clock.h"

#include <QLocale>

namespace vexa::receipts {

namespace {

qint64 whole(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

QString numero(qint64 value, const QString& pic) {
    int i = 1;
    bool sign = false;
    QChar fill;
    if (i < pic.size() && pic.at(i) == QLatin1Char('-')) {
        sign = true;
        ++i;
    }
    // A 0 is a fill only when another digit follows: "n06" is zero fill with width 6, while in
    // "n0" the 0 is the width itself.
    if (i < pic.size() && (pic.at(i) == QLatin1Char('_') || pic.at(i) == QLatin1Char('*') ||
                           (pic.at(i) == QLatin1Char('0') && i + 1 < pic.size() && pic.at(i + 1).isDigit()))) {
        fill = pic.at(i);
        ++i;
    }
    int j = i;
    while (j < pic.size() && pic.at(j).isDigit())
        ++j;
    const int width = pic.mid(i, j - i).toInt();
    int places = 0;
    if (j < pic.size() && pic.at(j) == QLatin1Char('.'))
        places = pic.mid(j + 1).toInt();
    Q_UNUSED(sign);

    const bool negative = value < 0;
    // Adding 1 before negating keeps the lowest qint64 from overflowing.
    const quint64 mag = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    quint64 scale = 1;
    for (int k = 0; k < places; ++k)
        scale *= 10;
    const qint64 entero = qint64(mag / scale);
    QString text = fill.isNull() ? textforms::groupedNumber(entero) : QString::number(entero);
    if (places > 0)
        text += QLatin1Char('.') + QString::number(mag % scale).rightJustified(places, QLatin1Char('0'));
    // The minus takes one of the positions, and the point and decimals count too: -1234 with
    // "n08.2" gives "12.34", filled to 7 characters as "0012.34", then "-0012.34".
    if (fill == QLatin1Char('0') || fill == QLatin1Char('*'))
        text = text.rightJustified(width - (negative ? 1 : 0), fill);
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString patron(const QVariant& value, const QString& pic) {
    QString digits = value.toString().trimmed();
    if (digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    QString body = pic;
    if (body.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        body.chop(1);
    QString out = body;
    int d = digits.size() - 1;
    // Going from the right puts the last digits in the last marks: 5 in "P###P" gives "005", and
    // 1234 in "P##P" gives "34", the surplus digits being dropped.
    for (int k = out.size() - 1; k >= 0; --k) {
        if (out.at(k) != QLatin1Char('#'))
            continue;
        out[k] = d >= 0 ? digits.at(d--) : QLatin1Char('0');
    }
    return out;
}

} // namespace

QString formatPicture(const QVariant& value, const QString& picture) {
    if (picture.isEmpty())
        return value.toString();
    const QChar kind = picture.at(0).toLower();
    if (kind == QLatin1Char('n'))
        return numero(whole(value), picture);
    if (kind == QLatin1Char('d'))
        return textforms::dateDMY(storage::clock::dateOf(whole(value)));
    if (kind == QLatin1Char('t')) {
        const QTime t = storage::clock::timeOf(whole(value));
        return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
    }
    if (kind == QLatin1Char('s')) {
        QString t = value.toString().left(picture.mid(1).toInt());
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }
    if (kind == QLatin1Char('p'))
        return patron(value, picture);
    return value.toString();
}

} // namespace vexa::receipts
