// Building small style sheets for the style tests.
#pragma once

#include "document/styles/StyleList.h"

#include <initializer_list>
#include <string>

namespace vel::test {

struct TStyleSpec {
    const char16_t* name;
    int32_t basedOn = -1;
    int32_t next = -2; // -2: the style's own index
};

// Appends one style per entry, with the display name equal to the name.
inline void BuildSheet(TStyleList& list, std::initializer_list<TStyleSpec> specs)
{
    for (const auto& entry : specs) {
        TStyle& s = list.AddStyle();
        s.Name = entry.name;
        s.DisplayName = entry.name;
        s.BasedOn = entry.basedOn;
        s.NextStyle = entry.next == -2 ? list.Count() - 1 : entry.next;
    }
}

} // namespace vel::test
