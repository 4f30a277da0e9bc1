/*
 * Draws a voucher in two passes: rows are first measured in device units, then drawn, shrunk where
 * they would not fit the band. The foot is measured before the columns because they get only the
 * height it leaves; freely placed items come last, over both. Each item drawn also leaves an entry
 * in a trace, with its rectangle relative to the painter's transform at the start. The PDF writer
 * at the end feeds the same drawing code with a 600 dpi page, so the layout logic does not depend
 * on the output device.
 */
#include "receipts/ui/VoucherRenderer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace vexa::receipts {

namespace {

// These sizes are in inches and are multiplied by the device's dpi where used; at 600 dpi the gap
// is 42 units and the shortest inline rule 150.
constexpr qreal RuleHeightInches = 0.07;
constexpr qreal GapInches = 0.07;     // between the items of a row
constexpr qreal RuleMinInches = 0.25; // an inline rule is never shorter
constexpr qreal CellPadInches = 0.02; // above and below a grid cell's text

// An item's own style wins over the band's, property by property: an empty family, a size of 0 or
// less and a negative bold mean "inherit". If the band's bold is negative too, the text is not
// bold.
QFont fontOf(const VoucherStyle& band, const VoucherStyle& own) {
    QFont f(own.family.isEmpty() ? band.family : own.family);
    f.setPointSizeF(own.size > 0 ? own.size : band.size);
    const int b = own.bold >= 0 ? own.bold : std::max(band.bold, 0);
    f.setBold(b == 1);
    // No ligatures ("fi" as one glyph): the printed text stays letter by letter, also for whoever reads it
    // back from the PDF.
    f.setStyleHint(f.family().contains(QLatin1String("Arial"), Qt::CaseInsensitive) ? QFont::SansSerif
                                                                                    : QFont::Serif,
                   QFont::PreferNoShaping);
    return f;
}

// One measured item of a row. The pointer refers into the layout, which must outlive the piece.
// Width, ascent and descent are in device units before any shrinking; in a grid they describe the
// cell with its padding, not the bare text.
struct Piece {
    const VoucherItem* item = nullptr;
    QFont font;
    QString text;
    QImage image;
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
};

struct MeasuredRow {
    const VoucherRow* row = nullptr;
    QVector<Piece> pieces;
    qreal height = 0;
    qreal ascent = 0; // common baseline from the row's top
    qreal width = 0;  // natural width including gaps
};

// Holds references to the painter, layout and values, so it must not outlive them. The trace grows
// as items are drawn, so one object serves one run().
class Renderer {
  public:
    Renderer(QPainter& p, const VoucherLayout& layout, const VoucherValues& values)
        : p_(p), layout_(layout), values_(values) {
        dpiX_ = p.device()->logicalDpiX();
        dpiY_ = p.device()->logicalDpiY();
        // The starting transform is kept so that mapped() can later take it out of the recorded
        // rectangles.
        base_ = p.transform();
    }

