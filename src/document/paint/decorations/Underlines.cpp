/*
 * Turns the underline segments of a line into bars and waves and draws them. Segments are first
 * joined where one continues the other, then each joined segment gets the figures of its style,
 * sized in thousandths of the font's ascent. Shadow and relief effects copy those finished figures
 * with an offset, and the order of the resulting list is the drawing order. Strike-through bars
 * are computed separately from the format and the ascent alone, and are returned rather than
 * drawn.
 */
#include "document/paint/decorations/Underlines.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

namespace {

// Thousandths of a length, at least `least`.
int32_t Part(int32_t length, int32_t permille, int32_t least = 1)
{
    // The minimum keeps a figure visible in small fonts: 40 thousandths of an ascent of 10 is less
    // than half a pixel, yet a dot still gets its 2 pixels.
    return std::max(least, MulDiv(length, permille, 1000));
}

bool IsSet(int32_t v)
{
    // An unset property counts as off, just like zero.
    return v != kUnset32 && v != 0;
}

// Unset counts as no offset. Two lowered runs match whatever their amounts, so -3 and -6 join;
// raised runs must be equal, so 4 joins neither 0 nor 6, and a lowered run never joins one on the
// baseline.
bool RaiseCompatible(int32_t a, int32_t b)
{
    if (a == kUnset32)
        a = 0;
    if (b == kUnset32)
        b = 0;
    if (a < 0 || b < 0)
        return a < 0 && b < 0;
    return (a > 0 || b > 0) ? a == b : true;
}

bool Subscript(const TCharFormat& f)
{
    return f[csVertPos] == 2;
}

// Bars of an on/off pattern between left and right.
void AddPattern(std::vector<TDecoPiece>& out, int32_t left, int32_t right, int32_t top, int32_t thick,
    const std::vector<int32_t>& onOff, const TUnderlineContext& c, TColor colour)
{
    int32_t period = 0;
    for (int32_t v : onOff)
        period += v;
    // A pattern without length would never advance x, and the loop below would not end.
    if (period <= 0 || right <= left)
        return;
    int32_t x = left;
    // Steps back to the last period start at or before the left edge, so that neighbouring runs
    // share one rhythm. With 2 on, 2 off, origin 0 and left 10, x starts at 8; the mark from 8 to
    // 10 is clipped away and the first bar drawn is 12 to 14.
    if (c.AlignPatterns)
        x = left - (((left - c.PatternOrigin) % period) + period) % period;
    while (x < right) {
        for (size_t i = 0; i < onOff.size() && x < right; ++i) {
            // Even entries are marks and odd ones gaps; both advance x, but only marks are clipped
            // to the span and recorded.
            if (i % 2 == 0) {
                int32_t l = std::max(x, left);
                int32_t r = std::min(x + onOff[i], right);
                if (r > l)
                    out.push_back({ false, { l, top, r, top + thick }, 0, 0, 0, colour });
            }
            x += onOff[i];
        }
    }
}

// The figures of one stretch in the segment's own colour, at its own place.
void AddStyleFigures(std::vector<TDecoPiece>& out, int32_t style, int32_t left, int32_t right,
    int32_t baseline, int32_t a, bool bold, const TUnderlineContext& c, TColor colour)
{
    auto bar = [&](int32_t top, int32_t thick) {
        if (right > left)
            out.push_back({ false, { left, top, right, top + thick }, 0, 0, 0, colour });
    };
    auto wave = [&](int32_t top, int32_t amplitude, int32_t period, int32_t stroke) {
        // The rectangle covers the full swing of 2 × amplitude plus the stroke, so its top is the
        // upper edge of the stroke at a crest and not the stroke's centre line.
        if (right > left)
            out.push_back({ true, { left, top, right, top + 2 * amplitude + stroke }, amplitude, period,
                stroke, colour });
    };
    // Dotted and dashed styles sit as the dotted style, their heavy forms as the heavy dotted one.
    const int32_t dotTop = baseline + Part(a, 120);
    const int32_t dotThick = Part(a, bold ? 90 : 70);
    const int32_t heavyTop = baseline + Part(a, 80);
    const int32_t heavyThick = Part(a, bold ? 130 : 110, 2);
    const int32_t dot = Part(a, 40, 2);
    const int32_t dash = Part(a, 600, 7), dashGap = Part(a, 150, 2);
    const int32_t longDash = Part(a, 1300, 18), longGap = Part(a, 350, 5);
    const int32_t d = Part(a, 120, 2); // dots and gaps of the dot-dash styles
    const bool heavy = style == ulHeavyDotted || style == ulHeavyDash || style == ulHeavyLongDash
        || style == ulHeavyDotDash || style == ulHeavyDotDotDash;
    const int32_t pTop = heavy ? heavyTop : dotTop;
    const int32_t pThick = heavy ? heavyThick : dotThick;
    auto evenPeriod = [&](int32_t permille) {
        // The period is at least one screen unit and at least 2, and odd values go up by one so
        // that the half period used in drawing is exact: an ascent of 50 at 180 thousandths gives
        // 9, hence 10.
        int32_t p = std::max(c.Unit, MulDiv(a, permille, 1000));
        return std::max(2, p + (p & 1));
    };
    switch (style) {
    // The second bar is measured from the top of the first, not from its bottom: at an ascent of
    // 1000 without bold the bars lie 68 to 101 and 223 to 256 below the baseline.
    case ulDouble: {
        int32_t top = baseline + Part(a, 68);
        int32_t thick = Part(a, bold ? 53 : 33);
        bar(top, thick);
        bar(top + Part(a, bold ? 163 : 155, 2), thick);
        break;
    }
    case ulThick:
        bar(baseline + Part(a, 70), Part(a, 120, 2));
        break;
    case ulDotted:
    case ulHeavyDotted:
        AddPattern(out, left, right, pTop, pThick, { dot, dot }, c, colour);
        break;
    case ulDash:
    case ulHeavyDash:
        AddPattern(out, left, right, pTop, pThick, { dash, dashGap }, c, colour);
        break;
    case ulLongDash:
    case ulHeavyLongDash:
        AddPattern(out, left, right, pTop, pThick, { longDash, longGap }, c, colour);
        break;
    case ulDotDash:
    case ulHeavyDotDash:
        // Marks and gaps alternate: dash, gap, dot, gap. The list must have an even number of
        // entries, or marks and gaps would not alternate across the repeat.
        AddPattern(out, left, right, pTop, pThick, { dash, d, d, d }, c, colour);
        break;
    case ulDotDotDash:
    case ulHeavyDotDotDash:
        AddPattern(out, left, right, pTop, pThick, { dash, d, d, d, d, d }, c, colour);
        break;
    case ulWave:
    case ulHeavyWave: {
        int32_t stroke = style == ulWave ? Part(a, bold ? 40 : 30) : Part(a, bold ? 60 : 50, 2);
        wave(baseline + Part(a, 120), Part(a, 60), evenPeriod(180), stroke);
        break;
    }
    case ulDoubleWave: {
        int32_t stroke = Part(a, bold ? 40 : 30);
        int32_t top = baseline + Part(a, 100);
        int32_t amplitude = Part(a, 40);
        int32_t period = evenPeriod(200);
        wave(top, amplitude, period, stroke);
        wave(top + Part(a, 100, 2), amplitude, period, stroke);
        break;
    }
    default: // single, words only and styles this program does not know
        bar(baseline + Part(a, 120), Part(a, bold ? 110 : 70));
        break;
    }
}

} // namespace

