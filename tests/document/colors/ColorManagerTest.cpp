/*
 * Follows colours from a scheme to what is painted: scheme text is read into entries, unset
 * entries take defaults, and ApplyColorMode fills the screen palette and its brushes. Output code
 * can switch to a fixed standard palette for a while through a scope object. The contrast tests
 * cover the colour adjustment alone and then as the manager applies it against the current page.
 * Colours hold red in the low byte, and the system colours are shared state that a test has to set
 * back.
 */
#include "document/colors/ColorManager.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vel {
namespace {

class ColorManagerTest : public test::EngineTest {
protected:
    // Dereferences the program-wide manager, so it may be called only while the fixture keeps the
    // engine running.
    TColorManager& cm() { return *ColorManager(); }
};

TEST_F(ColorManagerTest, UnsetEntriesTakeTheirDefaults)
{
    // The first value is the background and the second the text. Setting both makes the expected
    // defaults independent of the machine.
    SetSystemColors(0xFFFFFF, 0x000000);
    TColorScheme s;
    s.Colors[sePageBackground] = 0x202020;
    // The page margin follows the page background of the same scheme.
    EXPECT_EQ(GetSchemeColor(s, sePageMargin), 0x202020u);
    EXPECT_EQ(GetSchemeColor(s, seSelection), 0xF7DFC8u);
    EXPECT_EQ(GetSchemeColor(s, seRulerNewTab), 0x0000FFu);
    EXPECT_EQ(GetSchemeColor(s, seAutoText), 0x000000u);
    EXPECT_EQ(GetSchemeColor(TColorScheme(), sePageMargin), 0xFFFFFFu);
    // System colours are read when asked.
    SetSystemColors(0x101010, 0xEEEEEE);
    EXPECT_EQ(GetSchemeColor(TColorScheme(), sePageBackground), 0x101010u);
    EXPECT_EQ(GetSchemeColor(TColorScheme(), seRulerText), 0xEEEEEEu);
    // Puts white and black back, since the system colours are not part of any one scheme and would
    // carry over into later tests.
    SetSystemColors(0xFFFFFF, 0x000000);
}

TEST_F(ColorManagerTest, StandardPaletteUsesTheFixedScheme)
{
    TColorPalette& std = cm().GetStandardPalette();
    EXPECT_EQ(&std, &cm().GetStandardPalette());
    EXPECT_EQ(std[seSelection], 0xFFF1CDA8u);
    EXPECT_EQ(std[seInterpageSpace], 0x808080u);
    EXPECT_EQ(std[seRulerBackground], 0xF0F0F0u); // unset there: the default
    // The fixed scheme sets its own margin colour, so the margin does not follow the white page
    // here.
    EXPECT_EQ(std[sePageMargin], 0x000000u);
}

TEST_F(ColorManagerTest, OutputPathsSwitchToTheStandardPaletteAndBack)
{
    TColorScheme dark;
    dark.Colors[sePageBackground] = 0x202020;
    cm().ApplyColorMode(dark);
    EXPECT_EQ(cm().CurrentPalette()[sePageBackground], 0x202020u);
    try {
        TStandardPaletteScope scope(cm());
        EXPECT_EQ(cm().CurrentPalette()[sePageBackground], 0xFFFFFFu);
        // Leaving by an exception proves that the scope's destructor does the switching back, with
        // no call needed at the end of the block.
        throw std::runtime_error("printing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(cm().UsesStandardPalette());
    EXPECT_EQ(cm().CurrentPalette()[sePageBackground], 0x202020u);
}

TEST_F(ColorManagerTest, ApplyingAColourModeMakesNewBrushes)
{
    int relayouts = 0;
    cm().OnRelayoutDocWindows = [&] { ++relayouts; };
    cm().ApplyColorMode(TColorScheme());
    auto before = cm().ScreenPalette().Entries[seSelection].GetBrush();
    EXPECT_EQ(before, cm().ScreenPalette().Entries[seSelection].GetBrush()); // reused
    TColorScheme other;
    other.Colors[seSelection] = 0x00FF00;
    cm().ApplyColorMode(other);
    auto after = cm().ScreenPalette().Entries[seSelection].GetBrush();
    // A new mode must not hand out the brush cached for the old one, or the old selection colour
    // would still be painted.
    EXPECT_NE(before, after);
    EXPECT_EQ(after->color, 0x00FF00u);
    // Each ApplyColorMode asks for one new layout; fetching brushes asks for none.
    EXPECT_EQ(relayouts, 2);
}

struct TNameCase {
    TColor color;
    const char* name;
};
// ColorManagerTest is already a test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class ColorNameTest : public ColorManagerTest, public ::testing::WithParamInterface<TNameCase> { };
TEST_P(ColorNameTest, NamesColours)
{
    EXPECT_EQ(cm().GetColorName(GetParam().color), GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Names, ColorNameTest,
    ::testing::Values(TNameCase { 0xFF000000u, "Auto" }, TNameCase { 0x0000FF, "Red" },
        TNameCase { 0x000000, "Black" }, TNameCase { 0xFFFFFF, "White" }, TNameCase { 0xFFFF00, "Aqua" },
        TNameCase { 0xFF00FF, "Magenta" }, TNameCase { 0x993366, "Rebecca Purple" },
        TNameCase { 0x808080, "Gray" },
        // Red first, from the low byte.
        TNameCase { 0x010203, "RGB(3,2,1)" }));

TEST(NamedColorsTest, TableIsSortedAndDistinct)
{
    const auto& named = NamedColors();
    // Strictly less also rules out two names for one value.
    for (size_t i = 1; i < named.size(); ++i)
        EXPECT_LT(named[i - 1].value, named[i].value) << named[i].name;
}

TEST(ColorSchemeTextTest, WritesUpToTheLastSetEntry)
{
    TColorScheme s;
    EXPECT_EQ(ColorSchemeToText(s), "");
    s.Colors[0] = 0x000000;
    s.Colors[1] = int32_t(0xFFF1CDA8u);
    EXPECT_EQ(ColorSchemeToText(s), "00000000FFF1CDA8");
    s.Colors[3] = 0x123456;
    // An unset entry in the middle is written as FFFFFFFF to keep later entries in position. Four
    // entries give 32 digits, and the unset ones after the last set entry are dropped.
    EXPECT_EQ(ColorSchemeToText(s), "00000000FFF1CDA8FFFFFFFF00123456");
}

TEST(ColorSchemeTextTest, ReadsGroupsOfEightDigits)
{
    TColorScheme s;
    // The filler 7 shows that reading resets entries the text does not reach: they end up as -1.
    s.Colors.fill(7);
    ColorSchemeFromText(s, "00000000fff1cda8FFFFFFFF00123456ABC");
    EXPECT_EQ(s.Colors[0], 0);
    EXPECT_EQ(uint32_t(s.Colors[1]), 0xFFF1CDA8u);
    EXPECT_EQ(s.Colors[2], -1);
    EXPECT_EQ(s.Colors[3], 0x123456);
    EXPECT_EQ(s.Colors[4], -1); // the incomplete group is ignored
    // More than 15 groups: the rest is ignored; a broken group ends the reading.
    ColorSchemeFromText(s, std::string(16 * 8, '1'));
    EXPECT_EQ(s.Colors[14], 0x11111111);
    // "zz000002" is not a hexadecimal group, so reading stops after entry 0 and entry 1 stays
    // unset.
    ColorSchemeFromText(s, "00000001zz000002");
    EXPECT_EQ(s.Colors[0], 1);
    EXPECT_EQ(s.Colors[1], -1);
}

TEST(ContrastTest, RatiosAndAdjustment)
{
    // Ratios are scaled by 100: 21:1 gives 2100, and equal colours give 1:1, thus 100.
    EXPECT_EQ(contrast::ContrastRatio(0x000000, 0xFFFFFF), 2100);
    EXPECT_EQ(contrast::ContrastRatio(0x336699, 0x336699), 100);
    // Black on white is kept as it is; mid grey on white becomes a darker grey.
    EXPECT_EQ(contrast::EnsureContrastColor(0x000000, 0xFFFFFF, 40), 0x000000u);
    const TColor g = contrast::EnsureContrastColor(0x999999, 0xFFFFFF, 40);
    EXPECT_LT(ColorRed(g), 0x99);
    EXPECT_EQ(ColorRed(g), ColorGreen(g));
    EXPECT_GE(contrast::ContrastRatio(g, 0xFFFFFF), 350);
    // Dark text on a dark page becomes lighter.
    const TColor l = contrast::EnsureContrastColor(0x303030, 0x202020, 32);
    EXPECT_GT(ColorRed(l), 0x30);
}

TEST_F(ColorManagerTest, ContrastAgainstThePageOrAGivenBackground)
{
    TColorScheme dark;
    dark.Colors[sePageBackground] = 0x000000;
    cm().ApplyColorMode(dark);
    EXPECT_GT(ColorRed(cm().ContrastColor(0x101010)), 0x10);
    EXPECT_EQ(cm().ContrastColorOn(0x101010, 0xFFFFFF), 0x101010u);
    // The automatic colour as background means the current page, which is black here.
    EXPECT_EQ(cm().ContrastColorOn(0x101010, 0xFF000000u), cm().ContrastColor(0x101010));
}

} // namespace
} // namespace vel
