/*
 * Translates underline codes to list positions and back; the position also selects the
 * description.
 */
#include "document/descriptions/UnderlineStyles.h"

#include "document/descriptions/ModelTexts.h"

namespace vel {

namespace {

// The order must match the texts from kUnderlineFirst on: code 6 is at position 5, so its text is
// 1253 + 5 = 1258.
constexpr int kUnderlineCodes[kUnderlineStyleCount]
    = { 0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 20, 23, 25, 26, 27, 39, 43, 55 };

} // namespace

int UnderlineCode(int index)
{
    return index >= 0 && index < kUnderlineStyleCount ? kUnderlineCodes[index] : -1;
}

int UnderlineIndex(uint32_t code)
{
    for (int i = 0; i < kUnderlineStyleCount; ++i)
        if (uint32_t(kUnderlineCodes[i]) == code)
            return i;
    return -1;
}

std::string UnderlineDescription(uint32_t code)
{
    const int i = UnderlineIndex(code);
    return i < 0 ? std::string() : ModelText(txt::kUnderlineFirst + i);
}

} // namespace vel
