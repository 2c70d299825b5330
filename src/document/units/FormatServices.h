// IFormatServices: what the format descriptions, the style sheet and the field instructions need to
// know about fonts, colours, tab tables, lists, border sets and the keyboard, without depending on the
// managers that own them. Each manager installs its implementation at set-up; until then (and in tests)
// a neutral one answers from the records alone.
#pragma once

#include "document/model/HandleRegistry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// A tab stop as the description shows it: its position and alignment (0 left, 1 centred, 2 right,
// 3 decimal, 4 bar).
struct TTabStopInfo {
    int32_t position;
    int32_t alignment;
};

// The shape of the list a paragraph belongs to, as the description names it.
enum class TListShape : uint8_t { None, SingleLevelBulleted, SingleLevelNumbered, MultiLevel };

// One side of a border set: its width in twips (255 in the width byte = no border) and colour.
struct TBorderSideInfo {
    int32_t width = 255;
    int32_t color = 0;
};
inline constexpr int kBorderSideCount = 5; // left, top, right, bottom, inside

class IFormatServices {
public:
    virtual ~IFormatServices() = default;

    // The face name of a registered font; empty when the handle names none.
    virtual std::u16string FontFaceName(TFontHandle font) const;
    // True when the face name is that of a symbol font the font registry knows.
    virtual bool IsSymbolFontName(const std::u16string& faceName) const;
    // The display name of a colour ("Auto", a named colour, else "RGB(r,g,b)").
    virtual std::string ColorName(int32_t color) const;
    // The stops of a tab table of the tab-table pool; index 0 is the empty table.
    virtual std::vector<TTabStopInfo> TabStops(int32_t tabTableIndex) const;
    virtual TListShape ListShape(TListHandle list) const;
    virtual bool IsSingleLevelList(TListHandle list) const;
    // The first-line and left indents of a list level; false when the list or level is unknown.
    virtual bool ListLevelIndents(TListHandle list, int level, int32_t& firstIndent, int32_t& leftIndent) const;
    // The five sides of a border set of the shared table; false when the index is unknown.
    virtual bool BorderSides(int32_t borderSetIndex, std::array<TBorderSideInfo, kBorderSideCount>& sides) const;
    // The text of a hot-key code ("Ctrl+Shift+1").
    virtual std::string HotKeyToText(uint32_t hotKey) const;
    // True while the user holds the Alt key (ruler dragging without the grid).
    virtual bool AltKeyHeld() const;
};

// The installed services, or the neutral ones. Never null.
IFormatServices& FormatServices();
// Installs services (not owned; null restores the neutral ones).
void SetFormatServices(IFormatServices* services);

// A border width in twips as points: "1.3" for widths not a multiple of 5 twips, else the whole
// points followed by "1/4", "1/2" or "3/4" for a remainder of 5, 10 or 15 twips ("1 1/2", "3/4").
std::string BorderWidthToText(int32_t widthTwips);

} // namespace vel
