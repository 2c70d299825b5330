// The text of the hyper box, without a window: one wide string in which character codes below 32 are
// markup (links with hidden ids and hints, icons, check boxes, bold, colours, rules, pictures,
// indents and alignment). This part breaks it into lines for a width, collects its links and finds
// the character and the link under a point; the box widget measures characters and paints.
//
// Indices are 0-based positions in the text.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The markup codes.
namespace hb {
inline constexpr char16_t kLink = 1; // opens and closes a single-click link
inline constexpr char16_t kIdStart = 2; // the hidden id: decimal digits, optionally ":" and a parameter
inline constexpr char16_t kIdEnd = 3;
inline constexpr char16_t kHidden = 4; // a hidden part; right after a link's id it is the link's hint
inline constexpr char16_t kDoubleLink = 5; // opens and closes a link that reacts to double clicks only
inline constexpr char16_t kCollapse = 6; // a box with a minus
inline constexpr char16_t kExpand = 7; // a box with a plus
inline constexpr char16_t kUnchecked = 8;
// A checked check box. The language packs' "tab" escape gives the same code: the box has no tab
// stops, so a tab in a text shown here is a checked box, as the escapes' authors intend.
inline constexpr char16_t kChecked = 9;
inline constexpr char16_t kStub = 11; // the empty space of an icon
inline constexpr char16_t kBold = 12;
inline constexpr char16_t kBreak = 13;
inline constexpr char16_t kTextColor = 14; // 14 digits 14; 14 14 restores the box's colour
inline constexpr char16_t kGrayText = 15;
inline constexpr char16_t kBackColor = 16; // 16 digits 16; at a line's start also the line's background
inline constexpr char16_t kRule = 17;
inline constexpr char16_t kImage = 18; // 18 number 18: a glyph of the shared strip
inline constexpr char16_t kColorBox = 19; // 19 colour 19
inline constexpr char16_t kIndent = 20;
inline constexpr char16_t kBigIndent = 21;
inline constexpr char16_t kCenter = 22;
inline constexpr char16_t kRight = 23;
inline constexpr char16_t kNoBreakSpace = 0xA0;
} // namespace hb

// The glyphs (kImage numbers) drawn in code rather than cut from the strip, for the reports of the side
// panels: the spelling mark of a language, remove direct formatting, change the format, delete, include into
// the style, and the opener and closer of a list of fragments.
enum TDrawnGlyph : int {
    kGlyphSpellMark = 100,
    kGlyphRemoveFormat = 101,
    kGlyphFormat = 102,
    kGlyphDelete = 103,
    kGlyphInclude = 104,
    kGlyphExpandList = 105,
    kGlyphCollapseList = 106,
    kGlyphLastDrawn = 106,
};

struct THyperBoxHLink {
    bool doubleClick = false;
    int32_t start = 0; // index of the opening code
    int32_t end = 0; // index of the closing code; a character belongs to the link when start <= i < end
    int32_t id = 0;
    int32_t param = 0; // 0 when absent
    std::string hint; // UTF-8, empty when absent
    bool Holds(int32_t index) const { return index >= start && index < end; }
};

// The drawing state that carries from character to character and line to line.
struct THBState {
    bool bold = false;
    bool indent = false;
    bool bigIndent = false;
    bool center = false;
    bool right = false;
    bool gray = false;
    TColor text = 0;
    TColor back = RGBColor(255, 255, 255);
};

struct THBLine {
    int32_t first = 0;
    int32_t count = 0;
    int32_t width = 0;
    THBState start; // the state at the line's start
    // The line's own flags: a toggle that stands at the line's start.
    bool indent = false;
    bool bigIndent = false;
    bool center = false;
    bool right = false;
    TColor background = RGBColor(255, 255, 255);
    std::vector<int32_t> widths; // one per character of the line, 0 for markup
};

// Pixel sizes of the box's pieces (they follow the interface metrics).
struct THyperMetrics {
    int32_t iconWidth = 9;
    int32_t checkWidth = 13;
    int32_t pictureWidth = 16;
    int32_t colorBoxSize = 11;
    int32_t spacing = 4;
    int32_t smallIndent = 12;
    int32_t largeIndent = 28;
    int32_t textMargin = 4; // left and right of the text
    int32_t topMargin = 4;
    int32_t lineHeight = 16;
    TColor grayColor = RGBColor(0xA0, 0xA0, 0xA0);
};

// How wide a character is in the regular or bold font.
class IHyperMeasure {
public:
    virtual ~IHyperMeasure() = default;
    virtual int32_t CharWidth(char16_t c, bool bold) = 0;
};

// Breaks the text into lines of at most `width` pixels (the width already less the margins). Every
// line takes at least one character, icon or picture, so the layout always ends.
std::vector<THBLine> LayoutHyperText(std::u16string_view text, int32_t width, const THyperMetrics& metrics,
    IHyperMeasure& measure, const THBState& initial);

// Every link of the text, in the order they close.
std::vector<THyperBoxHLink> CollectHyperLinks(std::u16string_view text);
// The link that holds the index (links never overlap); null for none.
const THyperBoxHLink* HyperLinkAt(const std::vector<THyperBoxHLink>& links, int32_t index);

// Where a line's first character stands, from the box's text margin: indents and alignment.
int32_t HyperLineStartX(const THBLine& line, int32_t width, const THyperMetrics& metrics);
// The text index under a point of the box; -1 for none. `visible` lines are shown from `scroll` on.
int32_t HyperIndexAtPoint(const std::vector<THBLine>& lines, int32_t width, const THyperMetrics& metrics,
    int32_t x, int32_t y, int32_t scroll, int32_t visible, int32_t horizontalOffset);

// A decimal number read from digits (a "-" may lead); false for no digits or more than 32 bits.
bool ReadHyperNumber(std::u16string_view digits, int32_t& value);

// Code 1, code 2, the id, code 3, the text, code 1.
std::u16string MakeHyperBoxLink(int32_t id, std::u16string_view text);
// Code 1, code 2, the id, ":", the parameter, code 3, the text, code 1.
std::u16string MakeHyperBoxLinkParam(int32_t id, int32_t param, std::u16string_view text);

// True for the ideographs after which a line may break without a space.
bool IsCjkBreakAfter(char16_t c);

} // namespace vel
