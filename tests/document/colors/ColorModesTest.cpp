// The colour modes as the settings hold them: scheme texts read and written, the presets found again
// from their colours, a mode set back to its default leaves no text, and a previewed change is undone
// by restoring the backed-up modes.
#include "document/colors/ColorModes.h"

#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ColorSchemeText, ShortTextGivesTheFirstEntryOnly)
{
    TColorScheme scheme;
    ColorSchemeFromText(scheme, "00FF0000ABCD");
    EXPECT_EQ(scheme.Colors[0], 0x00FF0000);
    for (int i = 1; i < kSchemeEntryCount; ++i)
        EXPECT_EQ(scheme.Colors[size_t(i)], -1) << i;
}

TEST(ColorSchemeText, TrailingUnsetEntriesAreLeftOut)
{
    TColorScheme scheme;
    for (int i = 0; i < 5; ++i)
        scheme.Colors[size_t(i)] = 0x102030 + i;
    EXPECT_EQ(ColorSchemeToText(scheme).size(), 40u);
}

TEST(ColorPresets, EachPresetIsFoundFromItsColours)
{
    ASSERT_EQ(ColorPresets().size(), 17u);
    EXPECT_STREQ(ColorPresets()[8].name, "Sleepwalker's Fantasy");
    // Presets whose colours repeat an earlier one would be found as that one; none do.
    for (int i = 0; i < int(ColorPresets().size()); ++i)
        EXPECT_EQ(FindColorPreset(PresetScheme(i)), i) << ColorPresets()[size_t(i)].name;
    EXPECT_EQ(PresetScheme(7).Colors[8], 0x00B8AB34);
    EXPECT_EQ(PresetScheme(7).Colors[9], -1);
}

TEST(ColorModes, DefaultsLeaveNoTextAndOtherSchemesRoundTrip)
{
    TColorSchemeOptions options;
    EXPECT_EQ(GetColorMode(options, cmiDark).ui, 0x202020);
    EXPECT_TRUE(ColorModesEqual(GetColorMode(options, cmiDark), DefaultColorMode(cmiDark)));
    EXPECT_EQ(FindColorPreset(GetColorMode(options, cmiCustom).scheme), 9);

    TColorMode dark = GetColorMode(options, cmiDark);
    dark.scheme = PresetScheme(0); // "Standard": no colours at all
    SetColorMode(options, cmiDark, dark);
    EXPECT_EQ(options.modeCs[cmiDark], "FFFFFFFF");
    EXPECT_TRUE(ColorModesEqual(GetColorMode(options, cmiDark), dark));
    SetColorMode(options, cmiDark, DefaultColorMode(cmiDark));
    EXPECT_TRUE(options.modeCs[cmiDark].empty());
}

TEST(ColorModes, FollowingTheDesktopPicksLightOrDark)
{
    TColorSchemeOptions options;
    ChooseColorMode(options, cmiCustom, true, true);
    EXPECT_EQ(options.currentMode, cmiDark);
    EXPECT_EQ(ChosenColorMode(options), cmiCustom);
    ChooseColorMode(options, cmiCustom, false, true);
    EXPECT_EQ(options.currentMode, cmiCustom);
}

class ColorModesBackupTest : public test::EngineTest { };

TEST_F(ColorModesBackupTest, RestoreUndoesAPreviewedChange)
{
    TColorSchemeOptions& options = GetConfigMan().colorScheme;
    BackupColorModes();
    ChooseColorMode(options, cmiDark, false, false);
    TColorMode dark = GetColorMode(options, cmiDark);
    dark.ui = 0x123456;
    SetColorMode(options, cmiDark, dark);
    ApplyColorMode();
    ASSERT_NE(ColorManager(), nullptr);
    EXPECT_EQ(ColorManager()->ScreenPalette()[3], GetSchemeColor(dark.scheme, 3));
    RestoreColorModes();
    EXPECT_EQ(options.currentMode, cmiLight);
    EXPECT_EQ(options.modeUi[cmiDark], 0x202020);
    EXPECT_EQ(ColorManager()->ScreenPalette()[3], GetSchemeColor(TColorScheme {}, 3));
}

} // namespace
} // namespace vel