std::vector<TUnderlineSegment> JoinUnderlineSegments(const std::vector<TUnderlineSegment>& segments)
{
    std::vector<TUnderlineSegment> out;
    for (const TUnderlineSegment& s : segments) {
        if (!out.empty()) {
            TUnderlineSegment& p = out.back();
            const TCharFormat& a = p.Format;
            const TCharFormat& b = s.Format;
            // Only the last output segment is compared, so segments must arrive in line order.
            // After earlier joins its format is that of the part with the largest ascent so far.
            if (s.First == p.End && a[csUnderline] == b[csUnderline]
                && a[csUnderlineColor] == b[csUnderlineColor] && p.TextColor == s.TextColor
                && Subscript(a) == Subscript(b) && RaiseCompatible(a[csVertOffset], b[csVertOffset])) {
                // Must be worked out before the format is replaced below, because a refers to that
                // same format and would then show the new part's bold state.
                bool bold = IsSet(a[csBold]) && IsSet(b[csBold]);
                int32_t left = p.Left, first = p.First;
                if (s.Ascent > p.Ascent) {
                    p.Baseline = s.Baseline;
                    p.Ascent = s.Ascent;
                    p.Descent = s.Descent;
                    p.Format = s.Format;
                }
                p.Format[csBold] = bold ? 1 : 0;
                p.Left = left;
                p.First = first;
                p.End = s.End;
                p.Right = s.Right;
                continue;
            }
        }
        out.push_back(s);
    }
    return out;
}

