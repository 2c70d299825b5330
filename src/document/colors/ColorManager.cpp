/*
 * Resolves colour schemes into palettes, converts schemes to and from text, names colours and
 * adjusts them for contrast. A scheme entry of -1 is unset and is resolved by GetSchemeColor from
 * built-in or system colours when a palette loads it. The manager owns a screen palette and a
 * standard palette built on first use, and current_ points at the one in use. System colours set
 * later reach the palettes only when ApplyColorMode loads them again.
 */
#include "document/colors/ColorManager.h"

#include "platform/Rounding.h"
#include "services/Engine.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {

namespace {

constexpr int kTextAutoColor = 856;
constexpr int kTextRgbColor = 857;
constexpr uint32_t kSysWindow = 5;
constexpr uint32_t kSysWindowText = 8;

TColor gWindow = 0xFFFFFF;
TColor gWindowText = 0x000000;

// Built-in defaults: a word with a non-zero top byte holds the colour in its low 24 bits, other
// words name a system colour (5 window, 8 window text) read when the scheme is loaded. Entry 14
// (page margin) has no default of its own: it takes entry 3.
constexpr uint32_t kDefaults[kSchemeEntryCount] = { kSysWindowText, 0xFFF7DFC8, kSysWindowText, kSysWindow,
    0xFFB0B0B0, 0xFFF8F8F8, 0xFFA0A0A0, 0xFFF0F0F0, 0xFFC0C0C0, kSysWindow, kSysWindowText, kSysWindowText,
    0xFFA0A0A0, 0xFF0000FF, kSysWindow };

TColor DefaultColor(int index)
{
    const uint32_t word = kDefaults[index];
    // For example 0xFFF7DFC8 gives 0xF7DFC8, while the word 5 has a zero top byte and gives the
    // window colour.
    if (word >> 24)
        return word & 0x00FFFFFF;
    return word == kSysWindow ? gWindow : gWindowText;
}

std::unique_ptr<TColorManager>& Instance()
{
    static std::unique_ptr<TColorManager> instance;
    return instance;
}

void SetUpColorManager()
{
    Instance() = std::make_unique<TColorManager>();
}
void TearDownColorManager()
{
    Instance().reset();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::ColorManager, "colours", SetUpColorManager, TearDownColorManager);

TColorManager* ColorManager()
{
    // Null before the engine unit's set-up and after its teardown.
    return Instance().get();
}

void SetSystemColors(TColor window, TColor windowText)
{
    // Only the 24 colour bits are kept. Palettes already loaded keep their colours.
    gWindow = window & 0x00FFFFFF;
    gWindowText = windowText & 0x00FFFFFF;
}

TColor GetSchemeColor(const TColorScheme& scheme, int index)
{
    if (index < 0 || index >= kSchemeEntryCount)
        return 0;
    const int32_t v = scheme.Colors[size_t(index)];
    if (v != -1)
        return TColor(v);
    // The margin follows the page background when it has no colour of its own, including a
    // background that is itself a default.
    if (index == sePageMargin)
        return GetSchemeColor(scheme, sePageBackground);
    return DefaultColor(index);
}

const TColorScheme& StandardColorScheme()
{
    static const TColorScheme scheme = [] {
        // Entries 7 to 13 stay unset, so even the standard palette takes some colours from the
        // system.
        TColorScheme s;
        // Entry 1 keeps the top byte 0xFF of its stored word: the palette holds that word as it is.
        const int32_t values[kSchemeEntryCount] = { 0x000000, int32_t(0xFFF1CDA8u), 0x000000, 0xFFFFFF,
            0xB0B0B0, 0x808080, 0x000000, -1, -1, -1, -1, -1, -1, -1, 0x000000 };
        std::copy(std::begin(values), std::end(values), s.Colors.begin());
        return s;
    }();
    return scheme;
}

std::string ColorSchemeToText(const TColorScheme& scheme)
{
    // Unset entries at the end are left out. One before the last set entry is written as FFFFFFFF
    // to hold its place, and it reads back as -1.
    int last = -1;
    for (int i = 0; i < kSchemeEntryCount; ++i)
        if (scheme.Colors[size_t(i)] != -1)
            last = i;
    std::string text;
    char buf[12];
    for (int i = 0; i <= last; ++i) {
        std::snprintf(buf, sizeof buf, "%08X", uint32_t(scheme.Colors[size_t(i)]));
        text += buf;
    }
    return text;
}

void ColorSchemeFromText(TColorScheme& scheme, std::string_view text)
{
    scheme.Colors.fill(-1);
    // Only whole groups of eight digits are read: "000000FF0000" sets entry 0 and ignores the last
    // four characters. Entries before a bad digit are kept, and text beyond the last entry is
    // ignored.
    for (size_t entry = 0; entry < size_t(kSchemeEntryCount) && (entry + 1) * 8 <= text.size(); ++entry) {
        uint32_t v = 0;
        for (size_t k = entry * 8; k < entry * 8 + 8; ++k) {
            const char c = text[k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return; // not a colour: the rest stays unset
            v = (v << 4) | uint32_t(d);
        }
        scheme.Colors[entry] = int32_t(v);
    }
}

std::shared_ptr<const TBrush> TPaletteColor::GetBrush()
{
    // Made on first use and then shared. LoadScheme drops it together with the colour change,
    // since the kept brush would still paint the old colour.
    if (!brush_)
        brush_ = std::make_shared<const TBrush>(TBrush::Solid(Color));
    return brush_;
}

void TColorPalette::LoadScheme(const TColorScheme& scheme)
{
    for (int i = 0; i < kSchemeEntryCount; ++i) {
        Entries[size_t(i)].Color = GetSchemeColor(scheme, i);
        Entries[size_t(i)].DropBrush();
    }
}

TColorManager::TColorManager()
    : current_(&screen_)
{
}

void TColorManager::ApplyColorMode(const TColorScheme& modeScheme)
{
    screen_.LoadScheme(modeScheme);
    if (standard_) {
        // Remembered before the old palette is destroyed, because current_ would be left pointing
        // at freed memory. The palette is rebuilt because some of its entries come from the system
        // colours.
        const bool wasCurrent = current_ == standard_.get();
        standard_ = std::make_unique<TColorPalette>();
        standard_->LoadScheme(StandardColorScheme());
        if (wasCurrent)
            current_ = standard_.get();
    }
    // Called last, so that the windows are laid out with the new palettes.
    if (OnRelayoutDocWindows)
        OnRelayoutDocWindows();
}

TColorPalette& TColorManager::GetStandardPalette()
{
    if (!standard_) {
        standard_ = std::make_unique<TColorPalette>();
        standard_->LoadScheme(StandardColorScheme());
    }
    return *standard_;
}

std::string TColorManager::GetColorName(TColor color) const
{
    if (color == 0xFF000000u)
        return UiText(kTextAutoColor);
    const auto& named = NamedColors();
    // The binary search depends on the named colours being sorted by ascending value.
    auto it = std::lower_bound(
        named.begin(), named.end(), color, [](const TNamedColor& n, TColor c) { return n.value < c; });
    if (it != named.end() && it->value == color)
        return it->name;
    // Red first, taken from the low byte.
    std::string text = UiText(kTextRgbColor);
    const int channels[3] = { ColorRed(color), ColorGreen(color), ColorBlue(color) };
    for (int c : channels) {
        // Each pass fills the first placeholder left, so 0x0000FF would give 255, 0, 0 if it had
        // no name. A text with fewer placeholders simply ends the loop.
        const size_t at = text.find("%d");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(c));
    }
    return text;
}

TColor TColorManager::ContrastColor(TColor color)
{
    return contrast::EnsureContrastColor(color, CurrentPalette()[sePageBackground], 32);
}

TColor TColorManager::ContrastColorOn(TColor color, TColor background)
{
    // An automatic background stands for the page background of the current palette.
    if (background == 0xFF000000u)
        background = CurrentPalette()[sePageBackground];
    return contrast::EnsureContrastColor(color, background, 32);
}

TStandardPaletteScope::TStandardPaletteScope(TColorManager& manager)
    : manager_(manager)
    , wasStandard_(manager.UsesStandardPalette())
{
    manager_.UseStandardPalette();
}

TStandardPaletteScope::~TStandardPaletteScope()
{
    // The screen palette returns only if it was in use when the scope began, so an inner scope
    // does not end the standard palette of an outer one.
    if (!wasStandard_)
        manager_.UseScreenPalette();
}

namespace contrast {

double RelativeLuminance(TColor color)
{
    // Undoes the sRGB gamma for each channel before weighting; the result runs from 0 for black to
    // 1 for white.
    auto lin = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(ColorRed(color)) + 0.7152 * lin(ColorGreen(color)) + 0.0722 * lin(ColorBlue(color));
}

int32_t ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    const double hi = std::max(la, lb), lo = std::min(la, lb);
    // The ratio in hundredths, from 100 for equal colours to 2100 for black on white, in either
    // order. The tiny addition keeps a rounding error from cutting a whole number down by one.
    return int32_t(std::trunc(100 * (hi + 0.05) / (lo + 0.05) + 1e-9));
}

TColor EnsureContrastColor(TColor color, TColor background, int32_t step)
{
    int32_t best = ContrastRatio(color, background);
    // A ratio of 3.5 is enough, and the colour is then returned with its top byte intact.
    if (best >= 350)
        return color;
    color &= 0x00FFFFFF;
    TColor result = color, dark = color, light = color;
    auto shift = [step](TColor c, int sign) {
        auto ch = [&](uint8_t v) { return uint8_t(std::clamp(int(v) + sign * step, 0, 255)); };
        return RGBColor(ch(ColorRed(c)), ch(ColorGreen(c)), ch(ColorBlue(c)));
    };
    // Darker and lighter variants move away from the original together, and the best ratio so far
    // is kept. Grey 0x808080 on itself starts at 100; with step 32 the dark variant leads each
    // round and reaches black in the fourth with 531, which ends the search. Six rounds may end
    // without reaching 500, and the best colour found is then returned.
    for (int i = 0; i < 6; ++i) {
        dark = shift(dark, -1);
        light = shift(light, +1);
        const int32_t rd = ContrastRatio(dark, background), rl = ContrastRatio(light, background);
        if (rl > best && rl > rd) {
            best = rl;
            result = light;
        } else if (rd > best) {
            best = rd;
            result = dark;
        }
        // Once the variants are black and white, further steps would change nothing.
        if (best > 500 || (dark == 0 && light == 0xFFFFFF))
            break;
    }
    return result;
}

} // namespace contrast

} // namespace vel
