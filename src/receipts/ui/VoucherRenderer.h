#pragma once

#include "receipts/ui/VoucherLayout.h"

#include <QImage>
#include <QPageLayout>
#include <QRectF>

class QPainter;

namespace vexa::receipts {

// What was drawn, item by item, in the painter's coordinates at the time of the call (the band's top-left
// corner is the painter's origin).
struct VoucherTraceItem {
    VoucherItem::Kind kind = VoucherItem::Kind::Text;
    QString key;  // Field: its key; Picture: its file
    QString text; // the text drawn (Text and Field)
    QRectF rect;
    bool pictureFound = false;
};

struct VoucherTrace {
    QRectF band;
    QVector<VoucherTraceItem> items;
    QVector<qreal> columnScale; // 1 where a column fitted its band at its natural size
    int pages = 1;
};

// Draws the band of a layout with the painter's origin at the band's top-left corner. Rows that are wider
// than their column are narrowed, and a column taller than the band is drawn smaller, so that nothing falls
// outside the band.
VoucherTrace renderVoucher(QPainter& painter, const VoucherLayout& layout, const VoucherValues& values);

// The page of a layout: its paper, no margins, portrait.
QPageLayout voucherPageLayout(const VoucherLayout& layout);

// The placeholder image of a voucher (":/vouchers/<file>"); a null image when it is not available.
QImage voucherPicture(const QString& file);

// Writes the voucher as a one-page PDF file (mode 0600: the page may show a PIN).
bool writeVoucherPdf(const QString& path, const VoucherLayout& layout, const VoucherValues& values,
                     VoucherTrace* trace = nullptr, QString* error = nullptr);

} // namespace vexa::receipts
