/*
 * Turns numbers into digits, letters, Roman numerals or note symbols, and changes the letter case
 * of finished text. Both number entry points choose among the same small helpers, which take the
 * upper-case form and lower it when asked. All case work starts in one ICU mapping of the whole
 * string; the capitalising cases then alter single characters of that lowered copy in place.
 */
#include "document/fields/NumberFormats.h"

#include "platform/TextConv.h"
#include "services/numbers/NumberText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace vel {

namespace {

std::u16string CaseMap(std::u16string_view text, bool upper)
{
    if (text.empty())
        return {};
    // Case mapping can lengthen text (ß becomes SS), by at most three units for each one, so the
    // buffer is sized for that and cut to the real length afterwards.
    std::u16string out(text.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    auto* dst = reinterpret_cast<UChar*>(out.data());
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    const int32_t n = upper ? u_strToUpper(dst, int32_t(out.size()), src, int32_t(text.size()), "", &status)
                            : u_strToLower(dst, int32_t(out.size()), src, int32_t(text.size()), "", &status);
    // On failure the caller gets its text back unchanged rather than a half-filled buffer.
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(size_t(n));
    return out;
}

// Replaces the code point at i (one or two units) with its title-case form, when that has the same
// number of units (always true outside a few historic scripts).
void CapitaliseAt(std::u16string& text, size_t i)
{
    int32_t pos = int32_t(i);
    UChar32 c;
    U16_NEXT(text.data(), pos, int32_t(text.size()), c);
    const UChar32 t = u_totitle(c);
    // The write is in place, so a form of another length is skipped; callers can rely on the
    // string's length and their positions staying valid.
    if (t == c || U16_LENGTH(t) != pos - int32_t(i))
        return;
    if (U16_LENGTH(t) == 1) {
        text[i] = char16_t(t);
    } else {
        text[i] = char16_t(U16_LEAD(t));
        text[i + 1] = char16_t(U16_TRAIL(t));
    }
}

std::u16string Letters(int64_t number, bool upper)
{
    const std::u16string text = Utf8ToUtf16(NumberToLetters(number));
    return upper ? text : CaseMap(text, false);
}

std::u16string Roman(int64_t number, bool upper)
{
    const std::u16string text = Utf8ToUtf16(NumberToRoman(number));
    return upper ? text : CaseMap(text, false);
}

std::u16string Decimal(int64_t number)
{
    return Utf8ToUtf16(std::to_string(number));
}

} // namespace

std::u16string ApplyCaseFormat(std::u16string_view text, int caseFormat)
{
    switch (caseFormat) {
    case 1:
        return CaseMap(text, true);
    case 2:
        return CaseMap(text, false);
    // Only the very first character is tried, so "(ABC" becomes "(abc" with no capital.
    case 3: {
        std::u16string out = CaseMap(text, false);
        if (!out.empty())
            CapitaliseAt(out, 0);
        return out;
    }
    case 4: {
        std::u16string out = CaseMap(text, false);
        bool inRun = false;
        for (int32_t i = 0; i < int32_t(out.size());) {
            const int32_t start = i;
            UChar32 c;
            U16_NEXT(out.data(), i, int32_t(out.size()), c);
            // A digit opens a run just as a letter does, so "3RD floor-plan" becomes "3rd
            // Floor-Plan": the r follows 3 inside a run, while the hyphen ends one.
            const bool alnum = u_isalnum(c);
            if (alnum && !inRun)
                CapitaliseAt(out, size_t(start));
            inRun = alnum;
        }
        return out;
    }
    default:
        return std::u16string(text);
    }
}

// These style values are not interchangeable with the numbering codes below: 1 means lower-case
// letters here but upper-case Roman there, and unknown values fall back to digits here but to
// letters there.
std::u16string FormatNumberAs(int64_t number, int style)
{
    switch (style) {
    case nsLowerLetter:
        return Letters(number, false);
    case nsUpperLetter:
        return Letters(number, true);
    case nsLowerRoman:
        return Roman(number, false);
    case nsUpperRoman:
        return Roman(number, true);
    default:
        return Decimal(number);
    }
}

std::u16string FormatNumberInStyle(int64_t number, int code)
{
    switch (code) {
    case ncArabic:
        return Decimal(number);
    case ncUpperRoman:
        return Roman(number, true);
    case ncLowerRoman:
        return Roman(number, false);
    case ncUpperLetter:
        return Letters(number, true);
    case ncSymbols: {
        // Zero and negative numbers have no symbol, and would give a negative index below.
        if (number <= 0)
            return {};
        // Rounds up: 4 gives one §, while 5 gives 8 / 4 = 2 and index 0, so "**".
        const int64_t repeat = (number + 3) / 4;
        // A note number read from a file could be huge; past the letter limit digits are written.
        if (repeat > kMaxLetterRepeat)
            return Decimal(number);
        static constexpr char16_t kSymbols[] = { u'*', u'\u2020', u'\u2021', u'\u00A7' };
        return std::u16string(size_t(repeat), kSymbols[(number - 1) % 4]);
    }
    default:
        return Letters(number, false);
    }
}

} // namespace vel
