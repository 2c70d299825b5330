// TStyleManager: the program's built-in default style sheet, and the recognition of built-in styles
// by name in any sheet.
#pragma once

#include "document/styles/StyleList.h"

#include <string>
#include <unordered_map>

namespace vel {

class TStyleManager {
public:
    TStyleManager();
    TStyleManager(const TStyleManager&) = delete;
    TStyleManager& operator=(const TStyleManager&) = delete;

    // Gives every style whose name is a built-in name (localised, canonical or French, letter case
    // ignored) its built-in id, canonical name and display name; every other style becomes a user style.
    void RecognizeBuiltInStyles(TStyleList& list) const;

    // The built-in id of a name, or -1.
    int32_t FindBuiltInId(std::u16string_view name) const;

    TStyleList DefaultSheet;
    uint8_t SuspendRecognition = 0;

private:
    void BuildDefaultSheet();

    std::unordered_map<std::u16string, int32_t> localized_;
    std::unordered_map<std::u16string, int32_t> canonical_;
    std::unordered_map<std::u16string, int32_t> french_;
};

// The program-wide manager, alive between engine set-up and teardown.
TStyleManager& StyleManager();
bool HasStyleManager();

} // namespace vel
