// IFormatServices: what the format descriptions, the style texts and the field instructions need to
// know about fonts, colour names, hot keys and the keyboard. The base answers from the font and colour
// managers; hot-key texts and the keyboard belong to the command and window layers above, which derive
// from it. An engine service (services/EngineServices.h).
#pragma once

#include "document/model/HandleRegistry.h"
#include "services/EngineServices.h"

#include <cstdint>
#include <string>

namespace vel {

class IFormatServices {
public:
    virtual ~IFormatServices() = default;

    // The face name of a registered font; empty when the handle names none or there is no font manager.
    virtual std::u16string FontFaceName(TFontHandle font) const;
    // True when the face name is that of a symbol font the font registry knows.
    virtual bool IsSymbolFontName(const std::u16string& faceName) const;
    // The display name of a colour ("Auto", a named colour, else "RGB(r,g,b)").
    virtual std::string ColorName(int32_t color) const;
    // The text of a hot-key code ("Ctrl+Shift+1"); the base writes the code in digits.
    virtual std::string HotKeyToText(uint32_t hotKey) const;
    // True while the user holds the Alt key (ruler dragging without the grid); the base says no.
    virtual bool AltKeyHeld() const;
};

// The installed engine service.
inline IFormatServices& FormatServices()
{
    return EngineService<IFormatServices>();
}

// A border width in twips as points: "1.3" for widths not a multiple of 5 twips, else the whole
// points followed by "1/4", "1/2" or "3/4" for a remainder of 5, 10 or 15 twips ("1 1/2", "3/4").
std::string BorderWidthToText(int32_t widthTwips);

} // namespace vel
