/*
 * Turns the UTF-16 attribute text of XML elements into integers, flags, strings and colours. Each
 * lookup goes through FindDocxAttr, so a null node counts as a missing attribute for all the
 * readers. The parsers work on text alone and report bad input by an empty optional or the
 * automatic colour. Nothing is kept between calls.
 */
#include "formats/import/docx/DocxAttributes.h"

#include "containers/ooxml/OoxmlValues.h"
#include "containers/xml/Xml.h"
#include "document/model/CharFormat.h"

#include <algorithm>
#include <limits>

namespace vel {

bool FindDocxAttr(const TXML* node, std::string_view name, std::u16string_view& value)
{
    return node && node->FindAttr(name, value);
}

bool HasDocxAttr(const TXML* node, std::string_view name)
{
    std::u16string_view value;
    return FindDocxAttr(node, name, value);
}

// Works per UTF-16 unit, so a character outside the basic plane, stored as a surrogate pair, gives
// two question marks.
std::string DocxAttrAscii(const TXML* node, std::string_view name)
{
    std::u16string_view value;
    std::string out;
    if (!FindDocxAttr(node, name, value))
        return out;
    out.reserve(value.size());
    for (const char16_t c : value)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

std::u16string DocxAttrText(const TXML* node, std::string_view name)
{
    std::u16string_view value;
    if (!FindDocxAttr(node, name, value))
        return {};
    return std::u16string(value);
}

bool EqualsAscii(std::u16string_view text, std::string_view ascii)
{
    if (text.size() != ascii.size())
        return false;
    // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended where
    // char is signed.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != char16_t(static_cast<unsigned char>(ascii[i])))
            return false;
    return true;
}

bool DocxAttrIs(const TXML* node, std::string_view name, std::string_view value)
{
    std::u16string_view found;
    return FindDocxAttr(node, name, found) && EqualsAscii(found, value);
}

std::optional<int32_t> ParseDocxInt(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const size_t first = i;
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Saturating at 2147483648 keeps the product far inside 64 bits however many digits
        // follow, while the loop still consumes them all.
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), kLimit);
        ++i;
    }
    if (i == first)
        return std::nullopt;
    if (negative)
        value = -value;
    // The lower bound is one above the 32-bit minimum, so "-99999999999" gives -2147483647 and the
    // minimum itself is never returned.
    return int32_t(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<int32_t>::max()));
}

int32_t DocxAttrInt(const TXML* node, std::string_view name, int32_t defaultValue)
{
    std::u16string_view value;
    if (!FindDocxAttr(node, name, value))
        return defaultValue;
    return ParseDocxInt(value).value_or(defaultValue);
}

namespace {

// The comparison is case-sensitive: "True" and "ON" count as false.
bool IsTrueText(std::u16string_view value)
{
    return EqualsAscii(value, "1") || EqualsAscii(value, "on") || EqualsAscii(value, "true");
}

} // namespace

// A null element also reads as true, so the caller has to know that the element is there.
bool ReadBoolVal(const TXML* element)
{
    std::u16string_view value;
    if (!FindDocxAttr(element, "w:val", value))
        return true;
    return IsTrueText(value);
}

void ReadBoolAttr(const TXML* node, std::string_view name, uint8_t& target)
{
    std::u16string_view value;
    if (FindDocxAttr(node, name, value))
        target = IsTrueText(value) ? 1 : 0;
}

int32_t ParseOoxmlColor(std::u16string_view text)
{
    if (text.size() != 6)
        return kAutoColor;
    uint32_t rgb = 0;
    for (const char16_t c : text) {
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f')
            digit = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            digit = uint32_t(c - u'A' + 10);
        else
            return kAutoColor;
        // Each digit shifts the earlier ones up by four bits: "FF8000" builds 0xFF8000, which is
        // returned with red and blue swapped as 0x0080FF.
        rgb = rgb << 4 | digit;
    }
    // RRGGBB as written; the model keeps colours as 0x00BBGGRR.
    return int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

std::optional<int32_t> ParseVmlColor(const std::string& value)
{
    if (value.size() >= 7 && value[0] == '#') {
        std::u16string hex;
        for (size_t i = 1; i < 7; ++i)
            hex.push_back(char16_t(value[i]));
        const int32_t colour = ParseOoxmlColor(hex);
        // A parsed colour has a zero top byte, so it cannot be mistaken for the automatic colour,
        // which here only means bad digits.
        if (colour != kAutoColor)
            return colour;
        return std::nullopt;
    }
    // Only the part before the first space is looked up, so "red [10]" is tried as "red"; without
    // a space the whole text is used.
    const std::string name = value.substr(0, value.find(' '));
    if (const auto named = LookupVmlNamedColor(name))
        return int32_t(*named);
    return std::nullopt;
}

} // namespace vel