    VoucherTrace run() {
        // Device units per layout unit, for each axis: with 1000 layout units to the inch on a 600
        // dpi device the factor is 0.6, so a position of 500 becomes 300.
        const qreal k = dpiX_ / layout_.unitsPerInch();
        const qreal kY = dpiY_ / layout_.unitsPerInch();
        trace_.band = QRectF(0, 0, layout_.band.width() * k, layout_.band.height() * kY);

        QVector<MeasuredRow> foot;
        qreal footHeight = 0;
        for (const VoucherRow& r : layout_.foot) {
            foot.append(measure(r, trace_.band.width()));
            footHeight += foot.last().height;
        }
        // A foot taller than the whole band is shrunk to the band's height; otherwise it keeps its
        // size.
        const qreal footScale = footHeight > trace_.band.height() ? trace_.band.height() / footHeight : 1.0;
        const qreal available = trace_.band.height() - footHeight * footScale;

        for (const VoucherColumn& c : layout_.columns) {
            const qreal x = c.x * k;
            // A column that would run past the band's right edge is cut to end there, and its rows
            // are measured against that reduced width.
            const qreal width = std::min(c.width * k, trace_.band.width() - x);
            QVector<MeasuredRow> rows;
            qreal total = 0;
            for (const VoucherRow& r : c.rows) {
                rows.append(measure(r, width));
                total += rows.last().height;
            }
            // Columns shrink independently and are never enlarged: rows totalling 1200 units with
            // 900 available give 0.75, while a shorter column beside it stays at 1. The trace gets
            // one scale per column, in layout order.
            const qreal scale = total > available && total > 0 ? available / total : 1.0;
            trace_.columnScale.append(scale);
            drawColumn(rows, QPointF(x, 0), width, scale);
        }
        if (!foot.isEmpty())
            drawColumn(foot, QPointF(0, trace_.band.height() - footHeight * footScale), trace_.band.width(),
                       footScale);
        // Placed items use absolute band coordinates, so the column and foot scales do not move or
        // shrink them.
        for (const VoucherPlaced& placed : layout_.placed)
            drawPlaced(placed, k, kY);
        return trace_;
    }

  private:
    // Turns a row into pieces that share a baseline: the row's height is the largest ascent plus
    // the largest descent, which lets different fonts and pictures stand on one line. A row
    // without items has height 0.
    MeasuredRow measure(const VoucherRow& r, qreal columnWidth) {
        MeasuredRow m;
        m.row = &r;
        const qreal gap = GapInches * dpiX_;
        const bool grid = r.cellWidth > 0;
        const qreal cell = r.cellWidth * dpiX_ / layout_.unitsPerInch();
        bool onlyRules = !r.items.isEmpty();
        for (const VoucherItem& item : r.items) {
            Piece piece;
            piece.item = &item;
            switch (item.kind) {
            case VoucherItem::Kind::Text:
            case VoucherItem::Kind::Field: {
                piece.font = fontOf(layout_.bandFont, item.style);
                piece.text = item.kind == VoucherItem::Kind::Text
                                 ? item.text
                                 : formatVoucherValue(values_.value(item.text), item.format);
                // Metrics are taken for the painter's device; screen metrics would give widths in
                // another resolution than the one being drawn in.
                const QFontMetricsF fm(piece.font, p_.device());
                piece.width = grid ? cell : fm.horizontalAdvance(piece.text);
                piece.ascent = fm.ascent();
                piece.descent = fm.descent();
                if (grid) {
                    piece.ascent += CellPadInches * dpiY_;
                    piece.descent += CellPadInches * dpiY_;
                }
                onlyRules = false;
                break;
            }
            case VoucherItem::Kind::Picture: {
                piece.image = voucherPicture(item.text);
                qreal h = item.height * dpiY_ / layout_.unitsPerInch();
                // A picture that could not be loaded still reserves room, three times as wide as
                // high, so the rest of the row keeps a sensible position.
                const qreal aspect = piece.image.isNull() || piece.image.height() == 0
                                         ? 3.0
                                         : qreal(piece.image.width()) / piece.image.height();
                // The height is in vertical units and the width in horizontal ones, hence the dpi
                // ratio. At 600 dpi both ways, a 600 high picture of aspect 2 is 1200 wide; in a
                // 900 wide column it is reduced to 900 by 450, keeping its proportions.
                qreal w = h * aspect * dpiX_ / dpiY_;
                if (w > columnWidth) {
                    h *= columnWidth / w;
                    w = columnWidth;
                }
                piece.width = w;
                piece.ascent = h;
                onlyRules = false;
                break;
            }
            case VoucherItem::Kind::Rule:
                // This is the minimum width; drawRow() widens the rule once it knows how much room
                // the row has left.
                piece.width = RuleMinInches * dpiX_;
                piece.ascent = RuleHeightInches * dpiY_ / 2;
                piece.descent = RuleHeightInches * dpiY_ / 2;
                break;
            }
            m.ascent = std::max(m.ascent, piece.ascent);
            m.pieces.append(piece);
        }
        qreal descent = 0;
        for (const Piece& piece : m.pieces)
            descent = std::max(descent, piece.descent);
        m.height = m.ascent + descent;
        if (onlyRules)
            m.height = RuleHeightInches * dpiY_;
        // Grid cells touch each other, so gaps count only in ordinary rows, between pieces and not
        // before the first.
        for (int i = 0; i < m.pieces.size(); ++i)
            m.width += m.pieces[i].width + (i > 0 && !grid ? gap : 0);
        return m;
    }

