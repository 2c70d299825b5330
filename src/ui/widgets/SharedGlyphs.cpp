/*
 * Supplies small interface pictures: cells cut from an image strip, glyphs drawn in code, an eye
 * icon and previews of picture layouts. MakeSharedGlyphImage picks the strip or the drawing code
 * by glyph number and scales the result to the interface. The strip and the sample picture load on
 * first use and stay loaded. Previews are cached by index: the accessors fill empty places before
 * they return a reference, and FreePictureLayoutPreviews must empty the cache before new colours
 * can show.
 */
#include "ui/widgets/SharedGlyphs.h"

#include "commands/controls/ControlColors.h"
#include "services/startup/SystemData.h"
#include "services/units/ScreenUnits.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>
#include <array>
#include <cmath>
#include <optional>

// The pictures live in a static library: their resource registers only when named.
static void InitPictureResources()
{
    // The macro declares a function of the global namespace and cannot be used inside another one,
    // so this helper stands before `vel`.
    Q_INIT_RESOURCE(Pictures);
}

namespace vel {

namespace {

constexpr int kGlyphHeight = 16;
// Glyphs 0 to 22 are 16 pixels wide, those from 23 on 21 pixels.
constexpr int kNarrowGlyphs = 23;

const QImage& Strip()
{
    // If the picture fails to load, the image is null and its empty rectangle contains no cell, so
    // MakeSharedGlyphImage returns a null image for strip glyphs.
    static const QImage strip = [] {
        InitPictureResources();
        return QImage(QStringLiteral(":/velmoria/SHAREDGLYPHS.png"));
    }();
    return strip;
}

} // namespace

// Gives a place in the strip without checking that the strip reaches that far;
// MakeSharedGlyphImage checks it. A negative number gives an empty rectangle.
QRect SharedGlyphRect(int glyph)
{
    if (glyph < 0)
        return {};
    if (glyph < kNarrowGlyphs)
        return QRect(16 * glyph, 0, 16, kGlyphHeight);
    // The offset joins the wide cells to the narrow ones: glyph 23 starts at 21 * 23 - 115 = 368,
    // which is 16 * 23, and glyph 24 at 389.
    return QRect(21 * glyph - 115, 0, 21, kGlyphHeight);
}

namespace {

// A drawn glyph of 16 by 16 pixels on a transparent ground (the hyper box keys its top-left pixel out).
QImage DrawGlyph(int glyph)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    const QColor red(0xC8, 0x20, 0x20);
    const QColor green(0x20, 0x90, 0x30);
    const QColor blue(0x20, 0x50, 0xC0);
    // The letter is 7 pixels wide: with `left` at 1 its feet stand at 1 and 8, which leaves the
    // right half for the mark drawn over it.
    auto letterA = [&](const QColor& color, int left) {
        p.setPen(QPen(color, 1.6));
        p.drawLine(QPointF(left, 13), QPointF(left + 3.5, 3));
        p.drawLine(QPointF(left + 3.5, 3), QPointF(left + 7, 13));
        p.drawLine(QPointF(left + 1.5, 9.5), QPointF(left + 5.5, 9.5));
    };
    switch (glyph) {
    case kGlyphSpellMark:
        // A tick under "abc": the language has a spelling dictionary.
        p.setPen(QPen(blue, 1.2));
        p.setFont(QFont(QStringLiteral("Sans"), 5));
        p.drawText(QRect(0, 0, 16, 8), Qt::AlignCenter, QStringLiteral("abc"));
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(3, 11), QPointF(6.5, 14));
        p.drawLine(QPointF(6.5, 14), QPointF(13, 8));
        break;
    case kGlyphRemoveFormat:
        // An "A" crossed out in red: back to the style's formatting.
        letterA(ink, 1);
        p.setPen(QPen(red, 2));
        p.drawLine(QPointF(8, 8), QPointF(15, 15));
        p.drawLine(QPointF(15, 8), QPointF(8, 15));
        break;
    case kGlyphFormat:
        // An "A" with a pencil: change the format.
        letterA(ink, 1);
        p.setPen(QPen(blue, 2.2));
        p.drawLine(QPointF(9, 14), QPointF(15, 6));
        p.setPen(QPen(red, 2.2));
        // This red stroke covers the last stretch of the blue one, so it has to come second.
        p.drawLine(QPointF(14, 7.3), QPointF(15, 6));
        break;
    case kGlyphDelete:
        p.setPen(QPen(red, 2.2));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case kGlyphInclude:
        // An arrow into a box: make it part of the style.
        p.setPen(QPen(ink, 1.2));
        p.drawRect(QRectF(2.5, 7.5, 11, 7));
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(8, 1), QPointF(8, 11));
        p.drawLine(QPointF(5, 8), QPointF(8, 11));
        p.drawLine(QPointF(11, 8), QPointF(8, 11));
        break;
    case kGlyphExpandList:
    case kGlyphCollapseList: {
        // A triangle pointing right (closed list) or down (open list).
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        const QPolygonF shape = glyph == kGlyphExpandList
            ? QPolygonF({ QPointF(5, 3), QPointF(12, 8), QPointF(5, 13) })
            : QPolygonF({ QPointF(3, 5), QPointF(13, 5), QPointF(8, 12) });
        p.drawPolygon(shape);
        break;
    }
    default:
        // A number with no drawing yields a null image.
        return {};
    }
    p.end();
    return image;
}

} // namespace

