// TColorManager: the colours of everything that is not document content (automatic text, selection,
// page, margins, rulers) from a scheme of 15 entries. The screen palette follows the user's colour
// mode; the standard palette, from a fixed scheme, serves printing, preview and exports. Painting
// reads the current palette; output paths switch to the standard one and back.
#pragma once

#include "platform/graphics/Canvas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

inline constexpr int kSchemeEntryCount = 15;
// Scheme entries by meaning.
enum TSchemeEntry : int {
    seAutoText = 0,
    seSelection = 1,
    seSpecialSymbol = 2,
    sePageBackground = 3,
    sePageMarginBorder = 4,
    seInterpageSpace = 5,
    sePageBorder = 6,
    seRulerBackground = 7,
    seRulerMargin = 8,
    seRulerCore = 9,
    seRulerText = 10,
    seRulerTab = 11,
    seRulerGrayedTab = 12,
    seRulerNewTab = 13,
    sePageMargin = 14,
};
// The numbered interface text that names each entry (879 "Auto text" ... 893 "Page margin").
inline constexpr int kFirstSchemeEntryText = 879;

// A scheme: 15 colours, -1 = unset (the built-in default applies).
struct TColorScheme {
    std::array<int32_t, kSchemeEntryCount> Colors;
    TColorScheme() { Colors.fill(-1); }
};

// The system's window and window-text colours that defaults refer to (white and black unless the
// desktop says otherwise; the program sets them from its theme).
void SetSystemColors(TColor window, TColor windowText);

// The colour of an entry: the scheme's value, else its default; entry 14 unset answers as entry 3.
TColor GetSchemeColor(const TColorScheme& scheme, int index);
// The scheme every output that must not depend on the screen's look uses.
const TColorScheme& StandardColorScheme();

// Settings text: entries 0 up to the last set one, 8 upper-case hex digits each (unset FFFFFFFF).
std::string ColorSchemeToText(const TColorScheme& scheme);
// Reads groups of 8 hex digits into entries 0, 1, ... (at most 15); everything else stays unset; a
// trailing incomplete group, or a group that is not hexadecimal, ends the reading.
void ColorSchemeFromText(TColorScheme& scheme, std::string_view text);

class TPaletteColor {
public:
    TColor Color = 0;
    // A solid brush of Color, made on first call and then reused until the colour is loaded again.
    std::shared_ptr<const TBrush> GetBrush();
    void DropBrush() { brush_.reset(); }

private:
    std::shared_ptr<const TBrush> brush_;
};

class TColorPalette {
public:
    std::array<TPaletteColor, kSchemeEntryCount> Entries;
    void LoadScheme(const TColorScheme& scheme);
    TColor operator[](int index) const { return Entries[size_t(index)].Color; }
};

class TColorManager {
public:
    TColorManager();

    // Loads the screen palette from the colour mode's scheme (rebuilding the standard palette when
    // it exists) and has the document windows laid out and painted again.
    void ApplyColorMode(const TColorScheme& modeScheme);
    TColorPalette& GetStandardPalette();
    TColorPalette& ScreenPalette() { return screen_; }
    TColorPalette& CurrentPalette() { return *current_; }
    void UseScreenPalette() { current_ = &screen_; }
    void UseStandardPalette() { current_ = &GetStandardPalette(); }
    bool UsesStandardPalette() const { return current_ != &screen_; }

    // "Auto", a colour name, or "RGB(r,g,b)".
    std::string GetColorName(TColor color) const;
    // The colour adjusted for contrast against the page background of the current palette.
    TColor ContrastColor(TColor color);
    // The same against a background (the automatic colour 0xFF000000 means the page background).
    TColor ContrastColorOn(TColor color, TColor background);

    // Called after a colour mode change to lay out and repaint the document windows.
    std::function<void()> OnRelayoutDocWindows;

private:
    TColorPalette screen_;
    std::unique_ptr<TColorPalette> standard_;
    TColorPalette* current_;
};

// Switches the program's current palette to the standard one for an output path and back at the
// end of the scope, also when the output fails.
class TStandardPaletteScope {
public:
    explicit TStandardPaletteScope(TColorManager& manager);
    ~TStandardPaletteScope();
    TStandardPaletteScope(const TStandardPaletteScope&) = delete;
    TStandardPaletteScope& operator=(const TStandardPaletteScope&) = delete;

private:
    TColorManager& manager_;
    bool wasStandard_;
};

// The named colours: 139 (value, name) pairs sorted by value, one name per distinct value.
struct TNamedColor {
    TColor value;
    const char* name;
};
const std::array<TNamedColor, 139>& NamedColors();

// Contrast of colours by the relative luminance of the web's accessibility rules. (In a namespace of
// their own so that the general imaging helpers may offer the same routines without a clash.)
namespace contrast {
double RelativeLuminance(TColor color);
// trunc(100 x (lighter + 0.05) / (darker + 0.05)): 100 for equal colours, 2100 for black on white.
int32_t ContrastRatio(TColor a, TColor b);
// The colour unchanged when its ratio to the background is at least 350; otherwise up to 6 steps
// darker and lighter, keeping the best, stopping above 500 or at black and white.
TColor EnsureContrastColor(TColor color, TColor background, int32_t step);
} // namespace contrast

// The program's colour manager (null outside set-up and teardown of the engine).
TColorManager* ColorManager();

} // namespace vel
