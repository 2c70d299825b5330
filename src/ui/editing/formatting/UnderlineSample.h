// The samples of underline styles in the font dialogs: the bars, dots, dashes and waves of a style
// drawn across a rectangle by the same geometry the document painter uses, so a sample looks like
// the underline it stands for. Codes 0 and 2 show their names instead.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace vel {

void DrawUnderlineSample(QPainter& painter, const QRect& rect, int code, bool centred, const QColor& color);

} // namespace vel
