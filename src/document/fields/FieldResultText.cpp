/*
 * Turns numbers and text into the form a field or note mark shows, and reads the number style and
 * date picture out of an instruction. The style found by NumberStyleOfInstruction is the code that
 * NumberInResultStyle takes; NumberInNoteStyle has a numbering of its own, so the two sets of
 * codes must not be mixed. The functions keep no state and can be called in any order.
 */
#include "document/fields/FieldResultText.h"

#include "platform/TextConv.h"
#include "services/numbers/NumberText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vel::fieldtext {

namespace {

// The root locale keeps the mapping independent of the user's language; under Turkish rules the
// "I" of a Roman numeral would become a dotless letter.
std::u16string Lower(const std::u16string& text)
{
    icu::UnicodeString s(text.data(), int32_t(text.size()));
    s.toLower(icu::Locale::getRoot());
    return std::u16string(s.getBuffer(), size_t(s.length()));
}

std::u16string Upper(const std::u16string& text)
{
    icu::UnicodeString s(text.data(), int32_t(text.size()));
    s.toUpper(icu::Locale::getRoot());
    return std::u16string(s.getBuffer(), size_t(s.length()));
}

std::u16string Ascii(const std::string& text)
{
    return Utf8ToUtf16(text);
}

std::u16string Decimal(int64_t number)
{
    return Ascii(std::to_string(number));
}

} // namespace

std::u16string NumberInResultStyle(int64_t number, int style)
{
    switch (style) {
    case 1:
        return Lower(Ascii(NumberToLetters(number)));
    case 2:
        return Ascii(NumberToLetters(number));
    case 3:
        return Lower(Ascii(NumberToRoman(number)));
    case 4:
        return Ascii(NumberToRoman(number));
    default:
        return Decimal(number);
    }
}

std::u16string NumberInNoteStyle(int64_t number, int code)
{
    switch (code) {
    case 0:
        return Decimal(number);
    case 1:
        return Ascii(NumberToRoman(number));
    case 2:
        return Lower(Ascii(NumberToRoman(number)));
    case 3:
        return Ascii(NumberToLetters(number));
    case 9: {
        // Symbols count from 1. Zero would make the index below (0 - 1) % 4 = -1, outside the
        // array.
        if (number <= 0)
            return {};
        // Rounds up, so the sign is doubled after every four notes' worth: 4 gives one section
        // sign, 5 gives "**", 6 gives two daggers. Number 400 still repeats 100 times, while 401
        // needs 101 and is written in decimal.
        const int64_t repeat = (number + 3) / 4;
        if (repeat > kMaxSymbolRepeat)
            return Decimal(number);
        static const char16_t symbols[4] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
        return std::u16string(size_t(repeat), symbols[(number - 1) % 4]);
    }
    default:
        return Lower(Ascii(NumberToLetters(number)));
    }
}

int NumberStyleOfInstruction(const std::u16string& instruction, int defaultStyle)
{
    static const char16_t* const words[5] = {u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};
    // The order of the words decides, not their place in the text: an instruction with "roman"
    // before "Arabic" gives 0. Letter case tells style 1 from 2 and 3 from 4.
    for (int style = 0; style < 5; ++style) {
        if (instruction.find(words[style]) != std::u16string::npos)
            return style;
    }
    return defaultStyle == 255 ? 0 : defaultStyle;
}

std::u16string DatePictureOfInstruction(const std::u16string& instruction)
{
    const size_t at = instruction.rfind(u"\\@");
    if (at == std::u16string::npos)
        return {};
    size_t i = at + 2;
    while (i < instruction.size() && instruction[i] == u' ')
        ++i;
    if (i >= instruction.size())
        return {};
    auto isQuote = [](char16_t c) { return c == u'"' || c == u'\u201C' || c == u'\u201D'; };
    std::u16string argument;
    if (isQuote(instruction[i])) {
        // Any of the three quote characters closes the argument, whichever opened it; without a
        // closing one the rest of the text is taken. A backslash is dropped only before a quote or
        // another backslash, and the character after it is then copied without being tested as the
        // end.
        for (++i; i < instruction.size() && !isQuote(instruction[i]); ++i) {
            if (instruction[i] == u'\\' && i + 1 < instruction.size()
                && (isQuote(instruction[i + 1]) || instruction[i + 1] == u'\\'))
                ++i;
            argument += instruction[i];
        }
    } else {
        // An unquoted argument ends at the first space, so \@ dd MMMM gives "dd".
        for (; i < instruction.size() && instruction[i] != u' '; ++i)
            argument += instruction[i];
    }
    return argument;
}

std::u16string ApplyCase(const std::u16string& text, int caseKind)
{
    switch (caseKind) {
    case 1:
        return Upper(text);
    case 2:
        return Lower(text);
    case 3: {
        std::u16string result = Lower(text);
        // An empty text has no first character to raise. The result is joined from two strings
        // because upper-casing one character can give two, as with the German sharp s.
        if (!result.empty())
            result = Upper(result.substr(0, 1)) + result.substr(1);
        return result;
    }
    case 4: {
        std::u16string result = Lower(text);
        // Tells whether the previous character was a letter or digit, so only the start of a run
        // is raised. A digit starts a run too: "page 3b-iv" becomes "Page 3b-Iv".
        bool inRun = false;
        for (char16_t& c : result) {
            const bool alnum = u_isalnum(c);
            if (alnum && !inRun)
                c = char16_t(u_toupper(c));
            inRun = alnum;
        }
        return result;
    }
    default:
        return text;
    }
}

} // namespace vel::fieldtext
