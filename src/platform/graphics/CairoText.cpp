// Text output of the Cairo canvas: glyphs placed at the advances the layout measured.
#include "platform/graphics/CairoCanvas.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace vel {

namespace {

struct TPlacedText {
    std::vector<cairo_glyph_t> glyphs; // x relative to the run's start, y 0
    int32_t total = 0;
};

// One glyph per code point; a surrogate pair takes the advances of both of its units.
TPlacedText PlaceGlyphs(
    const TFontDesc& font, std::u16string_view text, std::span<const int32_t> advances, int32_t extra)
{
    TPlacedText out;
    out.glyphs.reserve(text.size());
    int32_t x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        size_t units = 1;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        out.glyphs.push_back({ font.face->GlyphOf(cp), double(x), 0 });
        for (size_t u = 0; u < units; ++u) {
            if (i + u < advances.size())
                x += advances[i + u];
            else if (u == 0)
                x += FontCharAdvance(font, cp) + extra;
        }
        i += units - 1;
    }
    out.total = x;
    return out;
}

} // namespace

void TCairoCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances,
    uint32_t options, const TRect* rect)
{
    if ((options & etoOpaque) && rect)
        FillRect(*rect, st_.bkColor);
    if (!st_.font.face || text.empty())
        return;
    const TFontDesc& font = st_.font;
    const TPlacedText placed = PlaceGlyphs(font, text, advances, st_.charExtra);
    const TFontPixelMetrics px = FontPixelMetrics(font);

    if (st_.textAlign & txaUpdateCP) {
        x = st_.position.x;
        y = st_.position.y;
    }
    int32_t left = x;
    switch (st_.textAlign & kTextAlignHorzMask) {
    case txaRight:
        left = x - placed.total;
        break;
    case txaCenter:
        left = x - placed.total / 2;
        break;
    default:
        break;
    }
    int32_t baseline = y + px.ascent;
    switch (st_.textAlign & kTextAlignVertMask) {
    case txaBaseline:
        baseline = y;
        break;
    case txaBottom:
        baseline = y - px.descent;
        break;
    default:
        break;
    }
    if (st_.textAlign & txaUpdateCP) {
        if ((st_.textAlign & kTextAlignHorzMask) == txaLeft)
            st_.position.x = x + placed.total;
        else if ((st_.textAlign & kTextAlignHorzMask) == txaRight)
            st_.position.x = x - placed.total;
    }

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
    if (font.escapement != 0)
        cairo_rotate(cr_, -font.escapement / 10.0 * std::numbers::pi / 180);
    cairo_translate(cr_, left - x, baseline - y);

    cairo_set_font_face(cr_, font.face->CairoFace());
    cairo_matrix_t fm;
    cairo_matrix_init(&fm, font.emPixels * font.scaleX, 0, font.syntheticItalic ? -0.2 * font.emPixels : 0,
        font.emPixels, 0, 0);
    cairo_set_font_matrix(cr_, &fm);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo,
        font.quality == 1                     ? CAIRO_ANTIALIAS_NONE
            : font.quality == 2 && IsRaster() ? CAIRO_ANTIALIAS_SUBPIXEL
                                              : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr_, fo);
    cairo_font_options_destroy(fo);
    cairo_set_antialias(cr_, font.quality == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    SetSourceColor(st_.textColor);
    if (font.syntheticBold) {
        cairo_glyph_path(cr_, placed.glyphs.data(), int(placed.glyphs.size()));
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, std::max(0.5, font.emPixels / 32));
        cairo_stroke(cr_);
    } else {
        cairo_show_glyphs(cr_, placed.glyphs.data(), int(placed.glyphs.size()));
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
