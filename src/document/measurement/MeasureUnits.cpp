/*
 * Converts lengths between twips and hundredths of a unit, and writes them as text. Conversions
 * multiply by a whole-number ratio and divide once, and the text routines build on them. The
 * overloads without a unit use the current one, which is shared by the whole program and starts as
 * centimetres, as is the decimal separator.
 */
#include "document/measurement/MeasureUnits.h"

#include "document/descriptions/ModelTexts.h"
#include "platform/Rounding.h"
#include "services/numbers/NumberText.h"

#include <cstdlib>
#include <optional>

namespace vel {

namespace {

TMeasureUnit gUnit = TMeasureUnit::Centimeter;
std::optional<std::string> gDecimalSeparator;

// Hundredths of the unit per twip as a fraction: twips * num / den = hundredths.
struct TUnitRatio {
    int32_t num;
    int32_t den;
};

// Indexed by the value of TMeasureUnit, so the rows must keep the enum's order. For centimetres,
// 254 hundredths over 1440 twips reduces to 127/720.
constexpr TUnitRatio kRatios[kMeasureUnitCount] = {
    { 127, 720 }, // 1 cm = 567 twips (1440 / 2.54)
    { 5, 72 }, // 1 in = 1440 twips
    { 5, 1 }, // 1 pt = 20 twips
    { 5, 12 }, // 1 pi = 240 twips
    { 127, 72 }, // 1 mm = 56.7 twips
};

const TUnitRatio& Ratio(TMeasureUnit unit)
{
    const auto i = size_t(unit);
    return kRatios[i < size_t(kMeasureUnitCount) ? i : 0];
}

} // namespace

TMeasureUnit CurrentMeasureUnit()
{
    return gUnit;
}

void SetCurrentMeasureUnit(TMeasureUnit unit)
{
    // An out-of-range value is ignored and the previous unit stays.
    if (int(unit) < kMeasureUnitCount)
        gUnit = unit;
}

const std::string& DecimalSeparator()
{
    // The locale is asked once, on first use, unless a separator was set before; later calls
    // return the stored one.
    if (!gDecimalSeparator)
        gDecimalSeparator = LocaleDecimalSeparator();
    return *gDecimalSeparator;
}

void SetDecimalSeparator(std::string separator)
{
    gDecimalSeparator = std::move(separator);
}

int32_t TwipsToCentimeters(int32_t twips)
{
    return MulDiv(twips, 127, 720);
}
int32_t TwipsToInches(int32_t twips)
{
    return MulDiv(twips, 5, 72);
}
int32_t TwipsToPoints(int32_t twips)
{
    return twips * 5;
}
int32_t TwipsToPicas(int32_t twips)
{
    return MulDiv(twips, 5, 12);
}
int32_t TwipsToMillimeters(int32_t twips)
{
    return MulDiv(twips, 127, 72);
}
int32_t CentimetersToTwips(int32_t hundredths)
{
    // Hundredths are coarser than twips, so a round trip can shift a length: 3 twips become 1
    // hundredth of a centimetre, which comes back as 6 twips.
    return MulDiv(hundredths, 720, 127);
}
int32_t InchesToTwips(int32_t hundredths)
{
    return MulDiv(hundredths, 72, 5);
}
int32_t PointsToTwips(int32_t hundredths)
{
    return MulDiv(hundredths, 1, 5);
}
int32_t PicasToTwips(int32_t hundredths)
{
    return MulDiv(hundredths, 12, 5);
}
int32_t MillimetersToTwips(int32_t hundredths)
{
    return MulDiv(hundredths, 72, 127);
}

int32_t TwipsToUnits(int32_t twips, TMeasureUnit unit)
{
    if (unit == TMeasureUnit::Point)
        return TwipsToPoints(twips);
    const auto& r = Ratio(unit);
    return MulDiv(twips, r.num, r.den);
}

int32_t UnitsToTwips(int32_t hundredths, TMeasureUnit unit)
{
    const auto& r = Ratio(unit);
    return MulDiv(hundredths, r.den, r.num);
}

int32_t TwipsToUnits(int32_t twips)
{
    return TwipsToUnits(twips, gUnit);
}
int32_t UnitsToTwips(int32_t hundredths)
{
    return UnitsToTwips(hundredths, gUnit);
}

std::string GetUnitName(TMeasureUnit unit)
{
    // The name texts must be numbered consecutively in enum order from kUnitCm. An unknown unit
    // gets the centimetre name, matching the fallback in Ratio.
    const int i = int(unit) < kMeasureUnitCount ? int(unit) : 0;
    return ModelText(txt::kUnitCm + i);
}

std::string GetUnitName()
{
    return GetUnitName(gUnit);
}

std::string FormatHundredths(int32_t hundredths)
{
    // Widened first so that even the smallest 32-bit value can be negated. The sign is written
    // separately because -5 has a whole part of 0 and would otherwise lose it: the result is
    // "-0.05" with a point as separator.
    const int64_t v = hundredths;
    const uint64_t a = uint64_t(v < 0 ? -v : v);
    std::string text = (v < 0 ? "-" : "") + std::to_string(a / 100);
    const unsigned frac = unsigned(a % 100);
    if (frac != 0) {
        text += DecimalSeparator();
        text += char('0' + frac / 10);
        // A trailing zero is dropped: 250 ends in "5", while 205 keeps both digits, "05".
        if (frac % 10 != 0)
            text += char('0' + frac % 10);
    }
    return text;
}

std::string FormatMeasure(int32_t twips, TMeasureUnit unit)
{
    const int32_t hundredths = TwipsToUnits(twips, unit);
    std::string number;
    // Dividing by 100.0 keeps the fraction for the rounding: 1440 twips are 2540 hundredths of a
    // millimetre, 25.4, shown as 25.
    if (unit == TMeasureUnit::Point || unit == TMeasureUnit::Millimeter)
        number = std::to_string(RoundHalfEven(hundredths / 100.0));
    else
        number = FormatHundredths(hundredths);
    return number + GetUnitName(unit);
}

std::string FormatMeasure(int32_t twips)
{
    return FormatMeasure(twips, gUnit);
}

} // namespace vel
