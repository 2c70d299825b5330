// The line painter: draws one laid-out line of a paragraph at a device position, in up to three
// passes (background, text, over text), to the screen surface, a printer canvas or the PDF export.
// Selected text is not filled here: its rectangles go to the document's highlight regions, which
// the view painter blends over the finished picture.
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>

namespace vel {

class TDoc;
class TLine;
class TPar;

enum TPaintPass : uint8_t { ppBackground = 1, ppText = 2, ppOverText = 4, ppAllPasses = 7 };

// x is the device x of the line's box, y the device y of the line's top.
void PaintLine(TLine& line, TCanvas& canvas, int32_t x, int32_t y, uint8_t passes);

// The x offset in device pixels of character boundary n of the line (its layout position at the
// document's zoom).
int32_t LineCharPixelX(const TLine& line, int32_t n);
// The line's height and top space in device pixels at the document's zoom.
int32_t LinePixelHeight(const TLine& line);
// The page of a placed line and its top in that page's pixels; false when the line sits in no page.
bool PlacedLineTop(const TLine& line, int32_t& page, int32_t& top);
// The offset of the line's baseline below its top, in device pixels.
int32_t LineBaselineOffset(const TLine& line);

// False when a character other than a page or column break stands before the line in its paragraph,
// or when the line holds only such a break.
bool IsFirstContentLine(const TLine& line);
// The selection is exactly one inline-shape character and it lies on this line: the shape shows its
// handles instead of a highlight. `at` receives its offset in the line.
bool LineHoldsSelectedShape(const TDoc& doc, const TLine& line, int32_t* at = nullptr);
// The paragraph has a non-empty list label that this line shows.
bool LineShowsListLabel(const TLine& line);

// How misspelled words are marked on the screen (the spelling settings fill it in).
struct TSpellingMarkOptions {
    bool Show = true; // background checking and its marks are on
    TColor Colour = 0x0000FF;
    int AntiAlias = 2; // 0-4
};
TSpellingMarkOptions& SpellingMarkOptions();

// Painter options from the view settings.
struct TPaintOptions {
    // Headers and footers are drawn pale while the body is edited, and the body while a header or
    // footer is.
    bool Dimming = true;
    // Table gridlines are drawn even in a page painted as printed (the clip library's table previews).
    bool PreviewGridlines = false;
};
TPaintOptions& PaintOptions();

// Whether the document paints for a printer or the PDF export rather than the screen.
bool IsDevicePainting(const TDoc& doc);
// Formatting marks (paragraph marks, tab arrows, break labels) are shown on the screen.
bool FormattingMarksShown(const TDoc& doc);

} // namespace vel
