/*
 * Holds fixed word and pattern tables and hands them out by index or by group. A currency word is
 * returned as a fresh string, while date patterns are returned as a view of a static array, so
 * nothing is copied or freed. A caller turns a language id into a group number first, then asks
 * for the patterns of that group.
 */
#include "document/model/NameTables.h"

#include "services/languages/LanguageIds.h"

#include <iterator>

namespace vel {

namespace {

// A word's position is its public index, so inserting or reordering entries changes what callers
// get for a number.
constexpr std::u16string_view kCurrencyWords[]
    = { u"dollars", u"dollar", u"euros", u"euro", u"usd", u"eur", u"$", u"\u20ac", u"\u00a3", u"\u00a5" };

constexpr std::string_view kUrlSchemes[] = { "http", "https", "mailto", "file" };
constexpr std::string_view kPictureExtensions[] = { ".bmp", ".emf", ".wmf", ".jpg", ".gif", ".png", ".svg" };
constexpr std::string_view kPreferredFonts[] = { "Arial", "Times New Roman", "Verdana", "Tahoma",
    "Microsoft Sans Serif", "Georgia", "Cambria", "Calibri", "Aptos" };

constexpr std::string_view kDatePatterns0[] = { "ddddd", "dddddd", "dd MMMM yyyy", "dd/MM/yy", "yyyy-MM-dd",
    "dd-MMM-yy", "dd.MM.yyyy", "dd MMM. yy", "MMMM yy", "MMM-yy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss",
    "dd/MM/yyyy HH:mm tt", "dd/MM/yyyy HH:mm:ss tt", "dddd, dd MMMM yyyy, HH:mm",
    "dddd, dd MMMM yyyy, hh:mm tt", "dddd, dd MMMM yyyy, HH:mm:ss", "dddd, dd MMMM yyyy, hh:mm:ss tt",
    "HH:mm", "HH:mm:ss", "h:mm tt", "h:mm:ss tt" };
constexpr std::string_view kDatePatterns1[] = { "ddddd", "dddddd", "MMMM dd, yyyy", "dd MMMM yyyy", "M/dd/yy",
    "yyyy-MM-dd", "dd-MMM-yy", "M.dd.yyyy", "MMM. dd, yy", "MMMM yy", "M/dd/yyyy HH:mm", "M/dd/yyyy HH:mm:ss",
    "M/dd/yyyy HH:mm tt", "M/dd/yyyy HH:mm:ss tt", "dddd, MMMM dd, yyyy, HH:mm",
    "dddd, MMMM dd, yyyy, hh:mm tt", "dddd, MMMM dd, yyyy, HH:mm:ss", "dddd, MMMM dd, yyyy, hh:mm:ss tt",
    "HH:mm", "HH:mm:ss", "h:mm tt", "h:mm:ss tt" };
// Longer than the other two tables, so an index valid here can lie past their end. Quotes mark
// literal text: the 'h' is not an hour field.
constexpr std::string_view kDatePatterns2[] = { "ddddd", "dddddd", "dd/MM/yy", "'le' dd/MM/yy", "dd/MM/yyyy",
    "'le' dd/MM/yyyy", "dd.MM.yyyy", "dd.MM.yy", "yy-MM-dd", "dddd d MMMM yyyy", "'le' d MMMM yyyy",
    "dddd, 'le' d MMMM yyyy", "'le' dddd d MMMM yyyy", "d MMMM, yyyy", "dd-MMM-yyyy", "dd-MMM-yy",
    "MMMM yyyy", "dd/MM/yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm",
    "dddd, hh:mm", "d MMMM yyyy, hh:mm", "dd-MMM-yy, hh:mm", "dddd, dd-MMM-yy hh:mm", "dd-MMM-yy, HH:mm",
    "dd-MMM-yy, HH:mm:ss", "dddd d MMMM yyyy, hh:mm", "dddd d MMMM yyyy, hh:mm:ss", "HH:mm", "HH:mm:ss",
    "hh 'h' mm" };

} // namespace

std::u16string GetCurrencyWord(int index)
{
    // With ten words, 9 gives the yen sign, while 10 and -1 give an empty string.
    if (index < 0 || index >= CurrencyWordCount())
        return {};
    return std::u16string(kCurrencyWords[index]);
}

int CurrencyWordCount()
{
    return int(std::size(kCurrencyWords));
}

int DateTimeFormatGroup(int32_t languageId)
{
    // Compares only the primary language, so regional variants of French share group 2.
    if (PrimaryLanguage(languageId) == plFrench)
        return 2;
    // Compares the whole id, so other kinds of English get group 0.
    return languageId == kLanguageEnglishUs ? 1 : 0;
}

std::span<const std::string_view> DateTimePatterns(int group)
{
    switch (group) {
    case 1:
        return kDatePatterns1;
    case 2:
        return kDatePatterns2;
    // An unknown group also lands here, so the result is never empty.
    default:
        return kDatePatterns0;
    }
}

} // namespace vel
