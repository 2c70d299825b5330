/*
 * Turns a line's layout positions into whole-pixel character widths at the document's zoom and
 * answers position queries from them. The line is broken a second time at the zoomed size to get
 * glyph widths, which are then nudged by single pixels to stay near the layout positions. The
 * result is cached on the line under a flag and rebuilt when the paragraph's zoom key changes.
 * Stored widths are zoomed pixels, while both queries work in pixels at 100 % zoom.
 */
#include "document/layout/lines/ZoomWidths.h"

#include "document/doc/Doc.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/CharFormatTable.h"
#include "document/model/Par.h"
#include "platform/Rounding.h"
#include "services/units/LayoutUnits.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// The zoom key of a paragraph's width table: the zoom in the low 16 bits, the applied zoom above.
int32_t ZoomKey(const TDoc& doc)
{
    return (doc.Zoom & 0xFFFF) | (doc.AppliedZoom << 16);
}

// Rewrites the paragraph's key when the zoom changed, invalidating the widths of all its lines.
void CheckZoomKey(TPar& par, const TDoc& doc)
{
    const int32_t key = ZoomKey(doc);
    if (par.Lines.WidthsZoom() == key)
        return;
    par.Lines.SetWidthsZoom(key);
    for (TLine* l : par.Lines)
        l->Flags &= ~uint32_t(lfZoomWidthsValid);
}

bool Stretches(char16_t c, bool justified)
{
    if (c == scTab)
        return true;
    if (!justified)
        return false;
    return c == u' ' || (c == scNoBreakSpace && LayoutOptions().StretchNoBreakSpaces);
}

} // namespace

void BuildLines(TLine& line)
{
    TPar& par = *line.Par;
    TDoc* doc = dynamic_cast<TDoc*>(par.Doc);
    if (!doc)
        return;
    // Must precede the flag test, since a zoom change clears the flag there.
    CheckZoomKey(par, *doc);
    if (line.Flags & lfZoomWidthsValid)
        return;
    const int32_t zoom = doc->Zoom > 0 ? doc->Zoom : 100;
    const int32_t applied = doc->AppliedZoom > 0 ? doc->AppliedZoom : 100;

    // Break the line again at the zoom: fonts are made at the zoomed size and every glyph fits.
    // The line's own characters: the paragraph's whole text would cost the paragraph's length for
    // every line.
    const TLineChars chars(line);
    // The measuring state is shared, so the zoomed pass would otherwise leave its own state to the
    // caller.
    TMeasureState saved = Measure();
    TLine zoomed = line;
    zoomed.Positions.clear();
    zoomed.Box = nullptr;
    {
        doc->PushFlagSet(TModeFlag::LayoutAtZoom);
        doc->PushFlagSet(TModeFlag::MeasuringPass);
        TCharFormat start;
        RestoreCharFormat(line.StartFormat, start);
        BeginParMeasuring(*doc, par, start);
        TContentCursor cursor { size_t(line.ContentOffset), size_t(line.ContentOffset + line.ContentLength) };
        cursor.End = std::min(cursor.End, par.Content.Size());
        BreakLine(zoomed, cursor, chars.Window(), nullptr);
        doc->PopFlags(2);
    }
    Measure() = saved;
    if (Measure().Doc)
        Measure().FontDirty = true;

    // If the zoomed pass yields fewer characters, those past its end get width 0 unless they
    // stretch.
    const int32_t n = std::min(line.CharCount, zoomed.CharCount);
    const bool justified = par.Format.Get(ppAlignment) == 3;
    const int32_t align = par.Format.Get(ppAlignment);
    // Drift counts 1600 to a zoomed pixel, so at 100 % the limit is one pixel, or two for
    // alignments 0, 1 and unset.
    const int32_t threshold = applied * 16 * ((align == 0 || align == 1 || align == kUnset32) ? 2 : 1);
    auto ideal = [&](int32_t k) { return RoundHalfEven(double(line.Pos(k)) * applied / 1600.0); };
    std::vector<int32_t> xs(size_t(line.CharCount) + 1, 0);
    int32_t x = ideal(0);
    xs[0] = x;
    // Rounding of the first boundary is taken out, so drift measures only what built up along the
    // line.
    const int64_t startError = int64_t(1600) * x - int64_t(line.Pos(0)) * zoom;
    for (int32_t k = 0; k < line.CharCount; ++k) {
        const char16_t c = chars[k];
        if (Stretches(c, justified)) {
            // A stretching character absorbs the error so far by ending at its ideal x; the
            // maximum keeps its width from going negative.
            x = std::max(x, ideal(k + 1));
        } else {
            const int32_t w = k < n ? zoomed.Pos(k + 1) - zoomed.Pos(k) : 0;
            x += w;
            if (k >= 1) {
                const int64_t drift = int64_t(1600) * x - int64_t(line.Pos(k + 1)) * zoom - startError;
                const bool afterSpace = chars[k - 1] == u' ';
                const int64_t t = afterSpace ? int64_t(applied) * 16 : threshold;
                // Moving boundary k together with x changes the width of character k - 1 and
                // leaves that of k alone. With zoom 100, limit 3200, Pos 320 and x 22, drift is
                // 35200 - 32000 = 3200, so x becomes 21. The second test keeps the previous width
                // from dropping below 0.
                if (drift >= t && xs[size_t(k)] > xs[size_t(k) - 1]) {
                    --xs[size_t(k)];
                    --x;
                } else if (drift <= -t) {
                    ++xs[size_t(k)];
                    ++x;
                }
            }
        }
        xs[size_t(k) + 1] = x;
    }
    line.ZoomWidths.resize(size_t(line.CharCount));
    for (int32_t k = 0; k < line.CharCount; ++k)
        line.ZoomWidths[size_t(k)] = int16_t(std::clamp(xs[size_t(k) + 1] - xs[size_t(k)], -32768, 32767));
    line.StartX = int32_t(int64_t(line.Pos(0)) * applied / (int64_t(zoom) * 16));
    line.Flags |= lfZoomWidthsValid;
}

int32_t LineCharX(TLine& line, int32_t n)
{
    BuildLines(line);
    const TDoc* doc = dynamic_cast<const TDoc*>(line.Par->Doc);
    const int32_t zoom = doc && doc->Zoom > 0 ? doc->Zoom : 100;
    n = std::clamp(n, 0, line.CharCount);
    int32_t sum = 0;
    for (int32_t k = 0; k < n && size_t(k) < line.ZoomWidths.size(); ++k)
        sum += line.ZoomWidths[size_t(k)];
    // Zoomed pixels go back to 100 %: a sum of 30 at zoom 200 gives 15.
    if (zoom != 100)
        sum = int32_t(DivRoundUpAt(int64_t(sum) * 100, zoom, 50));
    return line.StartX + sum;
}

int32_t LineCharAtX(TLine& line, int32_t x)
{
    for (int32_t k = 0; k <= line.CharCount; ++k) {
        const int32_t xk = LineCharX(line, k);
        // The first boundary at or past x competes with the one before it, and a tie goes to the
        // later: between 10 and 20, x = 14 gives the former and 15 the latter.
        if (xk >= x) {
            if (k > 0 && x - LineCharX(line, k - 1) < xk - x)
                return k - 1;
            return k;
        }
    }
    // Past the end, the paragraph's last line answers with the boundary before its last character,
    // other lines with their end.
    const bool lastLine = line.EndChar() >= line.Par->CharCount;
    return lastLine ? std::max(line.CharCount - 1, 0) : line.CharCount;
}

} // namespace vel
