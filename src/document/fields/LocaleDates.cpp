/*
 * Formats day-number dates with ICU and offers the date and time pictures of a language.
 * FormatDate first settles the locale from the language id, then translates the field picture into
 * an ICU pattern for that locale, and finally formats the date with both. The same locale must
 * serve both steps, because the long runs of "d" are replaced by the locale's own patterns. The
 * lists of pictures come from a shared table, split into dates and times by their letters.
 */
#include "document/fields/LocaleDates.h"

#include "document/model/NameTables.h"
#include "services/languages/LanguageNames.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace vel {

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Text that ICU must copy as it stands: quoted, a quote doubled.
void AppendLiteral(std::u16string& out, std::u16string_view text)
{
    // An empty pair of quotes must not be written, since ICU reads two quotes in a row as one
    // literal quote character.
    if (text.empty())
        return;
    out += u'\'';
    for (const char16_t c : text) {
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    out += u'\'';
}

std::u16string LocalePattern(icu::DateFormat::EStyle style, const std::string& locale)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(style, icu::Locale(locale.c_str())));
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    // The cast also gives null when ICU could not create a format, so both cases end in the fixed
    // numeric pattern.
    if (!simple)
        return u"yyyy-MM-dd";
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return std::u16string(pattern.getBuffer(), size_t(pattern.length()));
}

// The word must be given in lower case, as only the text is folded, and only for ASCII letters.
// The position must not exceed the text's length, or the subtraction below would wrap around.
bool StartsWithIgnoringCase(std::u16string_view text, size_t at, std::u16string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char16_t c = text[at + i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

std::vector<std::u16string> TablePatterns(int32_t language, bool times)
{
    std::vector<std::u16string> out;
    for (const std::string_view p : DateTimePatterns(DateTimeFormatGroup(language))) {
        // A pattern without day, month or year letters is a time. The capital M matters: "h:mm" is
        // a time because its m means minutes, while "d/M/yy h:mm" counts as a date.
        const bool time = p.find_first_of("dMy") == std::string_view::npos;
        if (time == times)
            out.emplace_back(p.begin(), p.end());
    }
    return out;
}

} // namespace

std::u16string IcuPatternOfPicture(const std::u16string& picture, const std::string& locale)
{
    std::u16string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Without a closing quote the rest of the picture is literal; the position then moves
            // one past the end, which the loop condition allows for.
            const size_t close = picture.find(u'\'', i + 1);
            const size_t end = close == std::u16string::npos ? picture.size() : close;
            AppendLiteral(out, std::u16string_view(picture).substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Has to come before the letter runs, which would otherwise take the "m" of "am/pm" for
        // minutes.
        if (StartsWithIgnoringCase(picture, i, u"am/pm")) {
            out += u'a';
            i += 5;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        // A run of the same letter is one element and its length picks the form: "dddd d MMM"
        // gives "EEEE d MMM". Runs are split by letter case, so "Mm" is a month followed by
        // minutes.
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        i += n;
        switch (c) {
        case u'd':
        case u'D':
            if (n >= 6)
                out += LocalePattern(icu::DateFormat::kFull, locale);
            else if (n == 5)
                out += LocalePattern(icu::DateFormat::kShort, locale);
            else
                out += n == 4 ? u"EEEE" : n == 3 ? u"EEE" : n == 2 ? u"dd" : u"d";
            break;
        case u'M':
            out += n >= 4 ? u"MMMM" : n == 3 ? u"MMM" : n == 2 ? u"MM" : u"M";
            break;
        case u'y':
        case u'Y':
            // One or two letters give the two-digit year, three or more the full one.
            out += n >= 3 ? u"yyyy" : u"yy";
            break;
        case u'h':
            out += n >= 2 ? u"hh" : u"h";
            break;
        case u'H':
            out += n >= 2 ? u"HH" : u"H";
            break;
        case u'm':
            out += n >= 2 ? u"mm" : u"m";
            break;
        case u's':
        case u'S':
            out += n >= 2 ? u"ss" : u"s";
            break;
        case u't':
        case u'T':
            // A single marker whatever the length of the run, so "t" and "tt" give the same.
            out += u'a';
            break;
        default:
            AppendLiteral(out, std::u16string(n, c));
            break;
        }
    }
    return out;
}

std::string DateLocaleOfLanguage(int32_t language)
{
    std::string name;
    if (language > 0 && language != kLanguageNone)
        name = LanguageIdToLocaleName(language);
    // Reached with an empty name both when the language is unset or none and when the look-up
    // yields no name.
    return name.empty() ? std::string(icu::Locale::getDefault().getName()) : name;
}

std::vector<std::u16string> TLocaleDateFormats::DateFormats(int32_t language)
{
    return TablePatterns(language, false);
}

std::vector<std::u16string> TLocaleDateFormats::TimeFormats(int32_t language)
{
    return TablePatterns(language, true);
}

std::u16string TLocaleDateFormats::FormatDate(const std::u16string& pattern, int32_t language, double date)
{
    const std::string locale = DateLocaleOfLanguage(language);
    // An empty picture stands for the language's short date.
    const std::u16string icuPattern = IcuPatternOfPicture(pattern.empty() ? u"ddddd" : pattern, locale);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(icuPattern.data(), int32_t(icuPattern.size())),
        icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status))
        return {};
    // The date is the wall time already: formatting it in UTC keeps it as it is.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    // ICU counts milliseconds from the start of 1970, which is day 25569 here: 25570.5 becomes 1.5
    // days, or 129600000 ms, noon on 2 January 1970. Rounding is needed because most times of day
    // are not exact binary fractions, and a value just short of a second would show the second
    // before.
    const UDate when = std::round((date - 25569.0) * 86400000.0);
    icu::UnicodeString text;
    format.format(when, text);
    return std::u16string(text.getBuffer(), size_t(text.length()));
}

} // namespace vel
