/*
 * Cuts glyphs out of one picture strip that is loaded on first use and kept.
 */
#include "commands/ui/SharedGlyphs.h"

// The pictures live in a static library: their resource registers only when named.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(Pictures);
}

namespace vel {

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kNarrowGlyphs = 23;

const QImage& Strip()
{
    static const QImage strip = [] {
        InitPictureResources();
        return QImage(QStringLiteral(":/velmoria/SHAREDGLYPHS.png"));
    }();
    return strip;
}

} // namespace

QRect SharedGlyphRect(int glyph)
{
    if (glyph < 0)
        return {};
    if (glyph < kNarrowGlyphs)
        return QRect(16 * glyph, 0, 16, kGlyphHeight);
    // At glyph 23 this gives 21 * 23 - 115 = 368 = 16 * 23, just where the narrow cells end.
    return QRect(21 * glyph - 115, 0, 21, kGlyphHeight);
}

QImage MakeSharedGlyphImage(int glyph)
{
    const QRect cell = SharedGlyphRect(glyph);
    // A negative number gives an empty cell; one past the strip's end fails the containment test.
    if (cell.isEmpty() || !Strip().rect().contains(cell))
        return {};
    return Strip().copy(cell);
}

} // namespace vel