    void drawColumn(const QVector<MeasuredRow>& rows, QPointF origin, qreal width, qreal scale) {
        p_.save();
        p_.translate(origin);
        p_.scale(scale, scale);
        // The painter is already scaled, so the width is divided by the scale to compensate: at
        // 0.5 a 1000 unit column gives rows 2000 local units, which again cover 1000 on the
        // device.
        const qreal w = width / scale;
        qreal y = 0;
        for (const MeasuredRow& r : rows) {
            drawRow(r, y, w);
            y += r.height;
        }
        p_.restore();
    }

    void drawRow(const MeasuredRow& r, qreal y, qreal width) {
        p_.save();
        p_.translate(0, y);
        // A row wider than its column is compressed horizontally only, so its height still matches
        // what measure() added to the column. A 1200 wide row in 900 units gets 0.75, and its
        // local width becomes 1200 again.
        const qreal squeeze = r.width > width ? width / r.width : 1.0;
        p_.scale(squeeze, 1.0);
        const qreal w = width / squeeze;
        const qreal gap = GapInches * dpiX_;
        const bool grid = r.row->cellWidth > 0;

        // Left-packed pieces from the left (or centred), right-packed pieces from the right.
        qreal leftWidth = 0, rightWidth = 0;
        int leftCount = 0, rightCount = 0;
        for (const Piece& piece : r.pieces) {
            if (piece.item->right) {
                rightWidth += piece.width;
                ++rightCount;
            } else {
                leftWidth += piece.width;
                ++leftCount;
            }
        }
        if (!grid) {
            leftWidth += gap * std::max(0, leftCount - 1);
            rightWidth += gap * std::max(0, rightCount - 1);
        }
        const bool onlyRule = r.pieces.size() == 1 && r.pieces[0].item->kind == VoucherItem::Kind::Rule;
        // Centring applies only when no piece is packed to the right; with one, the left group
        // starts at 0.
        qreal x = r.row->centred && rightCount == 0 ? std::max<qreal>(0, (w - leftWidth) / 2) : 0;
        // Right-packed pieces keep their order: the first starts here and the last ends at the
        // right edge.
        qreal xr = w - rightWidth;
        // An inline rule takes the room the texts leave.
        const int rules = std::count_if(r.pieces.begin(), r.pieces.end(), [](const Piece& q) {
            return q.item->kind == VoucherItem::Kind::Rule;
        });
        // Worked at 600 dpi in 1000 units: a 400 wide text, the gap of 42 and a rule of 150 make
        // 592 on the left, with 200 on the right. Less one gap between the groups, 166 remain, so
        // the rule grows to 316 and ends one gap before the right text.
        const qreal slack = std::max<qreal>(0, w - leftWidth - rightWidth - (rightCount ? gap : 0));
        for (const Piece& piece : r.pieces) {
            qreal pw = piece.width;
            // Several rules share the slack equally; the divisor is at least 1 here because this
            // piece is itself a rule.
            if (piece.item->kind == VoucherItem::Kind::Rule)
                pw = onlyRule ? w : pw + slack / rules;
            // A reference, so the advance below moves the cursor of the side this piece belongs
            // to.
            qreal& at = piece.item->right ? xr : x;
            drawPiece(piece, r, at, pw, grid);
            at += pw + (grid ? 0 : gap);
        }
        p_.restore();
    }

