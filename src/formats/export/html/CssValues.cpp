/*
 * Converts between the document's 0x00BBGGRR colour values and CSS text, and turns CSS line styles
 * into underline codes. Writing looks a value up among the basic names and falls back to hex
 * digits. Reading tries the hash form, then the rgb function, then a binary search of the name
 * table, and each path ends with red in the low byte. The parsers report failure through their
 * result and write the output argument on success alone, so a caller can load a default first.
 */
#include "formats/export/html/CssValues.h"

#include "platform/Rounding.h"
#include "services/numbers/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace vel {

namespace {

constexpr int32_t Rgb(uint32_t web)
{
    // Red and blue trade places while green stays: orange, 0xffa500, becomes 0x00a5ff. The masks
    // drop anything above 24 bits, so the result is never negative.
    return int32_t(((web >> 16) & 0xFF) | (web & 0xFF00) | ((web & 0xFF) << 16));
}

struct TCssColorName {
    std::string_view name;
    uint32_t web; // 0xRRGGBB
};

// The basic colours in the order in which a value finds its name.
constexpr std::array<TCssColorName, 16> kBasicColors = { {
    { "black", 0x000000 },
    { "green", 0x008000 },
    { "silver", 0xc0c0c0 },
    { "lime", 0x00ff00 },
    { "gray", 0x808080 },
    { "olive", 0x808000 },
    { "white", 0xffffff },
    { "yellow", 0xffff00 },
    { "maroon", 0x800000 },
    { "navy", 0x000080 },
    { "red", 0xff0000 },
    { "blue", 0x0000ff },
    { "purple", 0x800080 },
    { "teal", 0x008080 },
    { "fuchsia", 0xff00ff },
    { "aqua", 0x00ffff },
} };

// The colour keywords read from CSS, sorted by name.
constexpr std::array<TCssColorName, 139> kNamedColors = { {
    { "aliceblue", 0xf0f8ff },
    { "antiquewhite", 0xfaebd7 },
    { "aqua", 0x00ffff },
    { "aquamarine", 0x7fffd4 },
    { "azure", 0xf0ffff },
    { "beige", 0xf5f5dc },
    { "bisque", 0xffe4c4 },
    { "black", 0x000000 },
    { "blanchedalmond", 0xffebcd },
    { "blue", 0x0000ff },
    { "blueviolet", 0x8a2be2 },
    { "brown", 0xa52a2a },
    { "burlywood", 0xdeb887 },
    { "cadetblue", 0x5f9ea0 },
    { "chartreuse", 0x7fff00 },
    { "chocolate", 0xd2691e },
    { "coral", 0xff7f50 },
    { "cornflowerblue", 0x6495ed },
    { "cornsilk", 0xfff8dc },
    { "crimson", 0xdc143c },
    { "cyan", 0x00ffff },
    { "darkblue", 0x00008b },
    { "darkcyan", 0x008b8b },
    { "darkgray", 0xa9a9a9 },
    { "darkgreen", 0x006400 },
    { "darkkhaki", 0xbdb76b },
    { "darkmagenta", 0x8b008b },
    { "darkolivegreen", 0x556b2f },
    { "darkorange", 0xff8c00 },
    { "darkorchid", 0x9932cc },
    { "darkred", 0x8b0000 },
    { "darksalmon", 0xe9967a },
    { "darkseagreen", 0x8fbc8f },
    { "darkslateblue", 0x483d8b },
    { "darkslategray", 0x2f4f4f },
    { "darkturquoise", 0x00ced1 },
    { "darkviolet", 0x9400d3 },
    { "deeppink", 0xff1493 },
    { "deepskyblue", 0x00bfff },
    { "dimgray", 0x696969 },
    { "dodgerblue", 0x1e90ff },
    { "firebrick", 0xb22222 },
    { "floralwhite", 0xfffaf0 },
    { "forestgreen", 0x228b22 },
    { "fuchsia", 0xff00ff },
    { "gainsboro", 0xdcdcdc },
    { "ghostwhite", 0xf8f8ff },
    { "gold", 0xffd700 },
    { "goldenrod", 0xdaa520 },
    { "gray", 0x808080 },
    { "green", 0x008000 },
    { "greenyellow", 0xadff2f },
    { "honeydew", 0xf0fff0 },
    { "hotpink", 0xff69b4 },
    { "indianred", 0xcd5c5c },
    { "indigo", 0x4b0082 },
    { "ivory", 0xfffff0 },
    { "khaki", 0xf0e68c },
    { "lavender", 0xe6e6fa },
    { "lavenderblush", 0xfff0f5 },
    { "lawngreen", 0x7cfc00 },
    { "lemonchiffon", 0xfffacd },
    { "lightblue", 0xadd8e6 },
    { "lightcoral", 0xf08080 },
    { "lightcyan", 0xe0ffff },
    { "lightgoldenrodyellow", 0xfafad2 },
    { "lightgray", 0xd3d3d3 },
    { "lightgreen", 0x90ee90 },
    { "lightpink", 0xffb6c1 },
    { "lightsalmon", 0xffa07a },
    { "lightseagreen", 0x20b2aa },
    { "lightskyblue", 0x87cefa },
    { "lightslategray", 0x778899 },
    { "lightsteelblue", 0xb0c4de },
    { "lightyellow", 0xffffe0 },
    { "lime", 0x00ff00 },
    { "limegreen", 0x32cd32 },
    { "linen", 0xfaf0e6 },
    { "magenta", 0xff00ff },
    { "maroon", 0x800000 },
    { "mediumaquamarine", 0x66cdaa },
    { "mediumblue", 0x0000cd },
    { "mediumorchid", 0xba55d3 },
    { "mediumpurple", 0x9370db },
    { "mediumseagreen", 0x3cb371 },
    { "mediumslateblue", 0x7b68ee },
    { "mediumspringgreen", 0x00fa9a },
    { "mediumturquoise", 0x48d1cc },
    { "mediumvioletred", 0xc71585 },
    { "midnightblue", 0x191970 },
    { "mintcream", 0xf5fffa },
    { "mistyrose", 0xffe4e1 },
    { "moccasin", 0xffe4b5 },
    { "navajowhite", 0xffdead },
    { "navy", 0x000080 },
    { "oldlace", 0xfdf5e6 },
    { "olive", 0x808000 },
    { "olivedrab", 0x6b8e23 },
    { "orange", 0xffa500 },
    { "orangered", 0xff4500 },
    { "orchid", 0xda70d6 },
    { "palegoldenrod", 0xeee8aa },
    { "palegreen", 0x98fb98 },
    { "paleturquoise", 0xafeeee },
    { "palevioletred", 0xdb7093 },
    { "papayawhip", 0xffefd5 },
    { "peachpuff", 0xffdab9 },
    { "peru", 0xcd853f },
    { "pink", 0xffc0cb },
    { "plum", 0xdda0dd },
    { "powderblue", 0xb0e0e6 },
    { "purple", 0x800080 },
    { "red", 0xff0000 },
    { "rosybrown", 0xbc8f8f },
    { "royalblue", 0x4169e1 },
    { "saddlebrown", 0x8b4513 },
    { "salmon", 0xfa8072 },
    { "sandybrown", 0xf4a460 },
    { "seagreen", 0x2e8b57 },
    { "seashell", 0xfff5ee },
    { "sienna", 0xa0522d },
    { "silver", 0xc0c0c0 },
    { "skyblue", 0x87ceeb },
    { "slateblue", 0x6a5acd },
    { "slategray", 0x708090 },
    { "snow", 0xfffafa },
    { "springgreen", 0x00ff7f },
    { "steelblue", 0x4682b4 },
    { "tan", 0xd2b48c },
    { "teal", 0x008080 },
    { "thistle", 0xd8bfd8 },
    { "tomato", 0xff6347 },
    { "turquoise", 0x40e0d0 },
    { "violet", 0xee82ee },
    { "wheat", 0xf5deb3 },
    { "white", 0xffffff },
    { "whitesmoke", 0xf5f5f5 },
    { "yellow", 0xffff00 },
    { "yellowgreen", 0x9acd32 },
} };

constexpr bool SortedByName()
{
    // The comparison is strict, so a name entered twice fails the check just as a misplaced one
    // does.
    for (size_t i = 1; i < kNamedColors.size(); ++i)
        if (!(kNamedColors[i - 1].name < kNamedColors[i].name))
            return false;
    return true;
}
// ParseCssColor finds names by binary search, which could miss entries in an unsorted table, so a
// wrong order stops the build here.
static_assert(SortedByName());

// A decimal integer with nothing else around it, or -1.
int32_t ParseComponent(std::string_view text)
{
    // Empty text and numbers too large for 32 bits give an error, and "12.5" stops at the point,
    // so the end check turns it down. "-5" does come back as -5, which is why the caller tests for
    // a range and not just for -1.
    int32_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return -1;
    return value;
}

bool ParseRgbFunction(std::string_view text, int32_t& colour)
{
    // Cutting 4 characters in front and 1 behind removes "rgb(" and the bracket. ParseCssColor has
    // checked the length, without which size() - 5 could wrap around.
    std::string inner;
    for (char c : text.substr(4, text.size() - 5))
        if (c != ' ' && c != '\t')
            inner += c;
    // The parts are views into `inner`, which must stay unchanged while they are in use.
    std::vector<std::string_view> parts;
    std::string_view rest = inner;
    for (;;) {
        const size_t comma = rest.find(',');
        // At the last part `comma` is npos and substr takes all that is left. A trailing comma
        // adds an empty part, so "1,2,3," counts four and is refused below.
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() != 3)
        return false;
    int32_t components[3] = { -1, -1, -1 };
    for (int i = 2; i >= 0; --i) {
        std::string_view part = parts[size_t(i)];
        const bool percent = !part.empty() && part.back() == '%';
        if (percent)
            part.remove_suffix(1);
        int32_t value = ParseComponent(part);
        // 20% becomes 255 * 20 / 100 = 51, and 100% becomes 255.
        if (percent && value >= 0 && value <= 100)
            value = MulDiv(255, value, 100);
        if (value >= 0 && value <= 255)
            components[i] = value;
    }
    if (components[0] < 0 || components[1] < 0 || components[2] < 0)
        return false;
    // Red lands in the low byte: 255, 165, 0 gives 0x00a5ff. Nothing is stored before this point,
    // so a refused text leaves `colour` as it was.
    colour = components[0] | components[1] << 8 | components[2] << 16;
    return true;
}

} // namespace

