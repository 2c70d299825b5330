/*
 * Turns a typed marker into possible list formats, and number text into its level-numbers form.
 * The parser checks the closing character and brackets first, then reads what lies between as
 * digits, as a Roman numeral and as a repeated letter. One marker can yield several candidates,
 * leaving the choice to the caller.
 */
#include "document/lists/ListMarkers.h"

#include "services/numbers/NumberText.h"

#include <algorithm>

namespace vel {

namespace {

bool AllOf(std::u16string_view s, bool (*pred)(char16_t))
{
    // std::all_of is true for an empty range, so emptiness is ruled out first.
    return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsRomanLetter(char16_t c)
{
    const char16_t u = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return u == u'I' || u == u'V' || u == u'X' || u == u'L' || u == u'C' || u == u'D' || u == u'M';
}
bool IsLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX));
}

} // namespace

bool IsNotBulletFormat(int32_t format)
{
    return !IsBulletFormat(format);
}

std::string BuildLevelNumbers(std::u16string_view levelText)
{
    std::string numbers;
    for (int level = 0; level <= 8; ++level) {
        const size_t pos = levelText.find(char16_t(level));
        // The position has to fit in one byte, so later placeholders are left out. Level 0, a full
        // stop, then level 1 gives the bytes 1 and 3.
        if (pos != std::u16string_view::npos && pos + 1 <= 255)
            numbers += char(pos + 1);
    }
    return numbers;
}

bool ParseListNumberMarker(std::u16string_view text, std::u16string& numberText, std::vector<int>& formats,
    std::vector<int32_t>& starts)
{
    if (text.size() < 2)
        return false;
    const char16_t last = text.back();
    if (last != u')' && last != u'.')
        return false;
    const bool opened = text.front() == u'(';
    if (opened && last != u')')
        return false;
    // For "(iv)" this takes two characters from index 1, "iv"; for "()" it is empty and refused.
    const std::u16string_view part = text.substr(opened ? 1 : 0, text.size() - 1 - (opened ? 1 : 0));
    if (part.empty())
        return false;

    bool found = false;
    auto add = [&](int format, int64_t start) {
        formats.push_back(format);
        starts.push_back(Clamp32(start));
        found = true;
    };
    if (AllOf(part, IsDigit)) {
        int64_t n = 0;
        // Capping at each digit keeps a very long number from overflowing the 64-bit sum.
        for (char16_t c : part)
            n = std::min<int64_t>(n * 10 + (c - u'0'), INT32_MAX);
        // "01" can only be zero-padded, while "10" fits both formats and "5" only plain decimal.
        if (part.size() == 2 && part[0] == u'0') {
            add(nfDecimalZero, n);
        } else {
            add(nfDecimal, n);
            if (part.size() > 1)
                add(nfDecimalZero, n);
        }
    } else {
        if (AllOf(part, IsRomanLetter)) {
            std::string upper;
            for (char16_t c : part)
                upper += char(IsLower(c) ? c - 32 : c);
            const int64_t value = RomanToInt(upper, -1);
            if (value > 0)
                add(AllOf(part, IsLower) ? nfLowerRoman : nfUpperRoman, value);
        }
        // Not an alternative to the Roman reading: "i." offers Roman 1 first, then letter 9.
        // Repeats add 26 each, so "bb" is 2 + 26 = 28.
        if (IsAsciiLetter(part[0])
            && std::all_of(part.begin(), part.end(), [&](char16_t c) { return c == part[0]; })) {
            const bool lower = IsLower(part[0]);
            const int64_t place = part[0] - (lower ? u'a' : u'A') + 1;
            add(lower ? nfLowerLetter : nfUpperLetter, place + 26 * (int64_t(part.size()) - 1));
        }
    }
    // Nothing has been appended at this point, so a refused marker leaves all three outputs
    // untouched.
    if (!found)
        return false;
    numberText.clear();
    if (opened)
        numberText += u'(';
    numberText += char16_t(0);
    numberText += last;
    return true;
}

} // namespace vel
