// The three interface colour modes (Light, Dark, Custom): each an interface colour and a scheme of
// document colours, kept in the settings' ColorScheme section. The Options dialog and the View menu
// switch between them; a dialog that previews colours backs the modes up first and restores them
// when it is cancelled.
#pragma once

#include "document/colors/ColorManager.h"
#include "services/settings/SettingsRecords.h"

#include <functional>
#include <span>

namespace vel {

inline constexpr int kColorModeCount = 3;
enum TColorModeIndex : uint8_t { cmiLight = 0, cmiDark = 1, cmiCustom = 2 };

struct TColorMode {
    int32_t ui = 0xFFFFFF; // interface colour, 0x00BBGGRR
    TColorScheme scheme;
};

bool ColorModesEqual(const TColorMode& a, const TColorMode& b);
// The built-in look of a mode.
TColorMode DefaultColorMode(int mode);

// The document colour presets the dialogs offer, in their order.
struct TColorPreset {
    const char* name;
    const char* schemeText;
};
std::span<const TColorPreset> ColorPresets();
TColorScheme PresetScheme(int index);
// The preset whose colours equal the scheme, or -1.
int FindColorPreset(const TColorScheme& scheme);

// A mode as the settings hold it (an empty scheme text is the mode's default), and back.
TColorMode GetColorMode(const TColorSchemeOptions& options, int mode);
void SetColorMode(TColorSchemeOptions& options, int mode, const TColorMode& value);

// The chosen mode and whether it follows the desktop's light or dark scheme.
int ChosenColorMode(const TColorSchemeOptions& options);
bool FollowsDesktopScheme(const TColorSchemeOptions& options);
// Chooses a mode (and whether the desktop decides); the mode in force follows.
void ChooseColorMode(TColorSchemeOptions& options, int mode, bool followDesktop, bool desktopDark);

// Whether the program runs in a desktop session, whose palette says whether it is light or dark (a
// bare X server has no scheme to follow).
bool DesktopReportsColorScheme();

// Makes the mode in force of the settings the screen palette's scheme; the document windows are
// laid out and painted again.
void ApplyColorMode();
// Runs after every ApplyColorMode, so that the windows (which this layer does not know) draw their
// controls and previews again in the new colours. One listener: the program's window layer.
void SetColorModeListener(std::function<void()> listener);
// Copies the three modes and the choice aside, and back (then applied).
void BackupColorModes();
void RestoreColorModes();

} // namespace vel
