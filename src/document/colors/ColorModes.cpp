/*
 * Turns the colour settings into the scheme that is on screen. Reading a mode starts from its
 * built-in default and lays the stored values over it; writing a mode stores an empty text when
 * the scheme equals that default. Editing or choosing a mode changes only the options passed in,
 * so nothing is repainted until ApplyColorMode hands the scheme of currentMode to the colour
 * manager and then calls the listener. Backup and restore work on the program's own settings
 * through a single shared slot.
 */
#include "document/colors/ColorModes.h"

#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace vel {

namespace {

// The position of a preset is its identity: kDefaultPreset refers to rows by number, so inserting
// or reordering rows changes what the modes start from. A text with fewer than 15 groups leaves
// the remaining entries unset.
constexpr TColorPreset kPresets[] = {
    { "Standard", "" },
    { "Deep Blue",
        "00E6D8AD000000800060A4F40080000000E0C1B800F1A99400FFFFE000CC741C00B8941600C4B655000000000000FFFF0080"
        "8080" },
    { "Mustard Mood",
        "00FF0000FFFFFFFF00FFFF000099C6C80062626200808080008515C700C0C0C000BBE16A00D9D373000000FFFFFFFFFF0000"
        "FFFF" },
    { "Tomato Rhapsody",
        "00D3D3D3000000FF00FFFFFF000404C800FFFFFF000000800000FFFF0031B5CC003AB14D0097CC80000112E2000000000000"
        "FFFF00F"
        "FFF00" },
    { "Cucumber Paradise",
        "000000000032CD9A0080000000B7DA4E0000FFFF00F4D96C00808000007ABB4F006488700086DF6C00800000000000000080"
        "80800"
        "00000FF" },
    { "Titanic Silence",
        "00800000FFFFFFFF0080000000C0C0C00040404000DDDFDB008080000097919100B3ACAC00CBC9C90068686800FF000000FF"
        "FFFF0"
        "00000FF" },
    { "Lilac Mist",
        "FFFFFFFFFFFFFFFFFFFFFFFF00F1C5C60049370C00EB7A9E00CD3A6A00E3C99DFFFFFFFF00C5B127FFFFFFFFFFFFFFFF00FF"
        "FF00" },
    { "Atlantic Wind", "FFFFFFFF00C0C0C0FFFFFFFF00E4DF0EFFFFFFFF0096833400FFBF0000DAC52C00B8AB34" },
    { "Sleepwalker's Fantasy",
        "00D3D3D30000000000908070002020200080808000484848008B8B8B00808080005B5B5B0091919100F0FFFF00FFFFFF" },
    { "Arctic Kiss",
        "00000000FFFFFFFF00FF000000FCF3E40026151100F1C29400CD917E00F2D0BE00E7BE3400FFFFFF00FD1C540000000000C0"
        "C0C0" },
    { "Desert Soul", "00455EA5FFFFFFFF001313D700D1F8FC006800D000A4AA55FFFFFFFF00B7C0E100788CC700C9F3F5" },
    { "Shark Mouth",
        "00000000FFFFFFFF00B469FF00D0CCB0000606FF00D6DDFEFFFFFFFF00D5ACB500FFFFFF00A5B6FAFFFFFFFFFFFFFFFFFFFF"
        "FFFF0"
        "0FFFF00" },
    { "Green Dream",
        "00000000FFFFFFFF0000000000E4FFD90080800000D2D1BDFFFFFFFF0092CC1A003AA63500FFFFFFFFFFFFFFFFFFFFFFFFFF"
        "FFFF0"
        "00000FF" },
    { "Coconut Nature", "00D3D3D30000000000FFFFFF0030304800DCABDE007B8E8100FFFFFF000069A80000B1EC" },
    { "Last Day of Pompeii",
        "FFFFFFFFFFFFFFFF000000CA00ADB0CD002D2D5E00B0D8FFFFFFFFFF000E25F300DBFFFF00B1B7FE00C5254500000000" },
    { "Simply Pink",
        "00000000FFFFFFFF00FF000000EEDDFF003D67E700B4B4CD001C768C007AD3FE00359AFF00FFFFFF0000000000000000" },
    { "Plum Aroma",
        "00E1E4FF00696969007EFF53006647090011F10500C5B57E007B063500FF9C3900D96C0000EAD2C80000000000000000" },
};

// Indexed by TColorModeIndex and written as 0x00BBGGRR, so 0xFFCDA0 has blue FF, green CD and red
// A0, a light blue.
constexpr int32_t kDefaultUi[kColorModeCount] = { 0xFFFFFF, 0x202020, 0xFFCDA0 };
// The preset each mode starts from (Light has none).
constexpr int kDefaultPreset[kColorModeCount] = { 0, 8, 9 };

// The modes and the choice as they stood when a dialog began to preview colours.
struct TColorModesBackup {
    // The texts are kept as stored, so a mode that follows its default (empty text) still does so
    // after a restore.
    std::array<int32_t, 3> modeUi;
    std::array<std::string, 3> modeCs;
    std::array<uint8_t, 2> colorMode;
    // Kept apart from colorMode because the two differ while the desktop decides the mode.
    int32_t currentMode;
};
// One slot: a second backup replaces the first, and a restore leaves it filled.
std::optional<TColorModesBackup> gBackup;

} // namespace

