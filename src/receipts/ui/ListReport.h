#pragma once

#include "receipts/ui/VoucherLayout.h"
#include "receipts/ui/VoucherRenderer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;
class QPagedPaintDevice;

namespace vexa::receipts {

// A list report of several pages: a page header on every page, then the rows, optionally in groups of rows
// that share a value, each group with a header and a footer, and a footer at the end of the report. Bands
// are lines of cells placed at fixed horizontal positions; a band that does not fit the page's rest starts
// a new page (under a new page header, over the page footer). Measures are in inches.

struct ListCell {
    enum class Kind {
        Text,      // the literal `text`
        Field,     // `key` of the row (in headers: of the group's first row; in footers: of its last)
        GroupSum,  // the sum of `key` over the group's rows
        ReportSum, // the sum of `key` over every row
        Header,    // `key` of the report's own values (dates, titles)
    };
    Kind kind = Kind::Text;
    QString text = {};
    QString key = {};
    QString picture = {}; // receipts/Pictures.h; empty: the value as text
    qreal x = 0;     // left edge, from the left margin
    qreal width = 0; // > 0 and right: the text ends at x + width
    bool right = false;
    VoucherStyle style; // unset parts from the report's font
};

struct ListBand {
    QVector<ListCell> cells;
    qreal height = 0; // inches; 0: the tallest font's line
};

struct ListReport {
    QString name;
    QSizeF paper; // inches; empty: Letter
    QMarginsF margins{0.5, 0.5, 0.5, 0.5};
    VoucherStyle font{QStringLiteral("Arial"), 9, 0};
    QVector<ListBand> pageHeader;
    QString groupKey; // empty: no groups
    QVector<ListBand> groupHeader;
    QVector<ListBand> detail;
    QVector<ListBand> groupFooter;
    QVector<ListBand> reportFooter;
    QVector<ListBand> pageFooter; // at the foot of every page (its Header cells: the report's own values)

    QPageLayout pageLayout() const;
};

struct ListReportDocument {
    ListReport layout;
    VoucherValues values;       // the report's own values (Header cells)
    QVector<VoucherValues> rows; // in the order they are listed; groups are runs of equal groupKey
};

// Builders for list reports written as data: a literal text at x, and a value (kind, key, picture) at x,
// ending at x + width when right.
namespace listado {
ListCell texto(const QString& t, qreal x, VoucherStyle s = {});
ListCell celda(ListCell::Kind kind, const QString& key, const QString& picture, qreal x, qreal width = 0,
               bool right = false, VoucherStyle s = {});
} // namespace listado

// Draws every page; the painter is on `device` and its first page. Returns the number of pages. The trace
// gets each text drawn, its page in `key` as "page:N" when it is a literal and the field's key otherwise.
int renderListReport(QPainter& painter, QPagedPaintDevice& device, const ListReportDocument& document,
                     VoucherTrace* trace = nullptr);

} // namespace vexa::receipts
