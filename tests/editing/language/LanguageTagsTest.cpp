// Language tags against ICU's data: every tag of the table names, for ICU, the language id the table
// gives it (or, where ICU keeps no id of its own, the language and region of the id), and the tag
// lookups with their fallbacks.
#include "editing/language/LanguageTags.h"

#include <unicode/uloc.h>

#include <gtest/gtest.h>

#include <string>

namespace vel::test {
namespace {

std::string LocaleOfTag(const std::string& tag)
{
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode error = U_ZERO_ERROR;
    int32_t parsed = 0;
    uloc_forLanguageTag(tag.c_str(), locale, sizeof locale, &parsed, &error);
    return U_SUCCESS(error) && parsed == int32_t(tag.size()) ? locale : std::string();
}

TEST(LanguageTagsTest, EveryTagAgreesWithIcu)
{
    int checked = 0;
    for (int32_t id = 1; id < 0x10000; ++id) {
        if (!HasLanguageTag(id))
            continue;
        const std::string tag = LanguageTagFromId(id);
        const std::string locale = LocaleOfTag(tag);
        ASSERT_FALSE(locale.empty()) << tag << " is not a well-formed tag";
        EXPECT_EQ(LanguageIdFromTag(tag), id) << tag;
        const uint32_t icuId = uloc_getLCID(locale.c_str());
        if (icuId == uint32_t(id)) {
            ++checked;
            continue;
        }
        // ICU knows no id for some locales (the language alone, or a collation): then the id's
        // locale must have the tag's language and region.
        char idLocale[ULOC_FULLNAME_CAPACITY] = {};
        UErrorCode error = U_ZERO_ERROR;
        uloc_getLocaleForLCID(uint32_t(id), idLocale, sizeof idLocale, &error);
        char a[16] = {};
        char b[16] = {};
        UErrorCode e1 = U_ZERO_ERROR;
        UErrorCode e2 = U_ZERO_ERROR;
        uloc_getLanguage(locale.c_str(), a, sizeof a, &e1);
        uloc_getLanguage(idLocale, b, sizeof b, &e2);
        EXPECT_EQ(std::string(a), std::string(b)) << tag << " " << id << " ICU " << icuId << " " << idLocale;
        EXPECT_EQ(icuId & 0x3FF, uint32_t(id) & 0x3FF) << tag;
        char c1[16] = {};
        char c2[16] = {};
        uloc_getCountry(locale.c_str(), c1, sizeof c1, &e1);
        uloc_getCountry(idLocale, c2, sizeof c2, &e2);
        if (c1[0] != 0) {
            EXPECT_EQ(std::string(c1), std::string(c2)) << tag << " " << id;
        }
    }
    EXPECT_GT(checked, 160);
}

TEST(LanguageTagsTest, LookupsAndFallbacks)
{
    EXPECT_EQ(LanguageIdFromTag("en-US"), 1033);
    EXPECT_EQ(LanguageIdFromTag("en-XX"), 1033);
    EXPECT_EQ(LanguageIdFromTag("1036"), 1036);
    EXPECT_EQ(LanguageIdFromTag("xyz"), 0);
    EXPECT_EQ(LanguageIdFromTag("x-"), 0);
    EXPECT_EQ(LanguageIdFromTag("sr-Latn-CS"), 2074);
    EXPECT_EQ(LanguageIdFromTag("ur-IN"), 2080);
    EXPECT_EQ(LanguageTagFromId(1049), "ru-RU");
    EXPECT_EQ(LanguageTagFromId(99999), "99999");
}

} // namespace
} // namespace vel::test