QImage MakeEyeGlyph(int size, const QColor& ink)
{
    QImage eye(size, size, QImage::Format_ARGB32_Premultiplied);
    eye.fill(Qt::transparent);
    QPainter painter(&eye);
    painter.setRenderHint(QPainter::Antialiasing);
    // A twelfth of the size, but at least one pixel: 16 gives about 1.33, and 10 gives 1.
    const qreal pen = std::max<qreal>(1.0, size / 12.0);
    painter.setPen(QPen(ink, pen));
    painter.setBrush(Qt::NoBrush);
    // The lids: two arcs meeting at the corners of the eye; the iris and the pupil in the middle.
    const qreal m = pen + size * 0.04;
    // The side margins include the pen width, so the strokes at the corners are not cut off.
    const QRectF box(m, size * 0.22, size - 2 * m, size * 0.56);
    QPainterPath lids;
    lids.moveTo(box.left(), box.center().y());
    // A quadratic curve rises only halfway to its control point. That point lies 0.95 of the box
    // height from the middle, so the lid peaks at 0.475, just inside the box.
    lids.quadTo(box.center().x(), box.top() - box.height() * 0.45, box.right(), box.center().y());
    lids.quadTo(box.center().x(), box.bottom() + box.height() * 0.45, box.left(), box.center().y());
    painter.drawPath(lids);
    const qreal iris = size * 0.19;
    painter.drawEllipse(box.center(), iris, iris);
    // The brush is set only now: the iris before it stays a ring, and the pupil is filled.
    painter.setBrush(ink);
    painter.drawEllipse(box.center(), iris * 0.5, iris * 0.5);
    return eye;
}

QIcon ShowPasswordIcon(const QWidget& owner)
{
    const qreal ratio = owner.devicePixelRatioF();
    const int size = ScaleByUiFont(16);
    // Drawn in device pixels and then marked with the ratio: a size of 16 at ratio 1.5 gives 24
    // pixels shown as 16. The ink is read once, so an icon must be made again after a palette
    // change.
    QImage eye = MakeEyeGlyph(int(std::lround(size * ratio)), owner.palette().color(QPalette::ButtonText));
    eye.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(eye));
}

