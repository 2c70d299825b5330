// Hidden text: characters that stay in the document and in every file it is saved to, but take no
// room and are not drawn unless the user shows formatting marks; printing and export never show them.
//
// The character record has no free slot (its 23 slots and 92 bytes are fixed, and slot N is also
// content code N), so the kerning slot carries the mark. Kerning sizes are never negative: a hidden
// character holds -1 - its kerning size there. Everything that kerns reads the slot only when it is
// above 0, so hidden text is simply not kerned; code that shows or writes the kerning size reads it
// through KerningSize.
#pragma once

#include "document/model/CharFormat.h"

#include <algorithm>
#include <cstdint>

namespace vel {

inline constexpr bool IsHiddenKerningValue(int32_t value)
{
    return value < 0 && value != kUnset32;
}

inline bool IsHiddenFormat(const TCharFormat& format)
{
    return IsHiddenKerningValue(format[csKerning]);
}

// The kerning size a kerning slot value stands for (unset stays unset).
inline constexpr int32_t KerningSize(int32_t value)
{
    return IsHiddenKerningValue(value) ? -1 - value : value;
}

// The slot value of a kerning size (unset or a size) with the hidden mark on or off. Hidden text
// whose kerning is not set is hidden text without kerning.
inline constexpr int32_t KerningSlotValue(int32_t size, bool hidden)
{
    if (!hidden)
        return size;
    return -1 - (size == kUnset32 ? 0 : std::max(size, 0));
}

inline void SetHiddenFormat(TCharFormat& format, bool hidden)
{
    format[csKerning] = KerningSlotValue(KerningSize(format[csKerning]), hidden);
}

} // namespace vel
