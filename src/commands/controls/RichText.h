// The text of the rich viewer: a short read-only text with inline style tags written as "^" and one
// letter, wrapped to a width so that short words stay glued to what follows them. This part knows
// no window: the viewer hands in how wide a piece of text is in a style.
//
// Tags: ^d default style, ^b bold, ^i italic, ^u underline (each toggles), ^A automatic colour,
// ^R red, ^B blue, ^G green, ^C cornflower blue, ^D crimson, ^p end of the line. A caret followed
// by any other character is dropped together with that character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum TRichTag : int {
    rtDefault = 0,
    rtBold = 1,
    rtItalic = 2,
    rtUnderline = 3,
    rtAutoColor = 4,
    rtRed = 5,
    rtBlue = 6,
    rtGreen = 7,
    rtCornflower = 8,
    rtCrimson = 9,
    rtParagraph = 10,
};

// The tag a letter after "^" stands for, -1 for none.
int RichTagOf(char16_t letter);
// The RGB colour of colour numbers 5-9 (0xRRGGBB); 4 is the system's tooltip text colour.
uint32_t RichTagColor(int colorNumber);

struct TRichStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    uint8_t color = rtAutoColor;

    bool operator==(const TRichStyle&) const = default;
};
void ApplyRichTag(TRichStyle& style, int tag);

// Glues what should not be parted: in an English interface the articles " The ", " An " and " A "
// keep their following word, and a space followed by punctuation, a symbol or a tag becomes a
// no-break space.
std::u16string PrepareRichText(std::u16string_view text, bool englishInterface);

// How wide a run of text (no tags in it) is in a style, and how tall a line of it is.
class IRichTextMeasure {
public:
    virtual ~IRichTextMeasure() = default;
    virtual int Width(std::u16string_view text, const TRichStyle& style) = 0;
    virtual int Height(const TRichStyle& style) = 0;
};

struct TRichLine {
    TRichStyle startStyle;
    size_t start = 0; // in the prepared text
    size_t count = 0; // characters, tags included
    int width = 0;
};

struct TRichLayout {
    std::vector<TRichLine> lines;
    int lineHeight = 0;
};

// Breaks the prepared text into lines no wider than `width` where it can (a single chunk wider than
// the width keeps a line of its own).
TRichLayout LayoutRichText(std::u16string_view text, int width, IRichTextMeasure& measure);

// One run of a line to draw: text in one style at a horizontal offset from the line's start.
struct TRichRun {
    std::u16string text;
    TRichStyle style;
    int x = 0;
};
std::vector<TRichRun> RichLineRuns(
    std::u16string_view text, const TRichLine& line, IRichTextMeasure& measure);

// The narrowest width between `minimum` and `current` at which the text takes no more lines than at
// `current` (by bisection).
int ShrinkRichTextWidth(std::u16string_view text, int minimum, int current, IRichTextMeasure& measure);

} // namespace vel
