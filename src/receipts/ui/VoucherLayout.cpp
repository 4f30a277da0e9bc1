/*
 * Turns stored values into the text a voucher prints and builds the small pieces that layouts are
 * written from. An item's value goes through formatVoucherItem, which hands pictured items to
 * formatPicture and the rest to formatVoucherValue, where the format picks the conversion and the
 * padding. The builders in namespace voucher just fill structs and share no state, so layouts can
 * call them in any order.
 */
#include "receipts/ui/VoucherLayout.h"

#include "platform/TextForms.h"
#include "receipts/Pictures.h"
#include "platform/storage/Clock.h"

#include <QLocale>

namespace vexa::receipts {

QSizeF VoucherLayout::paperInches() const {
    // QSizeF counts as empty when either side is zero or less, so a paper with one side set also
    // falls back to Letter.
    if (paper.isEmpty())
        return QSizeF(8.5, 11.0); // Letter
    return paper;
}

namespace {

// Trims the end only; leading blanks stay, as they may be part of the alignment.
QString clipRight(const QString& s) {
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

qint64 wholeNumber(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text that is not entirely a whole number counts as 0: " 125 " gives 125, "12.5" gives 0.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return v.toLongLong();
}

QString amountWithDecimals(qint64 cents) {
    // The sign is taken off first because / and % would both carry it, and a small amount would
    // lose it: -5 gives parts 0 and 05, then the minus in front.
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    QString s = textforms::groupedNumber(a / 100) + QLatin1Char('.') +
                QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

// The width is a minimum: longer text comes back whole, not cut.
QString rightIn(const QString& s, int width) {
    return s.rightJustified(width, QLatin1Char(' '));
}

} // namespace

QString formatVoucherValue(const QVariant& value, VoucherFormat format) {
    // An invalid variant, such as a missing key looked up in the values, prints blank; a valid
    // zero still prints as a number.
    if (!value.isValid())
        return {};
    switch (format) {
    case VoucherFormat::Text:
        return clipRight(value.toString());
    case VoucherFormat::Text20:
        // Cut first, trim second, so a blank left at the cut goes too.
        return clipRight(value.toString().left(20));
    case VoucherFormat::First12:
        return clipRight(value.toString().left(12));
    case VoucherFormat::Number:
        return QString::number(wholeNumber(value));
    case VoucherFormat::Digits2:
        return rightIn(QString::number(wholeNumber(value)), 2);
    case VoucherFormat::Digits3:
        return rightIn(QString::number(wholeNumber(value)), 3);
    case VoucherFormat::Amount10:
        return rightIn(textforms::groupedNumber(textforms::wholeUnits(wholeNumber(value))), 10);
    case VoucherFormat::Amount12:
        return rightIn(textforms::groupedNumber(textforms::wholeUnits(wholeNumber(value))), 12);
    case VoucherFormat::Amount10Dec2:
        return rightIn(amountWithDecimals(wholeNumber(value)), 10);
    case VoucherFormat::Right14:
        return rightIn(QString::number(wholeNumber(value)), 14);
    // Reached when the caller has no item to take a picture from; the value then prints as plain
    // text.
    case VoucherFormat::Picture: // drawn through the item's picture (formatVoucherItem)
        return value.toString();
    case VoucherFormat::Grouped14:
        return rightIn(textforms::groupedNumber(wholeNumber(value)), 14);
    case VoucherFormat::Date: {
        return textforms::dateDMY(storage::clock::dateOf(wholeNumber(value)));
    }
    case VoucherFormat::TimeHM:
    case VoucherFormat::TimeHMS:
    case VoucherFormat::TimeShort: {
        const QTime t = storage::clock::timeOf(wholeNumber(value));
        if (!t.isValid())
            return {};
        if (format != VoucherFormat::TimeHMS)
            return textforms::shortTime(t); // the terminal's one short time form
        // AM/PM in the fixed English form, whatever the locale
        return QLocale::c().toString(t, QStringLiteral("hh:mm:ss AP"));
    }
    }
    // Every enumerator returns inside the switch; a new format without a case would end here and
    // print blank.
    return {};
}

QString formatVoucherItem(const QVariant& value, const VoucherItem& item) {
    if (item.format == VoucherFormat::Picture)
        return formatPicture(value, item.picture);
    return formatVoucherValue(value, item.format);
}

namespace voucher {

VoucherStyle bold(qreal size) {
    return VoucherStyle{QString(), size, 1};
}
VoucherStyle regular(qreal size) {
    return VoucherStyle{QString(), size, 0};
}
VoucherStyle arialBold(qreal size) {
    return VoucherStyle{QStringLiteral("Arial"), size, 1};
}

VoucherItem text(const QString& literal, VoucherStyle style) {
    VoucherItem i;
    i.kind = VoucherItem::Kind::Text;
    i.text = literal;
    i.style = style;
    return i;
}

VoucherItem field(const QString& key, VoucherStyle style, VoucherFormat format) {
    VoucherItem i;
    i.kind = VoucherItem::Kind::Field;
    i.text = key;
    i.style = style;
    i.format = format;
    return i;
}

VoucherItem field(const QString& key, VoucherFormat format, VoucherStyle style) {
    return field(key, style, format);
}

// Works on its own copy, so the caller's item keeps its place.
VoucherItem atRight(VoucherItem item) {
    item.right = true;
    return item;
}

VoucherItem pictured(const QString& key, const QString& picture, VoucherStyle style) {
    // The Picture format is what makes formatVoucherItem read the picture; with another format it
    // would be ignored.
    VoucherItem i = field(key, VoucherFormat::Picture, style);
    i.picture = picture;
    return i;
}

VoucherColumn block(qreal x, qreal y, qreal width, qreal rowPitch, const QVector<VoucherRow>& rows) {
    VoucherColumn c;
    c.x = x;
    c.y = y;
    c.width = width;
    c.rowPitch = rowPitch;
    c.rows = rows;
    return c;
}

VoucherItem ruleItem() {
    VoucherItem i;
    i.kind = VoucherItem::Kind::Rule;
    return i;
}

VoucherRow row(std::initializer_list<VoucherItem> items) {
    return VoucherRow{QVector<VoucherItem>(items), false, 0};
}
VoucherRow row(const QVector<VoucherItem>& items) {
    return VoucherRow{items, false, 0};
}
VoucherRow centred(std::initializer_list<VoucherItem> items) {
    return VoucherRow{QVector<VoucherItem>(items), true, 0};
}
VoucherRow rule() {
    return row({ruleItem()});
}

VoucherRow picture(const QString& file, qreal height) {
    VoucherItem i;
    i.kind = VoucherItem::Kind::Picture;
    i.text = file;
    i.height = height;
    return VoucherRow{{i}, true, 0};
}

} // namespace voucher

} // namespace vexa::receipts
