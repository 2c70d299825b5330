/*
 * Converts between a stored 32-bit integer and the text of a number edit. FormatValText picks the
 * writer by style. ParseValText picks the matching reader; its decimal road removes the unit name,
 * lets NormalizeValNumber turn the shown number into plain digits with the decimals shifted in,
 * and hands those to ReadInt32Text. Readers compute in 64 bits and report a value beyond 32 bits
 * as TooLarge, apart from text that is no number. StepValText and IsAutoText stand alone beside
 * this path.
 */
#include "commands/controls/ValueText.h"

#include "document/descriptions/ModelTexts.h"
#include "document/fields/NumberFormats.h"
#include "platform/TextConv.h"
#include "services/numbers/NumberText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>

namespace vel {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

std::u16string Ascii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string TrimLeft(std::u16string_view text)
{
    size_t start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return std::u16string(text.substr(start));
}

std::u16string DecimalText(int32_t value, const TValFormat& format)
{
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    std::u16string digits = Ascii(std::to_string(magnitude));
    const int32_t decimals = std::clamp<int32_t>(format.sepDigits, 0, 9);
    if (decimals > 0) {
        // Pads so that at least one digit stays before the separator: 5 with two decimals becomes
        // 005 and shows 0.05. Trailing zeros of the fraction go below, so 150 shows 1.5 and 200
        // shows 2 without a separator.
        if (digits.size() <= size_t(decimals))
            digits.insert(0, size_t(decimals) + 1 - digits.size(), u'0');
        std::u16string shown = digits.substr(0, digits.size() - size_t(decimals));
        std::u16string fraction = digits.substr(digits.size() - size_t(decimals));
        while (!fraction.empty() && fraction.back() == u'0')
            fraction.pop_back();
        digits = fraction.empty() ? shown : shown + format.decimalSeparator + fraction;
    }
    if (value < 0)
        digits.insert(0, 1, u'-');
    return digits + format.tail;
}

// Style 9: one of the four symbols, repeated; the n-th value is symbol (n - 1) mod 4, ceil(n / 4) times.
TValParse ReadSymbols(std::u16string_view text)
{
    if (text.empty())
        return {};
    for (int32_t symbol = 1; symbol <= 4; ++symbol) {
        // The glyph comes from the formatter itself, so reading follows whatever symbols are
        // written.
        const std::u16string glyph = FormatNumberInStyle(symbol, ncSymbols);
        if (glyph.size() != 1 || text[0] != glyph[0])
            continue;
        if (std::any_of(text.begin(), text.end(), [&](char16_t c) { return c != glyph[0]; }))
            return {};
        // Three times the second symbol is 2 + 4 * 2 = 10.
        const int64_t value = symbol + 4 * (int64_t(text.size()) - 1);
        if (value > std::numeric_limits<int32_t>::max())
            return { TValRead::TooLarge, 0 };
        return { TValRead::Number, int32_t(value) };
    }
    return {};
}

TValParse ReadRoman(std::u16string_view text)
{
    std::string upper;
    for (const char16_t c : text) {
        // Characters beyond ASCII are refused before the cast to char could turn them into some
        // other letter.
        if (c > 0x7F)
            return {};
        upper += char(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    const int64_t value = RomanToInt(upper, 0);
    if (value <= 0)
        return {};
    if (value > std::numeric_limits<int32_t>::max())
        return { TValRead::TooLarge, 0 };
    return { TValRead::Number, int32_t(value) };
}

// A, B ... Z, AA, BB ...: one letter repeated; A is 1, Z 26, AA 27.
TValParse ReadLetters(std::u16string_view text)
{
    if (text.empty())
        return {};
    const char16_t first = text[0] >= u'a' && text[0] <= u'z' ? char16_t(text[0] - 32) : text[0];
    if (first < u'A' || first > u'Z')
        return {};
    for (const char16_t c : text) {
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (upper != first)
            return {};
    }
    // The code of Z is 90, so A gives 65 + 26 - 90 = 1 and BB gives 66 + 52 - 90 = 28.
    const int64_t value = int64_t(first) + 26 * int64_t(text.size()) - 90;
    if (value > std::numeric_limits<int32_t>::max())
        return { TValRead::TooLarge, 0 };
    return { TValRead::Number, int32_t(value) };
}

} // namespace

std::u16string FormatValText(int32_t value, const TValFormat& format)
{
    switch (format.style) {
    case vsDecimal:
        return DecimalText(value, format);
    case vsUpperRoman:
    case vsLowerRoman:
    case vsUpperLetters:
    case vsLowerLetters:
    case vsSymbols:
        return FormatNumberInStyle(value, format.style);
    case vsTwoDigits:
        return value >= 0 && value < 10 ? u"0" + Ascii(std::to_string(value)) : Ascii(std::to_string(value));
    default:
        return Ascii(std::to_string(value));
    }
}

TValParse ReadInt32Text(std::u16string_view text)
{
    size_t at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == text.size())
        return {};
    int64_t magnitude = 0;
    bool tooLarge = false;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at]))
            return {};
        // Keep reading after the limit so that a letter further on still makes the text no number.
        if (!tooLarge) {
            magnitude = magnitude * 10 + (text[at] - u'0');
            // The limit is one above the positive maximum so that -2147483648 can still be read;
            // the same digits without the minus are caught by the range test below. Stopping here
            // also keeps the 64-bit magnitude from overflowing on long input.
            tooLarge = magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1;
        }
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (tooLarge || value > std::numeric_limits<int32_t>::max()
        || value < std::numeric_limits<int32_t>::min())
        return { TValRead::TooLarge, 0 };
    return { TValRead::Number, int32_t(value) };
}

