// The value converters of the ODT reader: lengths in their units, colours and the name table.
#include "document/model/CharFormat.h"
#include "formats/import/odt/OdtNames.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TLengthCase {
    const char* name;
    std::u16string_view text;
    int32_t twips;
};

class OdtLengths : public ::testing::TestWithParam<TLengthCase> { };

TEST_P(OdtLengths, ConvertToTwips)
{
    EXPECT_EQ(OdtLength(GetParam().text), GetParam().twips);
}

INSTANTIATE_TEST_SUITE_P(Units, OdtLengths,
    ::testing::Values(TLengthCase { "Centimetres", u"2.54cm", 1440 }, TLengthCase { "Points", u"72pt", 1440 },
        TLengthCase { "Inches", u"1in", 1440 },
        // Millimetres and picas are real units, not bare numbers: 25.4 mm is an inch.
        TLengthCase { "Millimetres", u"25.4mm", 1440 }, TLengthCase { "Picas", u"6pc", 1440 },
        TLengthCase { "NegativeIndent", u"-0.5in", -720 }, TLengthCase { "Percent", u"150%", 150 },
        TLengthCase { "BareNumber", u"12.4", 12 }, TLengthCase { "UnknownUnit", u"3em", 3 },
        TLengthCase { "NotANumber", u"auto", 0 }, TLengthCase { "TwoPoints", u"1.2.3cm", 0 },
        // Absurd sizes stay within the 32-bit range instead of wrapping.
        TLengthCase { "Huge", u"99999999999999999999in", 288000000 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdtValues, ColoursAreHexadecimalRgbOrAutomatic)
{
    EXPECT_EQ(OdtColour(u"#FF0000"), 0x0000FF);
    EXPECT_EQ(OdtColour(u"#00ff80"), 0x80FF00);
    EXPECT_EQ(OdtColour(u"transparent"), kAutoColor);
    EXPECT_EQ(OdtColour(u"#FF00"), kAutoColor);
    EXPECT_EQ(OdtColour(u"#GG0000"), kAutoColor);
}

TEST(OdtValues, NamesAreFoundByHalvingAndUnknownOnesAreZero)
{
    EXPECT_EQ(OdtNameIndex("text:p"), OdtName("text:p"));
    EXPECT_EQ(kOdtNames[size_t(OdtNameIndex("zxx"))], "zxx");
    EXPECT_EQ(OdtNameIndex("always"), 1);
    EXPECT_EQ(OdtNameIndex("text:unknown"), 0);
    EXPECT_EQ(OdtNameIndex(""), 0);
}

} // namespace
} // namespace vel
