/*
 * Lays items out in rows from left to right, starting a new row when the next item no longer fits.
 * Arrange does the work for both callers: heightForWidth only measures with it, setGeometry also
 * places the items, so both break rows alike.
 */
#include "ui/widgets/FlowLayout.h"

#include <algorithm>

namespace vel {

TFlowLayout::TFlowLayout(QWidget* parent, int gap)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(gap);
}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items; takeAt removes each from the list before it is deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    items_.push_back(item);
}

int TFlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int TFlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

// The preferred size is a single row holding everything; minimumSize needs only the largest single
// item.
QSize TFlowLayout::sizeHint() const
{
    QSize size;
    for (const QLayoutItem* item : items_) {
        size.rwidth() += item->sizeHint().width() + (size.width() > 0 ? spacing() : 0);
        size.setHeight(std::max(size.height(), item->sizeHint().height()));
    }
    return size;
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), rect.width()));
        // The first item of a row never wraps, however wide. In width 100 with gap 5, items 40, 40
        // and 30 wide start at 0, 45 and 90; the third would end at 120, so it opens a second row.
        // With heights of 20 the result is 45.
        if (x > rect.x() && x + size.width() > rect.x() + rect.width()) {
            x = rect.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - rect.y();
}

} // namespace vel
