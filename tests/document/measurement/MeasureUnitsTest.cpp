/*
 * Checks the conversion between twips and hundredths of a measuring unit, and the text shown for a
 * measure. The unit is either passed in or taken from a current unit that the whole module shares,
 * which the tests set through TUnitGuard before using the forms without a unit. Formatting builds
 * on the conversion but rounds by a different rule, so the two sets of expected values must not be
 * mixed.
 */
#include "document/measurement/MeasureUnits.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TUnitGuard;

struct ConvertCase {
    const char* name;
    TMeasureUnit unit;
    int32_t twips;
    int32_t hundredths; // twips -> hundredths
    // Converted from the rounded hundredths, not from the twips, so it need not return to the
    // start: 36 twips become 3 hundredths of an inch, and those become 43.2, so 43 twips.
    int32_t backToTwips; // hundredths -> twips
};

class UnitConversionTest : public ::testing::TestWithParam<ConvertCase> { };

TEST_P(UnitConversionTest, ConvertsBothWaysWithHalvesAwayFromZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(TwipsToUnits(c.twips, c.unit), c.hundredths);
    EXPECT_EQ(UnitsToTwips(c.hundredths, c.unit), c.backToTwips);
}

// 567 twips are 100.01 hundredths of a centimetre and give 100, which goes back as 566.9, so 567.
// A point has 20 twips, so one twip is exactly 5 hundredths and small values survive the round
// trip.
INSTANTIATE_TEST_SUITE_P(Table, UnitConversionTest,
    ::testing::Values(ConvertCase { "InchInCm", TMeasureUnit::Centimeter, 1440, 254, 1440 },
        ConvertCase { "CmExact", TMeasureUnit::Centimeter, 567, 100, 567 },
        ConvertCase { "HalfInchHundredth", TMeasureUnit::Inch, 36, 3, 43 }, // 2.5 -> 3
        ConvertCase { "NegativeHalf", TMeasureUnit::Inch, -36, -3, -43 }, // -2.5 -> -3
        ConvertCase { "PointsExact", TMeasureUnit::Point, 7, 35, 7 }, // no rounding to points
        ConvertCase { "PointsFromOddHundredths", TMeasureUnit::Point, 1, 5, 1 },
        ConvertCase { "Pica", TMeasureUnit::Pica, 1440, 600, 1440 },
        ConvertCase { "Millimetre", TMeasureUnit::Millimeter, 1440, 2540, 1440 },
        ConvertCase { "MillimetreRounded", TMeasureUnit::Millimeter, 57, 101, 57 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitConversion, NamedConvertersMatchTheUnitTable)
{
    EXPECT_EQ(TwipsToCentimeters(1440), 254);
    EXPECT_EQ(TwipsToInches(1440), 100);
    EXPECT_EQ(TwipsToPoints(1440), 7200);
    EXPECT_EQ(TwipsToPicas(1440), 600);
    EXPECT_EQ(TwipsToMillimeters(1440), 2540);
    EXPECT_EQ(CentimetersToTwips(254), 1440);
    EXPECT_EQ(InchesToTwips(100), 1440);
    EXPECT_EQ(PointsToTwips(7200), 1440);
    EXPECT_EQ(PointsToTwips(12), 2); // 2.4 twips
    EXPECT_EQ(PicasToTwips(600), 1440);
    EXPECT_EQ(MillimetersToTwips(2540), 1440);
}

TEST(UnitConversion, CurrentUnitDrivesTheUnitlessForms)
{
    TUnitGuard guard(TMeasureUnit::Pica);
    // A pica is 240 twips, so this is one whole unit and the 50 below is half of one.
    EXPECT_EQ(TwipsToUnits(240), 100);
    EXPECT_EQ(UnitsToTwips(50), 120);
    EXPECT_EQ(GetUnitName(), " pi");
    SetCurrentMeasureUnit(TMeasureUnit(9)); // out of range: ignored
    EXPECT_EQ(CurrentMeasureUnit(), TMeasureUnit::Pica);
}

struct MeasureCase {
    const char* name;
    TMeasureUnit unit;
    int32_t twips;
    const char* text;
};

class FormatMeasureTest : public ::testing::TestWithParam<MeasureCase> { };

TEST_P(FormatMeasureTest, WritesTheShortestFormWithTheUnitName)
{
    const auto& c = GetParam();
    TUnitGuard guard(c.unit);
    EXPECT_EQ(FormatMeasure(c.twips), c.text);
}

// Points and millimetres are shown whole, the others with up to two decimals. Rounding happens
// twice: 142 twips are 2.5047 mm, first cut to 2.50 and then rounded to the even 2, although a
// single step would give 3. The negative case goes from -63.5 to -64 hundredths.
INSTANTIATE_TEST_SUITE_P(Table, FormatMeasureTest,
    ::testing::Values(MeasureCase { "InchInCentimetres", TMeasureUnit::Centimeter, 1440, "2.54 cm" },
        MeasureCase { "InchInInches", TMeasureUnit::Inch, 1440, "1\"" },
        MeasureCase { "InchInPoints", TMeasureUnit::Point, 1440, "72 pt" },
        MeasureCase { "InchInPicas", TMeasureUnit::Pica, 1440, "6 pi" },
        MeasureCase { "InchInMillimetres", TMeasureUnit::Millimeter, 1440, "25 mm" },
        MeasureCase { "TrailingZeroDropped", TMeasureUnit::Inch, 720, "0.5\"" },
        MeasureCase { "Negative", TMeasureUnit::Centimeter, -360, "-0.64 cm" },
        MeasureCase { "Zero", TMeasureUnit::Centimeter, 0, "0 cm" },
        MeasureCase { "FractionalPoint", TMeasureUnit::Point, 30, "2 pt" }, // 1.5 -> 2 (half to even)
        MeasureCase { "HalfMillimetreToEven", TMeasureUnit::Millimeter, 142, "2 mm" }), // 2.50 -> 2
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatMeasure, UsesTheSystemDecimalSeparator)
{
    TUnitGuard guard(TMeasureUnit::Centimeter);
    SetDecimalSeparator(",");
    EXPECT_EQ(FormatMeasure(1440), "2,54 cm");
    // The minus sign and the zero after the separator must survive although the whole part is 0.
    EXPECT_EQ(FormatHundredths(-5), "-0,05");
}

} // namespace
} // namespace vel
