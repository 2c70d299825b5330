/*
 * Holds the one measuring state that line building shares, and converts sizes and positions
 * between twips and layout units at the scale of a document. BeginParMeasuring must run before a
 * paragraph is measured: it fills the state, loads the tab stops and selects the font that
 * CharWidth then relies on. A null document gives the default scale.
 */
#include "document/layout/lines/MeasureState.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/Par.h"
#include "platform/Rounding.h"
#include "services/units/LayoutUnits.h"
#include "services/units/ScreenUnits.h"

namespace vel {

namespace {

TLayoutScale ScaleOf(const TDoc* doc)
{
    TLayoutScale s;
    if (doc) {
        s.zoomPercent = doc->Zoom;
        s.appliedZoom = doc->AppliedZoom;
        s.layoutAtZoom = doc->Flag(TModeFlag::LayoutAtZoom);
    }
    return s;
}

} // namespace

TLayoutOptions& LayoutOptions()
{
    static TLayoutOptions options;
    return options;
}

TMeasureState& Measure()
{
    static TMeasureState state;
    return state;
}

bool TMeasureState::MeasuringPass() const
{
    return Doc && Doc->Flag(TModeFlag::MeasuringPass);
}

int32_t TMeasureState::ToLayout(int32_t twips) const
{
    return TwipsToScreenPixels(TwipsToLayout(twips, ScaleOf(Doc)));
}

// Undoes the two steps of ToLayout in reverse order, with the same document scale.
int32_t TMeasureState::ToTwips(int32_t layout) const
{
    return LayoutToTwips(ScreenPixelsToTwips(layout), ScaleOf(Doc));
}

int32_t TMeasureState::ScaleSize(int32_t halfPoints) const
{
    return TwipsToLayout(halfPoints, ScaleOf(Doc));
}

// Scales in place, so a format must pass through here once; a second call would scale it again. A
// kerning slot of zero or less stays as it is, since SelectFont reads it as no kerning.
void TMeasureState::ScaleSizes(TCharFormat& format) const
{
    format[csSize] = ScaleSize(format[csSize]);
    if (format[csKerning] > 0)
        format[csKerning] = ScaleSize(format[csKerning]);
}

void TMeasureState::SelectFont(bool smallCapsReduced)
{
    TFontManager* fm = FontManager();
    if (!fm)
        return;
    int32_t size = Cur[csSize];
    const bool smallCaps = Cur[csSmallCaps] == 1;
    if (smallCaps && smallCapsReduced)
        size = MulDiv(size, 80, 100);
    // The ascent and descent of line breaking are the full-size font's.
    TSharedFont& full = fm->SelectSharedFont(Cur, HalfPointsToFontHeight(size), false, nullptr);
    FontAscent = full.Metrics.Ascent;
    FontDescent = full.Metrics.Descent;
    // Raised and lowered text is measured with a smaller font.
    const int32_t vert = Cur[csVertPos];
    // The metrics are already stored, so this second selection changes the widths but not the
    // line's ascent and descent. Without small capitals, a size of 200 is measured at 130.
    if (vert == 1 || vert == 2) {
        const int32_t reduced = MulDiv(size, smallCaps && smallCapsReduced ? 52 : 65, 100);
        fm->SelectSharedFont(Cur, HalfPointsToFontHeight(reduced), false, nullptr);
    }
    // Kerning starts at a threshold size: with a threshold of 28, text of size 24 gets no pairs.
    if (Cur[csKerning] > 0 && Cur[csSize] >= Cur[csKerning])
        fm->SelectKerningPairs(Cur, HalfPointsToFontHeight(size), nullptr);
    FontDirty = false;
}

int32_t TMeasureState::CharWidth(char32_t c)
{
    TFontManager* fm = FontManager();
    return fm ? fm->GetCharWidth(c) : 0;
}

void BeginParMeasuring(TDoc& doc, TPar& par, const TCharFormat& start)
{
    TMeasureState& m = Measure();
    m.Doc = &doc;
    m.Par = &par;
    // Doc is set before this point because ScaleSizes takes its scale from it.
    m.Cur = start;
    m.ScaleSizes(m.Cur);
    LoadParTabs(m, par, doc.UsableDefaultTabWidth());
    m.FontDirty = true;
    m.SelectFont();
}

int32_t TwipsToLayoutUnits(int32_t twips)
{
    return TwipsToScreenPixels(TwipsToLayout(twips));
}
int32_t DocTwipsToLayout(const TDoc* doc, int32_t twips)
{
    return TwipsToScreenPixels(TwipsToLayout(twips, ScaleOf(doc)));
}

int32_t DocLayoutToTwips(const TDoc* doc, int32_t layout)
{
    return LayoutToTwips(ScreenPixelsToTwips(layout), ScaleOf(doc));
}

int32_t LayoutUnitsToTwips(int32_t layout)
{
    return LayoutToTwips(ScreenPixelsToTwips(layout));
}

} // namespace vel
