/*
 * Turns the numeric language ids stored in documents into ICU locales and reads names, tags and
 * code pages from them. LanguageIdToLocaleName is the gate for ids that come in: it accepts 1 to
 * 0xFFFF, and the tag, name and code page lookups and both id queries use its empty result as the
 * sign of an unusable id. In the other direction, ICU's locale ids are accepted only when they fit
 * in 16 bits. No state is kept here, so the functions can be called in any order.
 */
#include "services/languages/LanguageNames.h"

#include <algorithm>

#include <array>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

namespace vel {

namespace {

// Interface texts.
constexpr std::string_view kNoLanguageText = "<none>";
// The "%d" is found and replaced as plain text, so a reworded text must still contain it: without
// it the replace call would throw.
constexpr std::string_view kUnknownLanguageText = "<Unknown language (%d)>";

std::string UnknownLanguage(int32_t id)
{
    std::string text(kUnknownLanguageText);
    text.replace(text.find("%d"), 2, std::to_string(id));
    return text;
}

} // namespace

namespace {

// Tells by the length ICU reports for the variant part: "en_US_POSIX" has one, "en_US" does not.
bool HasVariant(const std::string& localeName)
{
    char variant[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    return uloc_getVariant(localeName.c_str(), variant, int32_t(sizeof variant), &status) > 0;
}

} // namespace

// Each candidate id is mapped back through LanguageIdToLocaleName, so an id that GetLanguageName
// could only call unknown is not listed.
std::vector<int32_t> KnownLanguageIds()
{
    std::vector<int32_t> ids;
    const int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = int32_t(uloc_getLCID(uloc_getAvailable(i)));
        // Only ids that lead back to a locale can be named and stored; variants such as the POSIX
        // one of "C" are not languages.
        if (id > 0 && id <= 0xFFFF && !LanguageIdToLocaleName(id).empty()
            && !HasVariant(LanguageIdToLocaleName(id)))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    // Several locales can share one id, and unique drops only neighbouring duplicates, so the sort
    // has to come first.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

int32_t SystemLanguageId()
{
    // "C" and "POSIX" come as English with the POSIX variant: the language and country count.
    const icu::Locale user = icu::Locale::getDefault();
    // Rebuilt from language and country alone, so "en_US_POSIX" becomes "en_US"; the underscore is
    // added only when there is a country, giving "de" rather than "de_".
    const std::string plain
        = std::string(user.getLanguage()) + (*user.getCountry() ? "_" : "") + user.getCountry();
    const int32_t id = int32_t(uloc_getLCID(plain.c_str()));
    return id > 0 && id <= 0xFFFF && !LanguageIdToLocaleName(id).empty() ? id : kLanguageEnglishUs;
}

int32_t LanguageOfLocaleName(const std::string& name)
{
    if (name.empty() || name.size() > 32)
        return 0;
    const int32_t id = int32_t(uloc_getLCID(name.c_str()));
    // ICU ids can carry sort order bits above the low 16, as German phone book order does
    // (0x10407); such an id does not fit a document's language field and counts as unknown.
    return id > 0 && id <= 0xFFFF ? id : 0;
}

std::string LanguageIdToLocaleName(int32_t id)
{
    if (id <= 0 || id > 0xFFFF)
        return {};
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(uint32_t(id), name, int32_t(sizeof name), &status);
    // The fallback status is a warning, which U_FAILURE lets through, so it is tested by itself;
    // otherwise an id without an exact match would pass as some related locale.
    if (U_FAILURE(status) || status == U_USING_FALLBACK_WARNING || length <= 0)
        return {};
    return std::string(name, size_t(length));
}

std::string LanguageIdToTag(int32_t id)
{
    const std::string localeName = LanguageIdToLocaleName(id);
    if (localeName.empty())
        return {};
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // Strict conversion: a locale name that cannot be expressed fully as a tag fails instead of
    // losing the parts that do not fit.
    const int32_t length = uloc_toLanguageTag(localeName.c_str(), tag, int32_t(sizeof tag), true, &status);
    if (U_FAILURE(status) || length <= 0)
        return {};
    return std::string(tag, size_t(length));
}

std::string GetLanguageName(int32_t id, std::string_view displayLocale)
{
    // Tested before the lookup, since 0x80000000 is negative as an int32_t and would otherwise be
    // shown as an unknown language.
    if (id == int32_t(0x80000000u) || id == kLanguageNone)
        return std::string(kNoLanguageText);
    const std::string localeName = LanguageIdToLocaleName(id);
    if (localeName.empty())
        return UnknownLanguage(id);
    const icu::Locale locale(localeName.c_str());
    // The view need not end in a NUL, so it is copied to a string before ICU reads it as a C
    // string.
    const icu::Locale display(std::string(displayLocale).c_str());
    icu::UnicodeString name;
    locale.getDisplayName(display, name);
    std::string out;
    name.toUTF8String(out);
    return out.empty() ? UnknownLanguage(id) : out;
}

int GetLanguageCodePage(int32_t id)
{
    const std::string localeName = LanguageIdToLocaleName(id);
    if (localeName.empty())
        return 1252;
    const icu::Locale locale(localeName.c_str());
    const std::string language = locale.getLanguage();
    const std::string script = locale.getScript();
    const std::string country = locale.getCountry();
    // Languages written in more than one script follow the script of the id.
    if (script == "Cyrl")
        return 1251;
    // The table below lists "sr" as Cyrillic, so the Latin form must be caught before the search;
    // the same holds for "az" and "uz" in the next two tests.
    if (script == "Latn" && (language == "sr" || language == "bs"))
        return 1250;
    if (script == "Latn" && language == "az")
        return 1254;
    if (script == "Latn" && language == "uz")
        return 1254;
    struct TEntry {
        const char* language;
        int codePage;
    };
    // Keyed by language alone, for ids whose script was not decisive above. The array size must
    // equal the number of rows: a surplus element would hold a null language, which the string
    // comparison cannot take.
    static constexpr std::array<TEntry, 38> kTable = { {
        { "cs", 1250 },
        { "pl", 1250 },
        { "hu", 1250 },
        { "sk", 1250 },
        { "sl", 1250 },
        { "hr", 1250 },
        { "ro", 1250 },
        { "sq", 1250 },
        { "bs", 1250 },
        { "ru", 1251 },
        { "uk", 1251 },
        { "be", 1251 },
        { "bg", 1251 },
        { "mk", 1251 },
        { "sr", 1251 },
        { "kk", 1251 },
        { "ky", 1251 },
        { "tt", 1251 },
        { "mn", 1251 },
        { "el", 1253 },
        { "tr", 1254 },
        { "az", 1251 },
        { "uz", 1251 },
        { "he", 1255 },
        { "ar", 1256 },
        { "fa", 1256 },
        { "ur", 1256 },
        { "et", 1257 },
        { "lv", 1257 },
        { "lt", 1257 },
        { "vi", 1258 },
        { "th", 874 },
        { "ja", 932 },
        { "ko", 949 },
        { "zh", 936 },
        { "ps", 1256 },
        { "sd", 1256 },
        { "ug", 1256 },
    } };
    // Chinese is split by region or script: "zh_TW" gives 950, "zh_SG" gives 936.
    if (language == "zh")
        return (country == "TW" || country == "HK" || country == "MO" || script == "Hant") ? 950 : 936;
    for (const auto& entry : kTable) {
        if (language == entry.language)
            return entry.codePage;
    }
    return 1252;
}

} // namespace vel