bool ColorModesEqual(const TColorMode& a, const TColorMode& b)
{
    // Compares stored values, so an unset entry (-1) differs from the same colour set explicitly.
    return a.ui == b.ui && a.scheme.Colors == b.scheme.Colors;
}

TColorMode DefaultColorMode(int mode)
{
    mode = std::clamp(mode, 0, kColorModeCount - 1);
    return { kDefaultUi[mode], PresetScheme(kDefaultPreset[mode]) };
}

std::span<const TColorPreset> ColorPresets()
{
    return kPresets;
}

TColorScheme PresetScheme(int index)
{
    TColorScheme scheme;
    // An index outside the table yields a scheme with every entry unset.
    if (index >= 0 && index < int(std::size(kPresets)))
        ColorSchemeFromText(scheme, kPresets[index].schemeText);
    return scheme;
}

int FindColorPreset(const TColorScheme& scheme)
{
    // Parses each preset again and returns the first match, so of two equal presets the earlier
    // one is reported.
    for (int i = 0; i < int(std::size(kPresets)); ++i)
        if (PresetScheme(i).Colors == scheme.Colors)
            return i;
    return -1;
}

TColorMode GetColorMode(const TColorSchemeOptions& options, int mode)
{
    mode = std::clamp(mode, 0, kColorModeCount - 1);
    TColorMode out = DefaultColorMode(mode);
    out.ui = options.modeUi[size_t(mode)];
    if (!options.modeCs[size_t(mode)].empty()) {
        // Cleared first so that entries beyond the end of a short text stay unset instead of
        // keeping the default preset's colours.
        out.scheme = TColorScheme {};
        ColorSchemeFromText(out.scheme, options.modeCs[size_t(mode)]);
    }
    return out;
}

void SetColorMode(TColorSchemeOptions& options, int mode, const TColorMode& value)
{
    mode = std::clamp(mode, 0, kColorModeCount - 1);
    options.modeUi[size_t(mode)] = value.ui;
    // Compared after clamping, against the default of the very mode being written; the same scheme
    // can be a default for one mode and a custom text for another.
    const TColorScheme defaults = DefaultColorMode(mode).scheme;
    if (value.scheme.Colors == defaults.Colors) {
        options.modeCs[size_t(mode)].clear();
        return;
    }
    // An empty text would read back as the mode's own default, so a scheme of no colours at all is
    // written as one unset entry.
    std::string text = ColorSchemeToText(value.scheme);
    options.modeCs[size_t(mode)] = text.empty() ? "FFFFFFFF" : text;
}

int ChosenColorMode(const TColorSchemeOptions& options)
{
    // The stored byte may hold any number: 200 is read as 2, Custom.
    return std::clamp(int(options.colorMode[0]), 0, kColorModeCount - 1);
}

bool FollowsDesktopScheme(const TColorSchemeOptions& options)
{
    return options.colorMode[1] != 0;
}

void ChooseColorMode(TColorSchemeOptions& options, int mode, bool followDesktop, bool desktopDark)
{
    options.colorMode[0] = uint8_t(std::clamp(mode, 0, kColorModeCount - 1));
    options.colorMode[1] = followDesktop ? 1 : 0;
    // The user's choice stays in colorMode[0] even when the desktop overrides it. Choosing Custom
    // with followDesktop on a dark desktop stores 2 and 1 there, while currentMode becomes 1.
    options.currentMode = followDesktop ? int(desktopDark ? cmiDark : cmiLight) : int(options.colorMode[0]);
}

bool DesktopReportsColorScheme()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // A variable that is set but empty counts as no desktop.
    return desktop && *desktop;
}

namespace {

std::function<void()>& ColorModeListener()
{
    // Created on first use, so a listener can be registered whatever the initialisation order of
    // other files.
    static std::function<void()> listener;
    return listener;
}

} // namespace

void SetColorModeListener(std::function<void()> listener)
{
    ColorModeListener() = std::move(listener);
}

void ApplyColorMode()
{
    const TColorSchemeOptions& options = GetConfigMan().colorScheme;
    // Without a manager the palette step is skipped, yet the listener still runs. It comes second
    // because it draws with the colours just loaded.
    if (TColorManager* colors = ColorManager())
        colors->ApplyColorMode(GetColorMode(options, options.currentMode).scheme);
    if (ColorModeListener())
        ColorModeListener()();
}

void BackupColorModes()
{
    const TColorSchemeOptions& o = GetConfigMan().colorScheme;
    gBackup = TColorModesBackup { o.modeUi, o.modeCs, o.colorMode, o.currentMode };
}

void RestoreColorModes()
{
    // Without an earlier backup the settings and the screen stay as they are.
    if (!gBackup)
        return;
    TColorSchemeOptions& o = GetConfigMan().colorScheme;
    o.modeUi = gBackup->modeUi;
    o.modeCs = gBackup->modeCs;
    o.colorMode = gBackup->colorMode;
    o.currentMode = gBackup->currentMode;
    ApplyColorMode();
}

} // namespace vel