    // Draws one piece on the row's baseline at r.ascent and records it. It relies on the painter
    // still carrying the column's and row's transforms, since the trace rectangle is computed from
    // them.
    void drawPiece(const Piece& piece, const MeasuredRow& r, qreal x, qreal width, bool grid) {
        VoucherTraceItem t;
        t.kind = piece.item->kind;
        switch (piece.item->kind) {
        case VoucherItem::Kind::Text:
        case VoucherItem::Kind::Field: {
            p_.setFont(piece.font);
            p_.setPen(QPen(Qt::black, 0));
            const QFontMetricsF fm(piece.font, p_.device());
            // In a grid the piece's width is the cell's, so the text is measured again to centre
            // it.
            const qreal textWidth = fm.horizontalAdvance(piece.text);
            QRectF box(x, r.ascent - fm.ascent(), textWidth, fm.ascent() + fm.descent());
            if (grid) {
                box = QRectF(x, r.ascent - piece.ascent, width, piece.ascent + piece.descent);
                p_.drawRect(box);
            }
            p_.drawText(QPointF(grid ? x + (width - textWidth) / 2 : x, r.ascent), piece.text);
            // Only fields carry a key, the name of the value they show; fixed text is traced by
            // its text alone.
            if (piece.item->kind == VoucherItem::Kind::Field)
                t.key = piece.item->text;
            t.text = piece.text;
            record(t, box);
            break;
        }
        case VoucherItem::Kind::Picture: {
            const QRectF box(x, r.ascent - piece.ascent, width, piece.ascent);
            if (!piece.image.isNull()) {
                p_.drawImage(box, piece.image);
            } else {
                // A missing picture shows as a crossed box, and the trace marks it as not found.
                p_.setPen(QPen(Qt::black, 0));
                p_.drawRect(box);
                p_.drawLine(box.topLeft(), box.bottomRight());
                p_.drawLine(box.bottomLeft(), box.topRight());
            }
            t.key = piece.item->text;
            t.pictureFound = !piece.image.isNull();
            record(t, box);
            break;
        }
        case VoucherItem::Kind::Rule: {
            // A rule alone in its row runs through the row's middle; beside other pieces it lies
            // just above the baseline, by half its own ascent (10.5 units at 600 dpi).
            const qreal mid = r.pieces.size() == 1 ? r.height / 2 : r.ascent - piece.ascent / 2;
            const qreal thickness = dpiY_ / 96.0;
            p_.fillRect(QRectF(x, mid - thickness / 2, width, thickness), Qt::black);
            record(t, QRectF(x, mid - thickness / 2, width, thickness));
            break;
        }
        }
    }