std::string ColorToCssHex(int32_t colour)
{
    // Eight characters hold the hash, six digits and the closing zero; masking each part to one
    // byte keeps it at two digits. 0x00a5ff is written as "#ffa500".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
        unsigned((colour >> 16) & 0xFF));
    return text;
}

std::string ColorToCss(int32_t colour)
{
    // The whole value is compared, so one with bits set above the low 24 matches no name and is
    // written as the hex digits of its lower three bytes.
    for (const TCssColorName& basic : kBasicColors)
        if (Rgb(basic.web) == colour)
            return std::string(basic.name);
    return ColorToCssHex(colour);
}

bool ParseCssColor(std::string_view text, int32_t& colour)
{
    // The short form "#fff" does not enter here; it falls through to the names and fails there.
    if (text.size() > 6 && text[0] == '#') {
        const int32_t value = HexToInt(text.substr(1));
        if (value == kHexInvalid)
            return false;
        colour = Rgb(uint32_t(value));
        return true;
    }
    // "rgb(0,0,0)" is the shortest text that can be valid, at ten characters.
    if (text.size() > 9 && text.substr(0, 4) == "rgb(" && text.back() == ')')
        return ParseRgbFunction(text, colour);
    const auto it = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), text,
        [](const TCssColorName& entry, std::string_view name) { return entry.name < name; });
    // The search yields the first name not less than the text, which need not be equal: "grey"
    // arrives at "honeydew" and is refused.
    if (it == kNamedColors.end() || it->name != text)
        return false;
    colour = Rgb(it->web);
    return true;
}

bool ParseTextDecorationStyle(std::string_view text, int32_t& style)
{
    static constexpr std::pair<std::string_view, int32_t> kStyles[]
        = { { "wavy", 11 }, { "solid", 1 }, { "dotted", 4 }, { "double", 3 }, { "dashed", 7 } };
    for (const auto& [name, code] : kStyles) {
        // The comparison is exact, so capitals or several keywords in one text do not match, and
        // `style` keeps the caller's value.
        if (name == text) {
            style = code;
            return true;
        }
    }
    return false;
}

} // namespace vel
