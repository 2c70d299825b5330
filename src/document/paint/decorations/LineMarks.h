// The small figures drawn around a line's text: tab arrows and leaders, break labels, the line-break
// and optional-hyphen marks, mark brackets, and the spelling waves written straight into the pixels
// of the screen surface. The routines here compute geometry and draw it; the line painter decides
// when each applies.
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// Leader characters by tab leader 1-3 (0 none).
char16_t LeaderChar(int leader);

// How a tab leader fills a tab of `width` pixels with characters of `charWidth`: how many, and the
// x offset of the first. Dots and hyphens end at the tab's end (the first starts at width modulo
// the character width, half of it for a centre tab); underscores start at the tab's start and are
// 20% more, at least one more, clipped by the caller to the text.
struct TLeaderLayout {
    int32_t Count = 0;
    int32_t FirstOffset = 0;
};
TLeaderLayout LayoutLeader(int leader, int32_t width, int32_t charWidth, bool centreTab);

// The bars of the tab arrow centred in a tab: a one-unit shaft twice the arrow size long and a
// head of 2-pixel columns.
std::vector<TRect> TabArrowBars(int32_t left, int32_t width, int32_t midY, int32_t unit);

// Break labels: "Page Break", "Column Break", "Section Break (...)" by break character and section
// break kind 0-3.
std::u16string BreakLabelText(char16_t breakChar, int sectionBreakKind);

// The return arrow of a line break inside its 11 x 7 unit cell whose origin is (x, y).
std::vector<TRect> LineBreakMarkBars(int32_t x, int32_t y, int32_t unit);
// A mark bracket five units wide (eight for an index entry, with stepped ends and a filled middle
// band) and as tall as the text, of bars one frame wide.
std::vector<TRect> MarkBracketBars(int32_t x, int32_t textTop, int32_t textHeight, bool opening,
    bool indexEntry, int32_t unit, int32_t frame);

// Writes a spelling wave into the pixels from column left to right (clamped to the clip, the right
// end one unit short of it): period P (rounded up to a multiple of 4), u mark pixels per column and
// one blended pixel above and below (blend factor f from the anti-aliasing level; f = 1 draws no
// blended pixels). The wave's phase counts from lineX; a column's centre sits 2 units below the
// baseline.
struct TSpellingWave {
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t LineX = 0;
    int32_t Baseline = 0;
    int32_t Unit = 1;
    int32_t Period = 4;
    int32_t Thickness = 1;
    TColor Mark = 0x0000FF;
    TColor Background = 0xFFFFFF;
    int AntiAliasLevel = 2; // 0-4
};
// The blend factor of an anti-aliasing level: 1, 16, 8, 4, 2.
int32_t SpellingBlendFactor(int level);
// Answers the rectangle of the pixels written (empty when nothing was).
TRect WriteSpellingWave(TPixelBuffer& pixels, const TRect& clip, const TSpellingWave& wave);

} // namespace vel
