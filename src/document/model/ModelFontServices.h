// IModelFontServices: what the paragraph model needs to know about fonts, without depending on the
// font registry. An engine service (services/EngineServices.h); the font manager implements it.
#pragma once

#include "document/model/HandleRegistry.h"
#include "services/EngineServices.h"

#include <cstdint>

namespace vel {

class IModelFontServices {
public:
    virtual ~IModelFontServices() = default;

    // The program's default font entry (the font of GetDefaultCharFormatWithFont).
    virtual TFontHandle DefaultFont() const = 0;
    // True when the entry is a symbol font (its text is drawn and exported as symbols).
    virtual bool IsSymbolFont(TFontHandle font) const = 0;
    // False for a font a document names that is not installed on this machine.
    virtual bool IsInstalledFont(TFontHandle font) const = 0;
    // Records that the document with this serial number uses the (not installed) font; each number
    // is kept once.
    virtual void AddFontUser(TFontHandle font, int32_t docSerial) = 0;
    // The font that draws the character when `font` has no glyph for it: `font` itself when it has
    // one, else the first fallback or installed font that has, else kNilHandle. The fonts a
    // document uses are not searched.
    virtual TFontHandle FindFontForChar(char32_t ch, TFontHandle font) = 0;
};

// The installed engine service.
inline IModelFontServices& ModelFontServices()
{
    return EngineService<IModelFontServices>();
}

} // namespace vel
