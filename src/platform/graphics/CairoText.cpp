// Text output of the Cairo canvas: glyphs placed at the advances the layout measured.
#include "platform/graphics/CairoCanvas.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace vel {

void TCairoCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances,
    uint32_t options, const TRect* rect)
{
    if ((options & etoOpaque) && rect)
        FillRect(*rect, st_.bkColor);
    if (!st_.font.face || text.empty())
        return;
    const TFontDesc& font = st_.font;
    const TTextLayout placed = LayOutText(x, y, text, advances);
    const TFontPixelMetrics px = FontPixelMetrics(font);
    const int32_t left = placed.left, baseline = placed.baseline;
    x = placed.x;
    y = placed.y;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(placed.glyphs.size());
    for (const TPlacedGlyph& g : placed.glyphs)
        glyphs.push_back({ g.glyph, g.x, 0 });

    if (st_.bkMode == TBkMode::Opaque && !(options & etoOpaque) && font.escapement == 0)
        FillRect({ left, baseline - px.ascent, left + placed.total, baseline + px.descent }, st_.bkColor);

    BeginDevice();
    if (!st_.transform.IsIdentity()) {
        const TMatrix& m = st_.transform;
        cairo_matrix_t cm { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
        cairo_transform(cr_, &cm);
    }
    if ((options & etoClipped) && rect) {
        cairo_rectangle(cr_, rect->left, rect->top, rect->Width(), rect->Height());
        cairo_clip(cr_);
    }
    // Rotated text turns about the reference point, counter-clockwise on the screen.
    cairo_translate(cr_, x, y);
    // Tenths of a degree from a file, any int: whole turns are dropped before the sign is turned,
    // which no value can overflow.
    if (font.escapement != 0)
        cairo_rotate(cr_, -double(font.escapement % 3600) / 10.0 * std::numbers::pi / 180);
    cairo_translate(cr_, left - x, baseline - y);

    cairo_set_font_face(cr_, font.face->CairoFace());
    cairo_matrix_t fm;
    cairo_matrix_init(&fm, font.emPixels * font.scaleX, 0, font.syntheticItalic ? -0.2 * font.emPixels : 0,
        font.emPixels, 0, 0);
    cairo_set_font_matrix(cr_, &fm);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    // Text laid out several times finer than the pixels it lands on (page pictures are laid out as PDF
    // export lays pages out) stands between pixels: outlines hinted across would snap its stems back
    // onto whole pixels and run small letters together, so they are hinted only up and down.
    if (std::abs(st_.transform.m11) + std::abs(st_.transform.m21) < 0.3)
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(fo,
        font.quality == 1                     ? CAIRO_ANTIALIAS_NONE
            : font.quality == 2 && IsRaster() ? CAIRO_ANTIALIAS_SUBPIXEL
                                              : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr_, fo);
    cairo_font_options_destroy(fo);
    cairo_set_antialias(cr_, font.quality == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    SetSourceColor(st_.textColor);
    if (font.syntheticBold) {
        cairo_glyph_path(cr_, glyphs.data(), int(glyphs.size()));
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, std::max(0.5, font.emPixels / 32));
        cairo_stroke(cr_);
    } else {
        cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));
    }
    // Underline and strike-out of the font, across the run.
    const TFaceDesignMetrics& dm = font.face->DesignMetrics();
    auto bar = [&](int32_t posUnits, int32_t sizeUnits) {
        const int32_t thick = std::max(1, DesignToPixels(sizeUnits, font.emPixels, dm.unitsPerEm));
        const int32_t top = -DesignToPixels(posUnits, font.emPixels, dm.unitsPerEm);
        cairo_rectangle(cr_, 0, top, placed.total, thick);
        cairo_fill(cr_);
    };
    if (font.underline)
        bar(dm.underlinePosition, dm.underlineThickness);
    if (font.strikeOut)
        bar(dm.strikeoutPosition, dm.strikeoutSize);
    EndDevice();
}

} // namespace vel
