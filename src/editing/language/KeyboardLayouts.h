// The keyboard layouts the desktop offers, with the key maps that tell which key and shift state give
// a character. Layouts come from the desktop's keyboard configuration and are compiled with
// libxkbcommon from the xkeyboard-config data; a layout's language comes from the same data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct TKeyboardLayout {
    std::string Name; // xkeyboard-config layout name ("us", "ru")
    std::string Variant;
    int32_t Language = 0; // language id of the layout's first language, 0 when unknown
};

class TLayoutManager {
public:
    // Reads the configured layouts again: XKB_DEFAULT_LAYOUT (and XKB_DEFAULT_VARIANT), else the
    // system keyboard configuration (/etc/default/keyboard), else "us". The first is the active one.
    void Refresh();
    const std::vector<TKeyboardLayout>& Layouts() const { return layouts_; }
    int32_t ActiveIndex() const { return active_; }
    // The last layout whose language is the id; the active layout's index when none is.
    int32_t IndexOfLanguage(int32_t language) const;

private:
    std::vector<TKeyboardLayout> layouts_;
    int32_t active_ = 0;
};

TLayoutManager& LayoutManager();

// The language id xkeyboard-config gives a layout (its first language in the layout's first
// country), 0 when the layout is unknown.
int32_t LanguageOfLayout(const std::string& name);

// The character the key (with the shift state) that types `c` on the source layout gives on the
// target layout; `c` itself when the source layout cannot type it or the target key gives nothing.
char16_t TypeCharOnLayout(char16_t c, const TKeyboardLayout& source, const TKeyboardLayout& target);

} // namespace vel