std::vector<TDecoPiece> UnderlinePieces(const TUnderlineSegment& s, const TUnderlineContext& c)
{
    std::vector<TDecoPiece> main;
    const TCharFormat& f = s.Format;
    const int32_t style = f[csUnderline];
    if (!IsSet(style) || style == ulHidden || s.Right <= s.Left)
        return main;
    // A font without ascent would otherwise pass zero or less into every proportion below.
    const int32_t a = std::max<int32_t>(1, s.Ascent);
    const int32_t height = std::max<int32_t>(1, s.Ascent + s.Descent);
    const bool bold = IsSet(f[csBold]);
    const bool outline = IsSet(f[csOutline]);
    const bool shadow = IsSet(f[csShadow]);
    const bool emboss = IsSet(f[csEmboss]);
    const bool engrave = IsSet(f[csEngrave]);
    // At a text height of 50 the shadow lies 2 pixels off, or 3 when the text is outlined too.
    const int32_t shadowOffset = Part(height, 40) + (outline ? 1 : 0);
    const int32_t reliefOffset = Part(height, 20);
    // The underline moves down by the largest offset of its effects. An embossed copy, which is
    // shifted up and left again, therefore never rises above the place a plain underline would
    // have: at height 100 the figures drop by 2 and the coloured copy goes back up by 2.
    int32_t drop = outline ? 1 : 0;
    if (shadow)
        drop = std::max(drop, shadowOffset);
    if (emboss || engrave)
        drop = std::max(drop, reliefOffset);
    const int32_t baseline = s.Baseline + drop;
    TColor colour = TColor(f[csUnderlineColor]);
    if (f[csUnderlineColor] == kAutoColor || f[csUnderlineColor] == kUnset32)
        colour = s.TextColor;

    // Without character positions or text the style falls through to the default figure, one bar
    // under the whole segment, spaces included.
    if (style == ulWords && c.CharX && !c.Text.empty()) {
        // Per stretch of characters that are neither spaces nor control characters (tabs).
        int32_t n = s.First;
        while (n < s.End) {
            auto skip = [&](int32_t k) {
                // An index beyond the text reads as a space, which ends the stretch instead of
                // reading out of bounds.
                char16_t ch = size_t(k) < c.Text.size() ? c.Text[size_t(k)] : u' ';
                return ch == u' ' || ch < 12;
            };
            while (n < s.End && skip(n))
                ++n;
            int32_t m = n;
            while (m < s.End && !skip(m))
                ++m;
            // Character boundaries may reach past the segment, so each stretch is cut to the
            // segment's own span.
            if (m > n)
                AddStyleFigures(main, ulSingle, std::max(s.Left, c.CharX(n)), std::min(s.Right, c.CharX(m)),
                    baseline, a, bold, c, colour);
            n = m;
        }
    } else
        AddStyleFigures(main, style, s.Left, s.Right, baseline, a, bold, c, colour);

    auto shifted = [](const std::vector<TDecoPiece>& pieces, int32_t dx, int32_t dy, const TColor* colour) {
        std::vector<TDecoPiece> out = pieces;
        for (TDecoPiece& p : out) {
            p.Rect = p.Rect.Offset(dx, dy);
            if (colour)
                p.Colour = *colour;
        }
        return out;
    };
    std::vector<TDecoPiece> result;
    if (shadow) {
        const TColor grey = 0xC0C0C0;
        // The grey shadow goes first so that the real figures cover it where they overlap. Shadow
        // wins over emboss and engrave when both are set.
        result = shifted(main, shadowOffset, shadowOffset, &grey);
        result.insert(result.end(), main.begin(), main.end());
    } else if (emboss || engrave) {
        const TColor grey = 0x808080;
        // The unshifted figures turn grey and the shifted copy, taken from the untouched
        // originals, keeps the underline colour and is drawn on top. Emboss shifts it up and left,
        // engrave down and right.
        result = main;
        for (TDecoPiece& p : result)
            p.Colour = grey;
        int32_t k = emboss ? -reliefOffset : reliefOffset;
        auto moved = shifted(main, k, k, nullptr);
        result.insert(result.end(), moved.begin(), moved.end());
    } else
        result = std::move(main);
    return result;
}

void DrawPieces(const TPaintOutput& out, const std::vector<TDecoPiece>& pieces, const TUnderlineContext& c)
{
    for (const TDecoPiece& p : pieces) {
        // The wave is given by the centre of its stroke, half a stroke below the rectangle's top.
        // With alignment off the phase counts from the piece's own left edge, so each wave begins
        // at a crest.
        if (p.IsWave)
            out.Wave(p.Rect.left, p.Rect.right, p.Rect.top + p.Stroke / 2, p.Amplitude, p.Period, p.Stroke,
                p.Colour, c.AlignPatterns ? c.PatternOrigin : p.Rect.left);
        else
            out.Fill(p.Rect, p.Colour);
    }
}

void PaintUnderlines(
    const TPaintOutput& out, const std::vector<TUnderlineSegment>& segments, const TUnderlineContext& c)
{
    for (const TUnderlineSegment& s : JoinUnderlineSegments(segments))
        DrawPieces(out, UnderlinePieces(s, c), c);
}

std::vector<TRect> StrikeBars(
    const TCharFormat& f, int32_t left, int32_t right, int32_t textTop, int32_t ascent)
{
    std::vector<TRect> bars;
    const bool single = IsSet(f[csStrike]);
    const bool dbl = IsSet(f[csDoubleStrike]);
    if ((!single && !dbl) || right <= left)
        return bars;
    const int32_t thick = Part(ascent, 70);
    // With an ascent of 100, single strike-through is a bar from 70 to 77. Double alone gives 60
    // to 67 and 74 to 81; with both set the pair starts at 70.
    const int32_t top = textTop + MulDiv(ascent, single ? 70 : 60, 100);
    bars.push_back({ left, top, right, top + thick });
    if (dbl)
        bars.push_back({ left, top + 2 * thick, right, top + 3 * thick });
    return bars;
}

} // namespace vel
