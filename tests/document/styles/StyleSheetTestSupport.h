// Building small style sheets for the style tests.
#pragma once

#include "document/styles/StyleList.h"

#include <initializer_list>
#include <string>

namespace vel::test {

// A style of a test sheet: its name and the indexes of the styles it is based on and followed by.
struct TStyleDefinition {
    const char16_t* name;
    int32_t basedOn = -1;
    int32_t next = -2; // -2: the style's own index
};

// Appends one style per entry, with the display name equal to the name.
inline void BuildSheet(TStyleList& list, std::initializer_list<TStyleDefinition> styles)
{
    for (const auto& entry : styles) {
        TStyle& s = list.AddStyle();
        s.Name = entry.name;
        s.DisplayName = entry.name;
        s.BasedOn = entry.basedOn;
        s.NextStyle = entry.next == -2 ? list.Count() - 1 : entry.next;
    }
}

} // namespace vel::test
