// What the settings take from the desktop while the program runs: every screen with its geometry,
// the resolution of the primary one and whether the palette is dark. The user's name, the measuring
// system and the pictures folder come from the system as without a display.
#pragma once

#include "services/settings/SystemInfo.h"

namespace vel {

class TQtSystemInfo final : public TLinuxSystemInfo {
public:
    // The screens as the desktop places them, the primary one first.
    std::vector<TScreenRect> Monitors() const override;
    // A palette whose window colour is darker than its text.
    bool IsSystemDarkTheme() const override;
    // The primary screen's logical resolution.
    int ScreenDpi() const override;
};

} // namespace vel
