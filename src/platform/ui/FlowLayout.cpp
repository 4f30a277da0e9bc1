/*
 * Wraps a layout's items into as many rows as the width needs. One routine, arrange(), serves both
 * Qt's height question and the real placement, so the height reported for a width and the rows
 * laid out at it come from the same arithmetic. Items that report themselves empty, such as hidden
 * widgets, take no room there.
 */
#include "platform/ui/FlowLayout.h"

#include <QWidget>

namespace vexa {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
    // takeAt() gives null once the list is empty, which ends the loop; the layout owns its items.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// The widest and the tallest minimum decide, not a sum, since each item can have a row to itself.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row when there is room for it.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes only between items: hints of 50 and 30 with spacing 4 give 50, then 84.
        width += (width > 0 ? spacing() : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x(), y = area.y(), rowHeight = 0;
    int rows = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        if (rows == 0)
            rows = 1;
        // QRect::right() is x + width - 1, hence the + 1: in an area 100 wide from 0, a 40 wide
        // item at x 60 ends at 100 and stays, at 61 it wraps. An item wider than the area stays
        // put when it is first in its row, so no empty row is left above it.
        if (x > area.x() && x + hint.width() > area.right() + 1) { // the next row
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
            ++rows;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        rowHeight = qMax(rowHeight, hint.height());
    }
    // Written by measuring passes too, which is why the const method needs it mutable.
    rows_ = rows;
    // y already includes the top margin, so only the bottom one is added: margins of 9 and one row
    // of 24 give 42.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace vexa
