/*
 * Adapts QScrollBar: a negative page becomes zero, and a position can be set with the bar's
 * signals blocked meanwhile.
 */
#include "ui/widgets/ScrollBar95.h"

#include <QSignalBlocker>
#include <algorithm>

namespace vel {

TScrollBar95::TScrollBar95(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void TScrollBar95::SetPageSize(int page)
{
    setPageStep(std::max(0, page));
}

void TScrollBar95::SetPositionQuiet(int position)
{
    const QSignalBlocker blocker(this);
    setValue(position);
}

} // namespace vel
