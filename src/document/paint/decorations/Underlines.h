// Underlines and strike-through of a painted line. The line painter records an underline segment
// for every run it draws; at the end of the line the segments are joined where one continues the
// other, turned into bars and waves by the geometry of their style, and drawn once each.
#pragma once

#include "document/model/CharFormat.h"
#include "document/paint/decorations/PaintOutput.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vel {

// Underline styles (character slot 6).
enum TUnderlineStyle : int32_t {
    ulNone = 0,
    ulSingle = 1,
    ulWords = 2,
    ulDouble = 3,
    ulDotted = 4,
    ulHidden = 5,
    ulThick = 6,
    ulDash = 7,
    ulDotDash = 9,
    ulDotDotDash = 10,
    ulWave = 11,
    ulHeavyDotted = 20,
    ulHeavyDash = 23,
    ulHeavyDotDash = 25,
    ulHeavyDotDotDash = 26,
    ulHeavyWave = 27,
    ulLongDash = 39,
    ulDoubleWave = 43,
    ulHeavyLongDash = 55,
};

// One run's underline: its characters (indexes in the line), its pixel span, the baseline and the
// metrics of its font, the format it was drawn in and the colour its text was drawn in.
struct TUnderlineSegment {
    int32_t First = 0;
    int32_t End = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Baseline = 0;
    int16_t Ascent = 0;
    int16_t Descent = 0;
    TCharFormat Format {};
    TColor TextColor = 0;
};

// Joins each segment to the one before when it continues it with the same look: same style,
// underline colour, text colour and subscript state, and raise values on the same side of the
// baseline (equal when raised). A joined segment keeps the baseline and metrics of its part with
// the largest ascent and is bold only when every part is.
std::vector<TUnderlineSegment> JoinUnderlineSegments(const std::vector<TUnderlineSegment>& segments);

// One figure of an underline: a filled bar, or a wave whose crests lie at Rect.top.
struct TDecoPiece {
    bool IsWave = false;
    TRect Rect {};
    int32_t Amplitude = 0;
    int32_t Period = 0;
    int32_t Stroke = 0;
    TColor Colour = 0;
    friend bool operator==(const TDecoPiece&, const TDecoPiece&) = default;
};

struct TUnderlineContext {
    // The pixel unit of the screen scale (1 at 96 dots per inch).
    int32_t Unit = 1;
    // Patterns (dots, dashes, waves) start at multiples of their period from this x, so that they
    // continue across runs; pattern alignment is off on device painting.
    int32_t PatternOrigin = 0;
    bool AlignPatterns = true;
    // Words-only underlines: the x of character boundary n and the line's characters (index n of
    // the line is Text[n]).
    std::function<int32_t(int32_t)> CharX;
    std::u16string_view Text;
};

// The figures of one (joined) segment, effects included, in drawing order.
std::vector<TDecoPiece> UnderlinePieces(const TUnderlineSegment& segment, const TUnderlineContext& context);
// Joins, builds and draws the segments of a line.
void PaintUnderlines(const TPaintOutput& out, const std::vector<TUnderlineSegment>& segments,
    const TUnderlineContext& context);
void DrawPieces(
    const TPaintOutput& out, const std::vector<TDecoPiece>& pieces, const TUnderlineContext& context);

// Strike-through bars of a run from left to right whose text top is `textTop`: a bar max(1, 7% of
// the ascent) thick at 70% of the ascent (60% for double strike-through only), the second bar of a
// double strike-through twice the thickness lower. The colour is the run's text colour.
std::vector<TRect> StrikeBars(
    const TCharFormat& format, int32_t left, int32_t right, int32_t textTop, int32_t ascent);

} // namespace vel