std::u16string NormalizeValNumber(
    std::u16string_view text, int32_t sepDigits, std::u16string_view localeSeparator)
{
    if (std::none_of(text.begin(), text.end(), IsDigit))
        return {};
    std::u16string number(text);
    // Without decimals the text goes back unchanged, so a separator in it makes ReadInt32Text
    // refuse it.
    if (sepDigits <= 0)
        return number;
    const size_t decimals = size_t(std::min<int32_t>(sepDigits, 9));
    size_t separator = localeSeparator.empty() ? std::u16string::npos : number.find(localeSeparator);
    size_t separatorLength = localeSeparator.size();
    // The locale's separator wins if it occurs; otherwise the first comma is taken, and a point
    // only if there is no comma.
    for (const char16_t fallback : { u',', u'.' }) {
        if (separator != std::u16string::npos)
            break;
        separator = number.find(fallback);
        separatorLength = 1;
    }
    if (separator == std::u16string::npos)
        return number + std::u16string(decimals, u'0');
    // ".5" and "-.5" read as "0.5" and "-0.5".
    if (separator == 0 || (separator == 1 && number[0] == u'-')) {
        number.insert(separator, 1, u'0');
        ++separator;
    }
    std::u16string fraction = number.substr(separator + separatorLength);
    // Pads or cuts the fraction to the exact number of decimals without rounding: with two
    // decimals 1.5 becomes 150 and 1.239 becomes 123.
    fraction.resize(decimals, u'0');
    return number.substr(0, separator) + fraction;
}

TValParse ParseValText(std::u16string_view text, const TValFormat& format)
{
    switch (format.style) {
    case vsSymbols:
        return ReadSymbols(text);
    case vsUpperRoman:
    case vsLowerRoman:
        return ReadRoman(text);
    case vsUpperLetters:
    case vsLowerLetters:
        return ReadLetters(text);
    default:
        break;
    }
    std::u16string body(text);
    // The blank before the unit is dropped from the pattern, so both "5 cm" and "5cm" lose a tail
    // of " cm".
    const std::u16string tail = TrimLeft(format.tail);
    if (!tail.empty()) {
        if (const size_t at = body.find(tail); at != std::u16string::npos)
            body.erase(at, tail.size());
    }
    // ReadInt32Text skips leading blanks but refuses trailing ones, such as the one left where the
    // unit was.
    while (!body.empty() && body.back() == u' ')
        body.pop_back();
    const std::u16string number = NormalizeValNumber(body, format.sepDigits, format.decimalSeparator);
    if (number.empty())
        return {};
    return ReadInt32Text(number);
}

int32_t StepValText(int32_t value, int32_t delta, int32_t min, int32_t max)
{
    const int64_t step = delta < 0 ? -int64_t(delta) : int64_t(delta);
    int64_t next = int64_t(value) + delta;
    // The remainder goes first, then the step is added: 7 + 5 is 7 - 2 + 5 = 10, and 7 - 5 is 7 -
    // 2 - 5 = 0. A zero delta skips this, as it would divide by zero, and the value is just
    // clamped.
    if (step > 0)
        next
            = int64_t(value) - int64_t(value) % step + delta; // C++ keeps the remainder's sign with the value
    // A max below min is raised to min, since std::clamp needs ordered bounds.
    return int32_t(std::clamp<int64_t>(next, min, std::max(min, max)));
}

bool IsAutoText(std::u16string_view text)
{
    std::u16string word = Utf8ToUtf16(ModelText(txt::kAuto));
    if (word.empty())
        word = u"Auto";
    // The comparison goes unit by unit, so the lengths must agree; blanks around the word make it
    // no match.
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (u_tolower(text[i]) != u_tolower(word[i]))
            return false;
    return true;
}

} // namespace vel
