// Breaking a paragraph's content into one line: measuring every glyph with the current font,
// applying format changes, tabs, breaks, inline objects and hyphenation, and deciding where the line
// ends; then aligning it and computing its height.
#pragma once

#include "document/layout/lines/Line.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TPar;

// The floating objects a paragraph flows beside, and the row being fitted (owned by the box flow).
struct TWrapContext {
    std::vector<TRect> Obstacles; // twips, in the box's frame
    int32_t Y = int32_t(0x80000000u);
    std::vector<TRect> Pieces; // the current row's pieces
    int32_t X = 0;
    int32_t Right = 0;
    int32_t RowHeight = 0;
    int32_t MinWidth = 1;
};

// A place in a paragraph's content and the bytes left after it.
struct TContentCursor {
    size_t Offset = 0;
    size_t End = 0;
    size_t Left() const { return End > Offset ? End - Offset : 0; }
};

// Fills one line from the cursor on and advances the cursor past what the line consumed. `text` holds
// the characters of the paragraph's positions from the line's first on (the whole paragraph's when
// the line may break before its content ends; hyphenation looks at whole words). The measuring state
// must be set up for the paragraph (BeginParMeasuring) with the format in force at the cursor.
void BreakLine(TLine& line, TContentCursor& cursor, TParChars text, TWrapContext* wrap);

// Aligns the line and computes its height in twips.
void FinishLine(TLine& line, const char16_t* text);

// The space above a paragraph's line in twips (space before and top border on its first line).
int32_t LineTopSpace(const TLine& line);
// Twips below the paragraph taken by its bottom border (or the between border inside a group).
int32_t BottomBorderSpace(const TPar& par);

bool LineEndsWithBreak(const TLine& line);
bool LineEndsWithPageOrColumnBreak(const TLine& line);
bool IsLoneBreakLine(const TLine& line);

} // namespace vel
