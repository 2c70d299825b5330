// What the settings take from the system: the user's name, the screens, the light or dark colour
// scheme, the measurement system and the screen resolution. The settings code asks through this
// interface; the program installs the real one (the window layer replaces the screen and colour-scheme
// answers once it runs), tests install a fake.
#pragma once

#include "services/EngineServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

struct TScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Intersects(const TScreenRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

class ISystemInfo {
public:
    virtual ~ISystemInfo() = default;
    // The user's name for document properties (UTF-16).
    virtual std::u16string UserName() const = 0;
    // The rectangles of the attached monitors; the first is the primary one.
    virtual std::vector<TScreenRect> Monitors() const = 0;
    // Whether the desktop asks applications for a dark colour scheme.
    virtual bool IsSystemDarkTheme() const = 0;
    // Whether the user's locale measures in metric units.
    virtual bool IsMetricSystem() const = 0;
    // Pixels per inch of the primary screen.
    virtual int ScreenDpi() const = 0;
    // The user's pictures folder.
    virtual std::filesystem::path PicturesFolder() const = 0;
};

// The Linux answers without a window system: the login name (full name from the password database
// when it has one), one 1920 x 1080 screen, a light scheme, the locale's measurement from
// LC_MEASUREMENT / LANG (US and Liberia measure in inches), 96 dpi.
class TLinuxSystemInfo : public ISystemInfo {
public:
    std::u16string UserName() const override;
    std::vector<TScreenRect> Monitors() const override;
    bool IsSystemDarkTheme() const override { return false; }
    bool IsMetricSystem() const override;
    int ScreenDpi() const override { return 96; }
    // $XDG_PICTURES_DIR, else ~/Pictures.
    std::filesystem::path PicturesFolder() const override;
};

// The program's service: the answers of the window layer while it runs (the screens and the palette
// of the desktop), the fixed Linux answers before and after it and without a display.
class TSystemInfoRelay final : public ISystemInfo {
public:
    void Attach(const ISystemInfo& info) { attached_ = &info; }
    void Detach(const ISystemInfo& info)
    {
        if (attached_ == &info)
            attached_ = nullptr;
    }
    std::u16string UserName() const override { return Current().UserName(); }
    std::vector<TScreenRect> Monitors() const override { return Current().Monitors(); }
    bool IsSystemDarkTheme() const override { return Current().IsSystemDarkTheme(); }
    bool IsMetricSystem() const override { return Current().IsMetricSystem(); }
    int ScreenDpi() const override { return Current().ScreenDpi(); }
    std::filesystem::path PicturesFolder() const override { return Current().PicturesFolder(); }

private:
    const ISystemInfo& Current() const { return attached_ ? *attached_ : fixed_; }
    const ISystemInfo* attached_ = nullptr;
    TLinuxSystemInfo fixed_;
};
TSystemInfoRelay& SystemInfoRelay();

// The installed engine service (the window layer answers from the screens and the palette; without
// it, TLinuxSystemInfo).
inline const ISystemInfo& SystemInfo()
{
    return EngineService<ISystemInfo>();
}

// Whether a locale name (such as "en_US.UTF-8") measures in inches.
bool LocaleUsesInches(const std::string& locale);

} // namespace vel
