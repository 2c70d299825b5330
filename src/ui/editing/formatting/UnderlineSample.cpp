/*
 * Draws one underline style as a sample inside a rectangle, or writes a name for the two codes
 * that are shown as text. The sample is a made-up text segment passed to the document's underline
 * geometry. The pieces that come back are measured, moved to the middle of the rectangle and
 * painted as filled bars or, for waves, as a zigzag line.
 */
#include "ui/editing/formatting/UnderlineSample.h"

#include "document/paint/decorations/Underlines.h"

#include <QPainter>
#include <QPolygon>

namespace vel {

namespace {

// A zigzag of half-period steps between baseline - amplitude and baseline + amplitude.
void DrawWave(QPainter& painter, const TDecoPiece& wave, const QColor& color)
{
    // At least 2, so the half-period step below is never 0 and the loop ends.
    const int period = std::max(2, int(wave.Period));
    const int baseline = wave.Rect.top + wave.Amplitude + wave.Stroke / 2;
    QPolygon points;
    for (int x = wave.Rect.left, k = 0; x <= wave.Rect.right; x += period / 2, ++k)
        points << QPoint(x, k % 2 == 0 ? baseline + wave.Amplitude : baseline - wave.Amplitude);
    painter.setPen(QPen(color, std::max(1, int(wave.Stroke))));
    painter.drawPolyline(points);
}

} // namespace

void DrawUnderlineSample(QPainter& painter, const QRect& rect, int code, bool centred, const QColor& color)
{
    if (code == ulNone || code == ulWords) {
        painter.setPen(color);
        const QString name = code == ulNone ? QStringLiteral("(None)") : QStringLiteral("Words only");
        painter.drawText(rect, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, name);
        return;
    }
    TUnderlineSegment segment;
    for (int32_t& slot : segment.Format.Slot)
        slot = kUnset32;
    segment.Format[csUnderline] = code;
    segment.Left = rect.left() + 2;
    segment.Right = rect.right() - 2;
    // A rectangle 30 high gives an ascent of 20 and a descent of 6.
    segment.Ascent = int16_t(std::max(8, rect.height() * 2 / 3));
    segment.Descent = int16_t(std::max(2, rect.height() / 5));
    segment.Baseline = 0;
    TUnderlineContext context;
    context.PatternOrigin = segment.Left;
    const std::vector<TDecoPiece> pieces = UnderlinePieces(segment, context);
    if (pieces.empty())
        return;
    // The pieces lie below a baseline at 0: they are moved to the middle of the rectangle.
    int top = pieces.front().Rect.top, bottom = pieces.front().Rect.bottom;
    for (const TDecoPiece& piece : pieces) {
        top = std::min<int>(top, piece.Rect.top);
        // A wave is measured by its swing, 2 * Amplitude + Stroke from Rect.top, because DrawWave
        // ignores Rect.bottom.
        bottom = std::max<int>(
            bottom, piece.IsWave ? piece.Rect.top + 2 * piece.Amplitude + piece.Stroke : piece.Rect.bottom);
    }
    const int shift = rect.center().y() - (top + bottom) / 2;
    painter.save();
    painter.setClipRect(rect);
    // A copy, since the shift changes it. Piece rectangles exclude their right and bottom edges
    // while a QRect made from two points includes them, hence the - 1 below.
    for (TDecoPiece piece : pieces) {
        piece.Rect.top += shift;
        piece.Rect.bottom += shift;
        if (piece.IsWave)
            DrawWave(painter, piece, color);
        else
            painter.fillRect(QRect(QPoint(piece.Rect.left, piece.Rect.top),
                                 QPoint(piece.Rect.right - 1, piece.Rect.bottom - 1)),
                color);
    }
    painter.restore();
}

} // namespace vel
