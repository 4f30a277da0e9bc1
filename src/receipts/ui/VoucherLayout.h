#pragma once

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVector>

namespace vexa::receipts {

// A voucher is one page with one detail band, described as data: the page, the band, its font and its
// columns of rows. Rows are laid out top to bottom; the items of a row left to right, except those marked
// to sit at the right. Measures are in the layout's own unit.

enum class VoucherUnit { MilliInch, Millimetre };

// A font; what is left unset comes from the band's font.
struct VoucherStyle {
    QString family; // empty: the band's family
    qreal size = 0; // points; 0: the band's size
    int bold = -1;  // -1: as the band, 0 regular, 1 bold
};

// How a field's value is shown.
enum class VoucherFormat {
    Text,         // the text without trailing blanks
    Text20,       // the first 20 characters, without trailing blanks
    First12,      // the first 12 characters, without trailing blanks
    Number,       // a whole number without separators
    Digits2,      // a whole number right-aligned in 2 positions
    Digits3,      // a whole number right-aligned in 3 positions
    Amount10,     // cents shown as a whole amount with thousands separators, right-aligned in 10 positions
    Amount12,     // cents shown as a whole amount with thousands separators, right-aligned in 12 positions
    Amount10Dec2, // cents shown with two decimals and thousands separators, right-aligned in 10 positions
    Right14,      // a whole number without separators, right-aligned in 14 positions
    Grouped14,    // a whole number with thousands separators, right-aligned in 14 positions
    Date,         // a day number as dd/mm/yyyy
    TimeHM,       // a time number as hh:mm AM/PM
    TimeHMS,      // a time number as hh:mm:ss AM/PM
    TimeShort,    // a time number in the terminal's short time form (as TimeHM)
    Picture,      // the item's picture (receipts/Pictures.h: "n-14.2", "n_13", "d6" ...)
};

struct VoucherItem {
    enum class Kind { Text, Field, Picture, Rule };
    Kind kind = Kind::Text;
    QString text; // Text: the literal; Field: the value's key; Picture: the image's file name
    VoucherFormat format = VoucherFormat::Text;
    VoucherStyle style;
    bool right = false; // packed at the right end of the row
    qreal height = 0;   // Picture: its height in layout units
    QString picture;    // Field with VoucherFormat::Picture: the display picture
};

struct VoucherRow {
    QVector<VoucherItem> items;
    bool centred = false; // the left-packed items centred in the column
    qreal cellWidth = 0;  // > 0: a grid row, each item centred in a framed cell of this width
};

struct VoucherColumn {
    qreal x = 0; // from the band's left edge
    qreal width = 0;
    QVector<VoucherRow> rows;
    qreal y = 0;        // from the band's top edge
    qreal rowPitch = 0; // > 0: every row starts this far below the one before (blocks at fixed heights)
};

// An item at a fixed place of the band (layout units from the band's top-left corner), drawn after the
// columns: a text or field on one line, cut at its box's right edge; a rule along its box's top; or, as a
// block, a text broken into lines within its box (what does not fit is not drawn).
struct VoucherPlaced {
    QRectF box;
    VoucherItem item;
    bool block = false;
};

struct VoucherLayout {
    QString name; // the member's name
    VoucherUnit unit = VoucherUnit::MilliInch;
    QSizeF paper; // in inches; empty: Letter
    QSizeF band;  // width x height
    VoucherStyle bandFont{QStringLiteral("Times New Roman"), 11, 0};
    QVector<VoucherColumn> columns;
    QVector<VoucherRow> foot; // rows across the foot of the band
    QVector<VoucherPlaced> placed; // items at fixed places
    bool opensDrawer = false;

    qreal unitsPerInch() const { return unit == VoucherUnit::MilliInch ? 1000.0 : 25.4; }
    QSizeF paperInches() const;
    QSizeF bandInches() const { return band / unitsPerInch(); }
};

// The values printed in a voucher, by key ("VENT:NumeroTransaccion", "LOC:PinSecreto", ...). A key that is
// missing prints blank. Texts are QString, whole numbers and money (cents) qint64, days and times their
// table numbers.
using VoucherValues = QHash<QString, QVariant>;

// A field's value as printed.
QString formatVoucherValue(const QVariant& value, VoucherFormat format);
// A field item's value as printed (its picture when it has one).
QString formatVoucherItem(const QVariant& value, const VoucherItem& item);

// Builders for layouts written as data.
namespace voucher {
VoucherStyle bold(qreal size = 0);
VoucherStyle regular(qreal size);
VoucherStyle arialBold(qreal size);
VoucherItem text(const QString& literal, VoucherStyle style = {});
VoucherItem field(const QString& key, VoucherStyle style = {}, VoucherFormat format = VoucherFormat::Text);
VoucherItem field(const QString& key, VoucherFormat format, VoucherStyle style = {});
VoucherItem atRight(VoucherItem item);
VoucherItem pictured(const QString& key, const QString& picture, VoucherStyle style = {});
// A column at a fixed place whose rows follow one another at a fixed pitch.
VoucherColumn block(qreal x, qreal y, qreal width, qreal rowPitch, const QVector<VoucherRow>& rows);
VoucherItem ruleItem();
VoucherRow row(std::initializer_list<VoucherItem> items);
VoucherRow row(const QVector<VoucherItem>& items);
VoucherRow centred(std::initializer_list<VoucherItem> items);
VoucherRow rule();
VoucherRow picture(const QString& file, qreal height);
} // namespace voucher

} // namespace vexa::receipts
