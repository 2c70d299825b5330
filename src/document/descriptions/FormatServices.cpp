/*
 * Answers questions about fonts, colours and hot keys for code that puts formats into words,
 * asking the font and colour managers first. Where a manager is absent, the methods fall back to
 * an empty name, false or the written-out colour value. BorderWidthToText stands apart and works
 * from its argument alone.
 */
#include "document/descriptions/FormatServices.h"

#include "document/colors/ColorManager.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"

namespace vel {

std::u16string IFormatServices::FontFaceName(TFontHandle font) const
{
    const TFontManager* fonts = FontManager();
    const TRegFont* entry = fonts ? fonts->Font(font) : nullptr;
    return entry ? entry->Name : std::u16string();
}

bool IFormatServices::IsSymbolFontName(const std::u16string& faceName) const
{
    const TFontManager* fonts = FontManager();
    const TRegFont* entry = fonts ? fonts->FindFont(faceName) : nullptr;
    return entry && entry->IsSymbol;
}

std::string IFormatServices::ColorName(int32_t color) const
{
    if (const TColorManager* colors = ColorManager())
        return colors->GetColorName(TColor(uint32_t(color)));
    // Without the colour manager (tools that run without the engine) the value itself names it.
    if (color == kAutoColor)
        return "Auto";
    // The lowest byte is red, so 0x00FF8000 gives "RGB(0,128,255)".
    const auto c = uint32_t(color);
    return "RGB(" + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + ","
        + std::to_string((c >> 16) & 0xFF) + ")";
}

std::string IFormatServices::HotKeyToText(uint32_t hotKey) const
{
    return "#" + std::to_string(hotKey);
}

bool IFormatServices::AltKeyHeld() const
{
    return false;
}

std::string BorderWidthToText(int32_t widthTwips)
{
    // A twip is five hundredths of a point: 26 twips make 130 hundredths.
    if (widthTwips % 5 != 0)
        return FormatHundredths(widthTwips * 5);
    const int32_t points = widthTwips / 20;
    const int32_t rest = widthTwips % 20;
    // A pure fraction gets no leading zero (15 twips give "3/4"), yet a width of 0 still gives
    // "0".
    std::string text = points != 0 || rest == 0 ? std::to_string(points) : std::string();
    static const char* const kQuarters[] = { "", "1/4", "1/2", "3/4" };
    if (rest > 0) {
        if (!text.empty())
            text += ' ';
        text += kQuarters[rest / 5];
    }
    return text;
}

} // namespace vel