QImage MakeSharedGlyphImage(int glyph)
{
    // Drawn glyphs are tested first, so their numbers do not reach the strip.
    if (glyph >= kGlyphSpellMark && glyph <= kGlyphLastDrawn) {
        const QImage picture = DrawGlyph(glyph);
        const int percent = UiScalePercent();
        if (percent == 100 || percent <= 0)
            return picture;
        return picture.scaled(ScalePercent(16, percent), ScalePercent(kGlyphHeight, percent),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QRect cell = SharedGlyphRect(glyph);
    // QImage::copy would pad a cell beyond the strip with blank pixels; this returns a null image
    // instead.
    if (cell.isEmpty() || !Strip().rect().contains(cell))
        return {};
    const QImage picture = Strip().copy(cell);
    const int percent = UiScalePercent();
    if (percent == 100 || percent <= 0)
        return picture;
    return picture.scaled(ScalePercent(cell.width(), percent), ScalePercent(kGlyphHeight, percent),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

QColor SharedGlyphsToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

const QImage& SamplePicture()
{
    static const QImage picture = [] {
        InitPictureResources();
        return QImage(QStringLiteral(":/velmoria/CAT.png")).convertToFormat(QImage::Format_ARGB32);
    }();
    return picture;
}

// An empty place means not drawn yet, or freed since.
std::array<std::optional<QImage>, kWrappingPreviewCount>& WrappingPreviews()
{
    static std::array<std::optional<QImage>, kWrappingPreviewCount> previews;
    return previews;
}

std::array<std::optional<QImage>, kPositionPreviewCount>& PositionPreviews()
{
    static std::array<std::optional<QImage>, kPositionPreviewCount> previews;
    return previews;
}

// A line of text: a bar of the text colour.
void Bar(QPainter& painter, int left, int right, int y, int height, const QColor& color)
{
    // `right` is exclusive: 20 to 380 makes a bar 360 pixels wide.
    painter.fillRect(QRect(left, y, right - left, height), color);
}

QImage DrawWrappingPreview(int n, const TControlColors& colors)
{
    constexpr int kSize = 400;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(SharedGlyphsToQColor(colors.background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor text = SharedGlyphsToQColor(colors.text);
    // The picture covers 100 to 300 both ways, except that number 0 moves it left to 25.
    const QRect picture(n == 0 ? 25 : (kSize - 200) / 2, (kSize - 200) / 2, 200, 200);
    const auto drawPicture = [&] { painter.drawImage(picture, SamplePicture()); };
    if (n == 5)
        drawPicture();
    // Lines 2-7 wrap around the picture; the tight and through previews follow its outline.
    static constexpr int kTightLeft[6] = { 80, 80, 90, 93, 130, 140 };
    static constexpr int kTightRight[6] = { 310, 315, 310, 302, 297, 285 };
    for (int i = 0; i < 10; ++i) {
        const int y = 25 + 37 * i;
        if (i < 2 || i > 7 || n == 5 || n == 6) {
            Bar(painter, 20, 380, y, 15, text);
            continue;
        }
        switch (n) {
        case 0:
            // Only the line at the picture's foot has text, to the right of it.
            if (i == 7)
                Bar(painter, 224, 380, y, 15, text);
            break;
        case 1:
            // Both bars stop 24 pixels short of the picture's square.
            Bar(painter, 20, 76, y, 15, text);
            Bar(painter, 324, 380, y, 15, text);
            break;
        case 2:
        case 3:
            Bar(painter, 20, kTightLeft[i - 2], y, 15, text);
            Bar(painter, kTightRight[i - 2], 380, y, 15, text);
            if (n == 3) {
                static constexpr int kThrough[6][2]
                    = { { 175, 260 }, { 170, 270 }, { 0, 0 }, { 0, 0 }, { 193, 225 }, { 190, 235 } };
                if (kThrough[i - 2][1] > 0)
                    Bar(painter, kThrough[i - 2][0], kThrough[i - 2][1], y, 15, text);
            }
            break;
        default:
            break;
        }
    }
    // The picture covers the bars here, so the inner bars of number 3 show only where it is
    // transparent.
    if (n != 5)
        drawPicture();
    painter.end();
    return image.scaled(36, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage DrawPositionPreview(int n, const TControlColors& colors)
{
    constexpr int kWidth = 600, kHeight = 800, kPicture = 160;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    const QColor page = SharedGlyphsToQColor(colors.background);
    image.fill(page);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 12; ++i)
        Bar(painter, 80, 520, 75 + 57 * i, 20, SharedGlyphsToQColor(colors.text));
    // The numbers run down each column in turn: 5 gives column 1, row 2, the middle of the bottom
    // edge.
    const int column = n / 3, row = n % 3;
    // The columns start at x 80, 220 and 360, and the rows at y 75, 320 and 565.
    const int x = column == 0 ? 80 : column == 1 ? 80 + (440 - kPicture) / 2 : 520 - kPicture;
    const int y = row == 0 ? 75 : row == 1 ? (kHeight - kPicture) / 2 : 725 - kPicture;
    const QRect picture(x, y, kPicture, kPicture);
    // The text keeps a quarter of the picture's size away from it.
    painter.fillRect(picture.adjusted(-kPicture / 4, -kPicture / 4, kPicture / 4, kPicture / 4), page);
    painter.drawImage(picture, SamplePicture());
    painter.end();
    QImage small = image.scaled(40, 56, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The frame is drawn after the reduction, which would have blurred a one-pixel line away.
    QPainter frame(&small);
    frame.setPen(SharedGlyphsToQColor(colors.grey));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
    // hence the -1.
    frame.drawRect(small.rect().adjusted(0, 0, -1, -1));
    return small;
}

} // namespace

void CreatePictureLayoutPreviews()
{
    // Colours apply only to the places still empty; finished previews keep the colours they were
    // drawn with.
    const TControlColors colors = CurrentControlColors();
    for (int i = 0; i < kWrappingPreviewCount; ++i)
        if (!WrappingPreviews()[size_t(i)])
            WrappingPreviews()[size_t(i)] = DrawWrappingPreview(i, colors);
    for (int i = 0; i < kPositionPreviewCount; ++i)
        if (!PositionPreviews()[size_t(i)])
            PositionPreviews()[size_t(i)] = DrawPositionPreview(i, colors);
}

// References returned earlier by WrappingPreview and PositionPreview end here; a caller that needs
// a preview longer must copy the image.
void FreePictureLayoutPreviews()
{
    for (auto& preview : WrappingPreviews())
        preview.reset();
    for (auto& preview : PositionPreviews())
        preview.reset();
}

const QImage& WrappingPreview(int index)
{
    // The first call draws both sets, not just the picture asked for. Afterwards every place is
    // filled, so the dereference below always finds an image.
    CreatePictureLayoutPreviews();
    return *WrappingPreviews()[size_t(std::clamp(index, 0, kWrappingPreviewCount - 1))];
}

const QImage& PositionPreview(int index)
{
    CreatePictureLayoutPreviews();
    // An index out of range gives the nearest preview: -1 returns the first.
    return *PositionPreviews()[size_t(std::clamp(index, 0, kPositionPreviewCount - 1))];
}

} // namespace vel
