/*
 * Paints a list report band by band: the page header, then each group's header, detail rows and
 * footer, then the report footer, with the page footer at the bottom of each page. A running
 * vertical position is compared with the height of the next band, and a band that does not fit
 * starts a new page. Sums are worked out while drawing, from the row range of the current group,
 * so that range is set before the group's bands are drawn. Groups are runs of neighbouring rows
 * with equal keys, so rows have to arrive sorted by the group key.
 */
#include "receipts/ui/ListReport.h"

#include "receipts/Pictures.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace vexa::receipts {

QPageLayout ListReport::pageLayout() const {
    // ExactMatch keeps a custom paper at its given size instead of snapping it to a similar
    // standard one.
    const QPageSize size = paper.isEmpty() ? QPageSize(QPageSize::Letter)
                                           : QPageSize(paper, QPageSize::Inch, name, QPageSize::ExactMatch);
    // The page margins are zero because Pager adds the report's own margins to its coordinates;
    // margins here would shift the print twice.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

namespace {

// An empty family, a size of 0 or less and a negative bold mean "inherit from base". With base
// bold 1, an own value of -1 prints bold and 0 prints regular; if both are negative the text is
// regular.
QFont fontFor(const VoucherStyle& base, const VoucherStyle& own) {
    QFont f(own.family.isEmpty() ? base.family : own.family);
    f.setPointSizeF(own.size > 0 ? own.size : base.size);
    f.setBold((own.bold >= 0 ? own.bold : std::max(base.bold, 0)) == 1);
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    return f;
}

qint64 whole(const QVariant& v) {
    // A row without the key gives an invalid QVariant, which reads as 0 and leaves a sum
    // unchanged.
    return v.toLongLong();
}

class Pager {
  public:
    Pager(QPainter& p, QPagedPaintDevice& d, const ListReportDocument& doc, VoucherTrace* trace)
        : p_(p), d_(d), doc_(doc), trace_(trace) {
        dpiX_ = d.logicalDpiX();
        dpiY_ = d.logicalDpiY();
        // Points divided by 72 are inches, and inches times the resolution are device units.
        // Letter is 792 points or 11 inches high, so a bottom margin of 0.5 at 600 dpi puts
        // bottom_ at 6300 before the footer is taken off.
        const QSizeF paper = doc.layout.pageLayout().fullRectPoints().size() / 72.0;
        top_ = doc.layout.margins.top() * dpiY_;
        bottom_ = (paper.height() - doc.layout.margins.bottom()) * dpiY_;
        left_ = doc.layout.margins.left() * dpiX_;
        // The footer's room is reserved once, so bottom_ is both the limit for the other bands and
        // the place where the footer starts. height() uses dpiY_, which therefore has to be set by
        // now.
        for (const ListBand& b : doc.layout.pageFooter)
            bottom_ -= height(b);
    }

    int run() {
        const ListReport& l = doc_.layout;
        // The device already stands on its first page, so no new page is requested.
        startPage(false);
        const QVector<VoucherValues>& rows = doc_.rows;
        int i = 0;
        while (i < rows.size()) {
            // `end` is exclusive: keys A, A, B give the ranges 0 to 2 and 2 to 3. Without a group
            // key the single range covers the whole list and no group bands print.
            int end = i + 1;
            if (!l.groupKey.isEmpty())
                while (end < rows.size() && rows[end].value(l.groupKey) == rows[i].value(l.groupKey))
                    ++end;
            else
                end = rows.size();
            groupFrom_ = i;
            groupTo_ = end;
            if (!l.groupKey.isEmpty())
                bands(l.groupHeader, rows[i]);
            for (int k = i; k < end; ++k)
                bands(l.detail, rows[k]);
            // The footer's fields come from the last row of the group, the header's from its
            // first.
            if (!l.groupKey.isEmpty())
                bands(l.groupFooter, rows[end - 1]);
            i = end;
        }
        // For the report footer a group sum covers the whole list. With no rows the loop above is
        // skipped, and the page header and this footer still print.
        groupFrom_ = 0;
        groupTo_ = rows.size();
        bands(l.reportFooter, rows.isEmpty() ? VoucherValues{} : rows.last());
        endPage();
        return page_;
    }

  private:
    void endPage() {
        const qreal y = y_;
        y_ = bottom_;
        for (const ListBand& b : doc_.layout.pageFooter)
            draw(b, {});
        y_ = y;
    }

    // The old page's footer is drawn before newPage, as painting goes to the current page, and
    // before page_ grows, so its trace entries carry the old number.
    void startPage(bool fresh) {
        if (fresh) {
            endPage();
            d_.newPage();
        }
        ++page_;
        y_ = top_;
        for (const ListBand& b : doc_.layout.pageHeader)
            draw(b, {});
    }

    void bands(const QVector<ListBand>& list, const VoucherValues& row) {
        for (const ListBand& b : list) {
            // The second test keeps a band taller than the free area from leaving a page with
            // nothing but its header: on a fresh page it is drawn even though it does not fit.
            if (y_ + height(b) > bottom_ && y_ > top_ + headerHeight())
                startPage(true);
            draw(b, row);
        }
    }

    qreal headerHeight() {
        qreal h = 0;
        for (const ListBand& b : doc_.layout.pageHeader)
            h += height(b);
        return h;
    }

    // A positive height is in inches; otherwise the tallest cell decides, and a band without cells
    // takes one line of the base font. Metrics are taken for the device, since screen metrics
    // would not match its resolution.
    qreal height(const ListBand& b) {
        if (b.height > 0)
            return b.height * dpiY_;
        qreal h = 0;
        for (const ListCell& c : b.cells)
            h = std::max(h, QFontMetricsF(fontFor(doc_.layout.font, c.style), &d_).lineSpacing());
        if (h == 0)
            h = QFontMetricsF(fontFor(doc_.layout.font, {}), &d_).lineSpacing();
        return h;
    }

    QString textOf(const ListCell& c, const VoucherValues& row) {
        switch (c.kind) {
        case ListCell::Kind::Text:
            return c.text;
        case ListCell::Kind::Field:
            return formatPicture(row.value(c.key), c.picture);
        case ListCell::Kind::Header:
            return formatPicture(doc_.values.value(c.key), c.picture);
        case ListCell::Kind::GroupSum:
        case ListCell::Kind::ReportSum: {
            qint64 sum = 0;
            const int from = c.kind == ListCell::Kind::GroupSum ? groupFrom_ : 0;
            const int to = c.kind == ListCell::Kind::GroupSum ? groupTo_ : int(doc_.rows.size());
            for (int i = from; i < to; ++i)
                sum += whole(doc_.rows[i].value(c.key));
            return formatPicture(sum, c.picture);
        }
        }
        return {};
    }

    void draw(const ListBand& b, const VoucherValues& row) {
        const qreal h = height(b);
        // The cells share one baseline, set by the largest ascent, so text of different sizes
        // lines up; drawText takes the baseline as its y.
        qreal ascent = 0;
        for (const ListCell& c : b.cells)
            ascent = std::max(ascent, QFontMetricsF(fontFor(doc_.layout.font, c.style), &d_).ascent());
        for (const ListCell& c : b.cells) {
            const QFont f = fontFor(doc_.layout.font, c.style);
            const QFontMetricsF fm(f, &d_);
            const QString text = textOf(c, row);
            const qreal w = fm.horizontalAdvance(text);
            qreal x = left_ + c.x * dpiX_;
            // Right alignment ends the text at x plus width: at 100 dpi, a width of 1 and a text
            // 40 units wide start 60 units after x. A text wider than its column runs out to the
            // left.
            if (c.right && c.width > 0)
                x += c.width * dpiX_ - w;
            p_.setFont(f);
            p_.setPen(QPen(Qt::black, 0));
            p_.drawText(QPointF(x, y_ + ascent), text);
            if (trace_) {
                VoucherTraceItem t;
                t.kind = c.kind == ListCell::Kind::Text ? VoucherItem::Kind::Text : VoucherItem::Kind::Field;
                // A fixed text has no field key, so its trace entry records the page number
                // instead.
                t.key = c.kind == ListCell::Kind::Text ? QStringLiteral("page:%1").arg(page_) : c.key;
                t.text = text;
                t.rect = QRectF(x, y_ + ascent - fm.ascent(), w, fm.height());
                trace_->items.append(t);
            }
        }
        y_ += h;
    }

    QPainter& p_;
    QPagedPaintDevice& d_;
    const ListReportDocument& doc_;
    VoucherTrace* trace_;
    qreal dpiX_ = 72, dpiY_ = 72, top_ = 0, bottom_ = 0, left_ = 0, y_ = 0;
    int page_ = 0;
    int groupFrom_ = 0, groupTo_ = 0;
};

} // namespace

// The page size is read from the document's layout and is not applied to the device, so the caller
// has to set that layout on the device first. Saving and restoring keeps the font and pen set here
// from reaching the caller's later painting.
int renderListReport(QPainter& painter, QPagedPaintDevice& device, const ListReportDocument& document,
                     VoucherTrace* trace) {
    painter.save();
    Pager pager(painter, device, document, trace);
    const int pages = pager.run();
    painter.restore();
    return pages;
}

namespace listado {

ListCell texto(const QString& t, qreal x, VoucherStyle s) {
    return ListCell{.text = t, .x = x, .style = s};
}

// x and width are in inches, x counted from the left margin; `right` has no effect unless width is
// above 0.
ListCell celda(ListCell::Kind kind, const QString& key, const QString& picture, qreal x, qreal width,
               bool right, VoucherStyle s) {
    return ListCell{
        .kind = kind, .key = key, .picture = picture, .x = x, .width = width, .right = right, .style = s};
}

} // namespace listado

} // namespace vexa::receipts
