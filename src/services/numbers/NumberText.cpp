/*
 * Converts numbers to display text and parses hexadecimal and Roman text back. The functions keep
 * no state of their own; the private helpers deal with single digits, letters or suffixes, and the
 * public ones take care of sign, range and fallback before calling them. Input outside the
 * supported range gets an empty text, plain digits or a marker value instead of an exception. Only
 * the decimal separator depends on the environment, through ICU's default locale.
 */
#include "services/numbers/NumberText.h"

#include <cmath>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

namespace vel {

namespace {

// Inserts a blank before every third digit from the right of a run of decimal digits.
std::string GroupDigits(std::string_view digits)
{
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // Counts what is left rather than what is done, so the short group comes first: with 7
        // digits the blanks fall before indexes 1 and 4. The test on i keeps "123" from starting
        // with a blank.
        if (i > 0 && (n - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int RomanLetterValue(char c)
{
    switch (c) {
    case 'I':
        return 1;
    case 'V':
        return 5;
    case 'X':
        return 10;
    case 'L':
        return 50;
    case 'C':
        return 100;
    case 'D':
        return 500;
    case 'M':
        return 1000;
    default:
        return 0;
    }
}

// One decimal digit of a Roman number: `one`, `five` and `ten` are the letters of its place.
void AppendRomanDigit(std::string& out, int digit, char one, char five, char ten)
{
    // 9 must be tested before the range from 5 up, or it would come out as five and four ones. 0
    // reaches the last branch and appends nothing.
    if (digit == 9) {
        out += one;
        out += ten;
    } else if (digit >= 5) {
        out += five;
        out.append(size_t(digit - 5), one);
    } else if (digit == 4) {
        out += one;
        out += five;
    } else {
        out.append(size_t(digit), one);
    }
}

// Expects n >= 0, because the remainder of a negative number is negative in C++ and would match
// none of the cases. The languages differ in what they look at: the whole number, its last two
// digits, or nothing at all.
const char* OrdinalSuffix(int64_t n, int language)
{
    const int64_t mod10 = n % 10;
    const int64_t mod100 = n % 100;
    switch (PrimaryLanguage(language)) {
    case plCatalan:
        // The masculine abbreviations of the Catalan norm: 1r, 2n, 3r, 4t, and 5è, 14è ... for every
        // other number.
        switch (n) {
        case 1:
        case 3:
            return "r";
        case 2:
            return "n";
        case 4:
            return "t";
        default:
            return "è";
        }
    case plCzech:
    case plGerman:
    case plFinnish:
    case plNorwegian:
        return ".";
    case plDanish:
        switch (mod100) {
        case 0:
            return "ende";
        case 1:
            return "ste";
        case 2:
            return "nden";
        case 3:
            return "dje";
        case 4:
            return "rde";
        case 5:
        case 6:
        case 11:
        case 12:
        case 30:
            return "te";
        default:
            return "nde";
        }
    case plSpanish:
    case plItalian:
    case plPortuguese:
        return "º";
    case plFrench:
        return n == 1 ? "er" : "e";
    case plDutch:
        return "e";
    case plSwedish:
        return (mod10 == 1 || mod10 == 2) && mod100 != 11 && mod100 != 12 ? ":a" : ":e";
    default:
        // 11, 12 and 13 take "th" in every hundred, so 112 gives "th" while 122 gives "nd".
        if (mod100 < 11 || mod100 > 13) {
            if (mod10 == 1)
                return "st";
            if (mod10 == 2)
                return "nd";
            if (mod10 == 3)
                return "rd";
        }
        return "th";
    }
}

std::string UnicodeStringToUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace

std::string IntToStrGrouped(int64_t n)
{
    const std::string digits = std::to_string(n);
    // The sign is taken off before grouping because it would count as a digit: "-100" would become
    // "- 100". Working on the finished text also avoids negating the smallest int64_t, which would
    // overflow.
    if (n < 0)
        return "-" + GroupDigits(std::string_view(digits).substr(1));
    return GroupDigits(digits);
}

std::string FormatNumberGrouped(double value, int decimals, std::string_view decimalSeparator)
{
    if (!std::isfinite(value))
        return "0";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Halves away from zero, like every rounding of a number shown to the user.
    const double scaled = std::round(std::fabs(value) * double(scale));
    // Keeps the cast below within the range of uint64_t. The limit applies to the scaled number,
    // so with 9 decimals it is already reached at 9e9; such values come out ungrouped, in the form
    // std::to_string gives them.
    if (scaled >= 9.0e18)
        return std::to_string(value);
    const auto units = uint64_t(scaled);
    const std::string whole = std::to_string(units / uint64_t(scale));
    // A negative value that rounds to zero loses its sign: -0.004 with 2 decimals is "0.00".
    std::string out = (value < 0 && units != 0) ? "-" : "";
    out += GroupDigits(whole);
    if (decimals > 0) {
        std::string fraction = std::to_string(units % uint64_t(scale));
        // Restores the leading zeros that the integer remainder lost: 3.05 with 2 decimals is 305
        // units, the remainder is 5 and the fraction "05".
        fraction.insert(0, size_t(decimals) - fraction.size(), '0');
        out += decimalSeparator;
        out += fraction;
    }
    return out;
}

int32_t HexToInt(std::string_view text)
{
    if (text.empty() || text.size() > 8)
        return kHexInvalid;
    uint32_t value = 0;
    int shift = 0;
    // The last character is the lowest nibble, so "1F" adds 15 and then 1 << 4, giving 31. With at
    // most 8 characters the shift stays at 28 or less for each digit. A text whose last character
    // is no hex digit gives 0, not kHexInvalid.
    for (size_t i = text.size(); i-- > 0;) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            break;
        value |= uint32_t(digit) << shift;
        shift += 4;
    }
    // kHexInvalid has this bit set itself, so no accepted value can be mistaken for it.
    if (value & 0x80000000u)
        return kHexInvalid;
    return int32_t(value);
}

std::string NumberToLetters(int64_t n)
{
    if (n <= 0)
        return {};
    // n - 1 makes the count zero-based, which keeps 26 in the first round as "Z". For 53, 52 / 26
    // + 1 is 3 and 52 % 26 is 0, hence "AAA".
    const int64_t repeat = (n - 1) / 26 + 1;
    if (repeat > kMaxLetterRepeat)
        return std::to_string(n);
    return std::string(size_t(repeat), char('A' + (n - 1) % 26));
}

std::string NumberToRoman(int64_t n)
{
    if (n <= 0)
        return {};
    if (n > kMaxRomanNumber)
        return std::to_string(n);
    // The thousands have no upper limit of nine, unlike the places below. 1994 becomes "M", then
    // "CM", "XC" and "IV".
    std::string out(size_t(n / 1000), 'M');
    AppendRomanDigit(out, int(n / 100 % 10), 'C', 'D', 'M');
    AppendRomanDigit(out, int(n / 10 % 10), 'X', 'L', 'C');
    AppendRomanDigit(out, int(n % 10), 'I', 'V', 'X');
    return out;
}

int64_t RomanToInt(std::string_view text, int64_t defaultValue)
{
    if (text.empty())
        return defaultValue;
    // The whole text is checked first, so the sum below meets valid letters only and 0 is free to
    // mean that no letter follows.
    for (char c : text) {
        if (RomanLetterValue(c) == 0)
            return defaultValue;
    }
    int64_t total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int value = RomanLetterValue(text[i]);
        const int next = i + 1 < text.size() ? RomanLetterValue(text[i + 1]) : 0;
        // A subtracting pair is added as one amount and its second letter skipped: "XIV" is 10,
        // then 5 - 1, which makes 14.
        if (next > value) {
            total += next - value;
            ++i;
        } else {
            total += value;
        }
    }
    return total;
}

std::string FormatOrdinal(int64_t n, int language)
{
    // The digits keep the sign while the suffix is chosen by the absolute value, so -1 gives
    // "-1st" in English.
    return std::to_string(n) + OrdinalSuffix(n < 0 ? -n : n, language);
}

std::string BytesToHexText(std::span<const uint8_t> data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string LocaleDecimalSeparator()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return ".";
    std::string sep
        = UnicodeStringToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    // The separator is a string because some locales use one that takes several bytes in UTF-8.
    return sep.empty() ? "." : sep;
}

std::string UseLocaleDecimalSeparator(std::string_view text)
{
    return UseLocaleDecimalSeparator(text, LocaleDecimalSeparator());
}

std::string UseLocaleDecimalSeparator(std::string_view text, std::string_view separator)
{
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is correct for UTF-8, where "," and "." never occur inside a longer
    // sequence. A thousands comma is replaced like a decimal one.
    for (char c : text) {
        if (c == ',' || c == '.')
            out += separator;
        else
            out += c;
    }
    return out;
}

} // namespace vel
