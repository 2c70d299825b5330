// The named colours: the extended colour keywords of the web, one name per distinct value, written as
// capitalised words, sorted by the program's colour value (0x00BBGGRR).
#include "document/colors/ColorManager.h"

namespace vel {

namespace {

// Values are written as the web writes them (0xRRGGBB) and turned into colour values here.
constexpr TColor Web(uint32_t rgb)
{
    // Each cast keeps the low byte of the shifted value. For 0xFF8C00 the parts are red FF, green
    // 8C and blue 00, which gives the colour value 0x008CFF. The function must stay constexpr,
    // since the table built from it is checked while compiling.
    return RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// Blue weighs most in the order, then green, then red, so the web notation looks unsorted: Red
// (0x0000FF as a colour value) precedes Orange Red (0x0045FF), and Blue (0xFF0000) comes near the
// end. To place a new colour, swap its bytes first: web 0x102030 becomes 0x302010 and belongs
// between Green Yellow (0x2FFFAD) and Lime Green (0x32CD32). Keywords that share a value appear
// once, so Aqua stands for Cyan too, and Magenta for Fuchsia. The count 139 is also part of the
// type NamedColors returns and must change in the header as well.
constexpr std::array<TNamedColor, 139> kNamed = { {
    { Web(0x000000), "Black" },
    { Web(0x800000), "Maroon" },
    { Web(0x8B0000), "Dark Red" },
    { Web(0xFF0000), "Red" },
    { Web(0xFF4500), "Orange Red" },
    { Web(0x006400), "Dark Green" },
    { Web(0x008000), "Green" },
    { Web(0x808000), "Olive" },
    { Web(0xFF8C00), "Dark Orange" },
    { Web(0xFFA500), "Orange" },
    { Web(0xFFD700), "Gold" },
    { Web(0x7CFC00), "Lawn Green" },
    { Web(0x00FF00), "Lime" },
    { Web(0x7FFF00), "Chartreuse" },
    { Web(0xFFFF00), "Yellow" },
    { Web(0xB8860B), "Dark Golden Rod" },
    { Web(0x8B4513), "Saddle Brown" },
    { Web(0xD2691E), "Chocolate" },
    { Web(0xDAA520), "Golden Rod" },
    { Web(0xB22222), "Fire Brick" },
    { Web(0x228B22), "Forest Green" },
    { Web(0x6B8E23), "Olive Drab" },
    { Web(0xA52A2A), "Brown" },
    { Web(0xA0522D), "Sienna" },
    { Web(0x556B2F), "Dark Olive Green" },
    { Web(0xADFF2F), "Green Yellow" },
    { Web(0x32CD32), "Lime Green" },
    { Web(0x9ACD32), "Yellow Green" },
    { Web(0xDC143C), "Crimson" },
    { Web(0xCD853F), "Peru" },
    { Web(0xFF6347), "Tomato" },
    { Web(0x2F4F4F), "Dark Slate Gray" },
    { Web(0xFF7F50), "Coral" },
    { Web(0x2E8B57), "Sea Green" },
    { Web(0xCD5C5C), "Indian Red" },
    { Web(0xF4A460), "Sandy Brown" },
    { Web(0x696969), "Dim Gray" },
    { Web(0xBDB76B), "Dark Khaki" },
    { Web(0x191970), "Midnight Blue" },
    { Web(0x3CB371), "Medium Sea Green" },
    { Web(0xFA8072), "Salmon" },
    { Web(0xE9967A), "Dark Salmon" },
    { Web(0xFFA07A), "Light Salmon" },
    { Web(0x00FF7F), "Spring Green" },
    { Web(0x000080), "Navy" },
    { Web(0x800080), "Purple" },
    { Web(0x008080), "Teal" },
    { Web(0x808080), "Gray" },
    { Web(0xF08080), "Light Coral" },
    { Web(0x4B0082), "Indigo" },
    { Web(0xC71585), "Medium Violet Red" },
    { Web(0xDEB887), "Burly Wood" },
    { Web(0x00008B), "Dark Blue" },
    { Web(0x8B008B), "Dark Magenta" },
    { Web(0x483D8B), "Dark Slate Blue" },
    { Web(0x008B8B), "Dark Cyan" },
    { Web(0xD2B48C), "Tan" },
    { Web(0xF0E68C), "Khaki" },
    { Web(0xBC8F8F), "Rosy Brown" },
    { Web(0x8FBC8F), "Dark Sea Green" },
    { Web(0x708090), "Slate Gray" },
    { Web(0x90EE90), "Light Green" },
    { Web(0xFF1493), "Deep Pink" },
    { Web(0xDB7093), "Pale Violet Red" },
    { Web(0x98FB98), "Pale Green" },
    { Web(0x663399), "Rebecca Purple" },
    { Web(0x778899), "Light Slate Gray" },
    { Web(0x00FA9A), "Medium Spring Green" },
    { Web(0x5F9EA0), "Cadet Blue" },
    { Web(0xA9A9A9), "Dark Gray" },
    { Web(0x20B2AA), "Light Sea Green" },
    { Web(0x66CDAA), "Medium Aqua Marine" },
    { Web(0xEEE8AA), "Pale Golden Rod" },
    { Web(0xFFDEAD), "Navajo White" },
    { Web(0xF5DEB3), "Wheat" },
    { Web(0xFF69B4), "Hot Pink" },
    { Web(0x4682B4), "Steel Blue" },
    { Web(0xFFE4B5), "Moccasin" },
    { Web(0xFFDAB9), "Peach Puff" },
    { Web(0xC0C0C0), "Silver" },
    { Web(0xFFB6C1), "Light Pink" },
    { Web(0xFFE4C4), "Bisque" },
    { Web(0xFFC0CB), "Pink" },
    { Web(0x9932CC), "Dark Orchid" },
    { Web(0x48D1CC), "Medium Turquoise" },
    { Web(0x0000CD), "Medium Blue" },
    { Web(0x6A5ACD), "Slate Blue" },
    { Web(0xFFEBCD), "Blanched Almond" },
    { Web(0xFFFACD), "Lemon Chiffon" },
    { Web(0x40E0D0), "Turquoise" },
    { Web(0x00CED1), "Dark Turquoise" },
    { Web(0xFAFAD2), "Light Golden Rod Yellow" },
    { Web(0x9400D3), "Dark Violet" },
    { Web(0xBA55D3), "Medium Orchid" },
    { Web(0xD3D3D3), "Light Gray" },
    { Web(0x7FFFD4), "Aquamarine" },
    { Web(0xFFEFD5), "Papaya Whip" },
    { Web(0xDA70D6), "Orchid" },
    { Web(0xFAEBD7), "Antique White" },
    { Web(0xD8BFD8), "Thistle" },
    { Web(0x9370DB), "Medium Purple" },
    { Web(0xDCDCDC), "Gainsboro" },
    { Web(0xF5F5DC), "Beige" },
    { Web(0xFFF8DC), "Cornsilk" },
    { Web(0xDDA0DD), "Plum" },
    { Web(0xB0C4DE), "Light Steel Blue" },
    { Web(0xFFFFE0), "Light Yellow" },
    { Web(0x4169E1), "Royal Blue" },
    { Web(0xFFE4E1), "Misty Rose" },
    { Web(0x8A2BE2), "Blue Violet" },
    { Web(0xADD8E6), "Light Blue" },
    { Web(0xB0E0E6), "Powder Blue" },
    { Web(0xFAF0E6), "Linen" },
    { Web(0xFDF5E6), "Old Lace" },
    { Web(0x87CEEB), "Sky Blue" },
    { Web(0x6495ED), "Cornflower Blue" },
    { Web(0x7B68EE), "Medium Slate Blue" },
    { Web(0xEE82EE), "Violet" },
    { Web(0xAFEEEE), "Pale Turquoise" },
    { Web(0xFFF5EE), "Sea Shell" },
    { Web(0xFFFAF0), "Floral White" },
    { Web(0xF0FFF0), "Honey Dew" },
    { Web(0xFFFFF0), "Ivory" },
    { Web(0xFFF0F5), "Lavender Blush" },
    { Web(0xF5F5F5), "White Smoke" },
    { Web(0x87CEFA), "Light Sky Blue" },
    { Web(0xE6E6FA), "Lavender" },
    { Web(0xFFFAFA), "Snow" },
    { Web(0xF5FFFA), "Mint Cream" },
    { Web(0x0000FF), "Blue" },
    { Web(0xFF00FF), "Magenta" },
    { Web(0x1E90FF), "Dodger Blue" },
    { Web(0x00BFFF), "Deep Sky Blue" },
    { Web(0xF0F8FF), "Alice Blue" },
    { Web(0xF8F8FF), "Ghost White" },
    { Web(0x00FFFF), "Aqua" },
    { Web(0xE0FFFF), "Light Cyan" },
    { Web(0xF0FFFF), "Azure" },
    { Web(0xFFFFFF), "White" },
} };

// Evaluated by the compiler through the static_assert below, so a misplaced row stops the build
// instead of making some names impossible to find at run time. It also catches a count that is
// larger than the list: the rows left over would have value 0, which does not exceed White before
// them.
constexpr bool IsSortedByValue()
{
    // Starts at 1 because each row is compared with the one before it; checking neighbours is
    // enough to prove the whole order. The test is >= so that equal values fail too, as a search
    // could otherwise land on either of two names. With Lime (0x00FF00) placed before Lawn Green
    // (0x00FC7C), the pair fails and the result is false.
    for (size_t i = 1; i < kNamed.size(); ++i)
        if (kNamed[i - 1].value >= kNamed[i].value)
            return false;
    return true;
}
// The name look-up is a binary search: the table must stay in ascending, distinct order.
static_assert(IsSortedByValue());

} // namespace

// Hands out the table itself, which lives as long as the program, so callers may keep the
// reference and the name pointers.
const std::array<TNamedColor, 139>& NamedColors()
{
    // The values have a zero top byte. The automatic colour 0xFF000000 therefore equals no row,
    // although its lower three bytes are those of Black, and a caller has to treat it separately
    // before or after the search.
    return kNamed;
}

} // namespace vel