    void drawPlaced(const VoucherPlaced& placed, qreal k, qreal kY) {
        const QRectF box(placed.box.x() * k, placed.box.y() * kY, placed.box.width() * k,
                         placed.box.height() * kY);
        const VoucherItem& item = placed.item;
        VoucherTraceItem t;
        t.kind = item.kind;
        // A placed rule lies along the top of its box and takes only the width from it, not the
        // height.
        if (item.kind == VoucherItem::Kind::Rule) {
            const qreal thickness = dpiY_ / 96.0;
            const QRectF line(box.x(), box.y(), box.width(), thickness);
            p_.fillRect(line, Qt::black);
            record(t, line);
            return;
        }
        // Pictures are not drawn as placed items and leave no trace entry.
        if (item.kind != VoucherItem::Kind::Text && item.kind != VoucherItem::Kind::Field)
            return;
        const QFont font = fontOf(layout_.bandFont, item.style);
        const QString text = item.kind == VoucherItem::Kind::Text
                                 ? item.text
                                 : formatVoucherValue(values_.value(item.text), item.format);
        p_.save();
        p_.setFont(font);
        p_.setPen(QPen(Qt::black, 0));
        // Text that does not fit is cut at the box instead of being shrunk, unlike the rows of a
        // column. The surrounding save and restore keep the clip from affecting later items.
        p_.setClipRect(box);
        QRectF drawn;
        if (placed.block) {
            // Qt reports the full extent of the wrapped text, which may reach below the box, so it
            // is cut to the visible part for the trace.
            p_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &drawn);
            drawn = drawn.intersected(box);
        } else {
            const QFontMetricsF fm(font, p_.device());
            // drawText() with a point expects the baseline, so the ascent is added to put the
            // text's top at the box's top.
            p_.drawText(QPointF(box.x(), box.y() + fm.ascent()), text);
            drawn = QRectF(box.x(), box.y(), std::min(fm.horizontalAdvance(text), box.width()),
                           std::min(fm.ascent() + fm.descent(), box.height()));
        }
        p_.restore();
        if (item.kind == VoucherItem::Kind::Field)
            t.key = item.text;
        t.text = text;
        // Text with no visible extent, such as an empty field, is still recorded, as a rectangle
        // of zero size at the box's corner.
        record(t, drawn.isEmpty() ? QRectF(box.topLeft(), QSizeF(0, 0)) : drawn);
    }

    // Goes from local to device coordinates, then back through the starting transform. This leaves
    // the column and row scaling in the result but removes whatever the caller had set.
    QRectF mapped(const QRectF& local) const { return (p_.transform() * base_.inverted()).mapRect(local); }

    void record(VoucherTraceItem t, const QRectF& local) {
        t.rect = mapped(local);
        trace_.items.append(t);
    }

    QPainter& p_;
    const VoucherLayout& layout_;
    const VoucherValues& values_;
    qreal dpiX_ = 72, dpiY_ = 72;
    QTransform base_;
    VoucherTrace trace_;
};

} // namespace

VoucherTrace renderVoucher(QPainter& painter, const VoucherLayout& layout, const VoucherValues& values) {
    // The pen, font and transforms changed while drawing are undone for the caller, who must pass
    // a painter that has already begun.
    painter.save();
    Renderer r(painter, layout, values);
    VoucherTrace t = r.run();
    painter.restore();
    return t;
}

QPageLayout voucherPageLayout(const VoucherLayout& layout) {
    const QSizeF paper = layout.paperInches();
    // Without a paper size of its own the voucher goes on Letter. ExactMatch keeps a custom size
    // as given instead of snapping it to a similar standard one.
    const QPageSize size = layout.paper.isEmpty()
                               ? QPageSize(QPageSize::Letter)
                               : QPageSize(paper, QPageSize::Inch, layout.name, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

QImage voucherPicture(const QString& file) {
    // Loads from the resources built into the program; an unknown name gives a null image, which
    // the renderer handles.
    return QImage(QStringLiteral(":/vouchers/") + file);
}

bool writeVoucherPdf(const QString& path, const VoucherLayout& layout, const VoucherValues& values,
                     VoucherTrace* trace, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    // The permissions given to open() apply only to a newly created file; this also restricts one
    // that already existed.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The writer lives in its own block so that it is gone before the file it writes to is
        // closed.
        QPdfWriter writer(&file);
        writer.setPageLayout(voucherPageLayout(layout));
        // Page layout and resolution are set before the painter begins, because the renderer reads
        // its dpi from this device.
        writer.setResolution(600);
        writer.setTitle(layout.name);
        writer.setCreator(QStringLiteral("vexa"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("No se pudo dibujar el comprobante en %1.").arg(path);
            return false;
        }
        const VoucherTrace t = renderVoucher(painter, layout, values);
        if (trace)
            *trace = t;
        painter.end();
    }
    file.close();
    // Closing flushes buffered data, so a write error such as a full disk may appear only now. The
    // trace has already been handed out by then, so the return value decides whether the file is
    // usable.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace vexa::receipts
