/*
 * Looks up names in a sorted table and turns attribute text into numbers: lengths into twips,
 * colours into packed integers and numbering letters into small codes. A length is first split
 * into number and unit, and the unit then picks the conversion. Nothing here keeps state, and text
 * that cannot be read gives a fallback value, not an error.
 */
#include "formats/import/odt/OdtNames.h"

#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vel {

namespace {

// Strictly ascending order also rules out duplicates.
constexpr bool TableIsSorted()
{
    for (size_t i = 1; i < kOdtNames.size(); ++i)
        if (!(kOdtNames[i - 1] < kOdtNames[i]))
            return false;
    return true;
}
static_assert(TableIsSorted(), "the name table is searched by halves");

constexpr double kLengthLimit = double(1 << 30);

// Infinity and NaN have no integer to round to and become 0; the clamp keeps the rest within
// int32_t.
int32_t ClampedRound(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int32_t(std::llround(std::clamp(value, -kLengthLimit, kLengthLimit)));
}

} // namespace

// Entry 0 is left out of the search because 0 is the answer for an unknown name.
int OdtNameIndex(std::string_view name)
{
    const auto found = std::lower_bound(kOdtNames.begin() + 1, kOdtNames.end(), name);
    return found != kOdtNames.end() && *found == name ? int(found - kOdtNames.begin()) : 0;
}

// The number counts only if it can be read to its end: "1.2.3pt" gives 0, still with the unit
// ouPt.
TOdtUnit OdtSplitLength(std::u16string_view text, double& number)
{
    size_t end = 0;
    while (end < text.size()
        && (text[end] == u'-' || text[end] == u'.' || (text[end] >= u'0' && text[end] <= u'9')))
        ++end;
    std::string digits;
    for (size_t i = 0; i < end; ++i)
        digits.push_back(char(text[i]));
    number = 0;
    if (!digits.empty()) {
        // strtod with the "C" decimal point, whatever the locale says.
        char* stop = nullptr;
        const double value = std::strtod(digits.c_str(), &stop);
        if (stop == digits.c_str() + digits.size() && std::isfinite(value))
            number = value;
    }
    const std::u16string_view unit = text.substr(end);
    if (unit == u"pt")
        return ouPt;
    if (unit == u"in")
        return ouIn;
    if (unit == u"cm")
        return ouCm;
    if (unit == u"%")
        return ouPercent;
    if (unit == u"mm")
        return ouMm;
    if (unit == u"pc")
        return ouPc;
    return ouNone;
}

bool OdtTextIs(std::u16string_view value, std::string_view ascii)
{
    if (value.size() != ascii.size())
        return false;
    // The cast through uint8_t keeps bytes above 127 from turning negative.
    for (size_t i = 0; i < value.size(); ++i)
        if (value[i] != char16_t(uint8_t(ascii[i])))
            return false;
    return true;
}

int32_t OdtLength(std::u16string_view text)
{
    double number = 0;
    const TOdtUnit unit = OdtSplitLength(text, number);
    // Hundredths of the unit, as the unit converters take them.
    const int32_t hundredths = ClampedRound(std::clamp(number * 100, -2e7, 2e7));
    switch (unit) {
    case ouPt:
        return PointsToTwips(hundredths);
    case ouIn:
        return InchesToTwips(hundredths);
    case ouCm:
        return CentimetersToTwips(hundredths);
    case ouMm:
        // A millimetre is 1440 / 25.4 twips, so hundredths take 72 / 127: 25.4mm gives 2540 * 72 /
        // 127 = 1440.
        return MulDiv(hundredths, 72, 127);
    case ouPc:
        return PicasToTwips(hundredths);
    // A bare number or a percentage is only rounded.
    default:
        return ClampedRound(number);
    }
}

int32_t OdtColour(std::u16string_view text)
{
    if (text.size() != 7 || text[0] != u'#')
        return kAutoColor;
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char16_t c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return kAutoColor;
        rgb = rgb << 4 | digit;
    }
    // Red moves to the low byte and blue to the third: #FF8000 gives 0x0080FF.
    return int32_t((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

uint8_t OdtPageNumberFormat(std::u16string_view text)
{
    if (text.empty())
        return 0;
    switch (text[0]) {
    case u'a':
        return 1;
    case u'A':
        return 2;
    case u'i':
        return 3;
    case u'I':
        return 4;
    default:
        return 0;
    }
}

} // namespace vel
