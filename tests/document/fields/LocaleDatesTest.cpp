// Field date pictures written through ICU: the picture's letters become the locale's day, month and
// year names, quoted text stays as it stands, "ddddd" is the language's short date, and text without
// a language of its own is written in the user's locale.
#include "document/fields/LocaleDates.h"
#include "services/languages/LanguageIds.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace vel {
namespace {

struct TDateCase {
    const char16_t* Picture;
    int32_t Language;
    const char16_t* Expected;
};

class LocaleDatesTest : public ::testing::TestWithParam<TDateCase> { };

// Monday 14 December 2026, 15:05:09.
constexpr double kDate = 46370.0 + (15 * 3600 + 5 * 60 + 9) / 86400.0;

TEST_P(LocaleDatesTest, PictureInLanguage)
{
    TLocaleDateFormats dates;
    EXPECT_EQ(dates.FormatDate(GetParam().Picture, GetParam().Language, kDate), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LocaleDatesTest,
    ::testing::Values(TDateCase { u"dd MMMM yyyy", 1033, u"14 December 2026" },
        TDateCase { u"dddd, d. MMMM yyyy", 1031, u"Montag, 14. Dezember 2026" },
        TDateCase { u"ddd d MMM yy", 1036, u"lun. 14 déc. 26" },
        TDateCase { u"h:mm am/pm", 1033, u"3:05 PM" }, TDateCase { u"HH:mm:ss", 1031, u"15:05:09" },
        TDateCase { u"'Day' d 'of' M", 1033, u"Day 14 of 12" }, TDateCase { u"ddddd", 1031, u"14.12.26" },
        TDateCase { u"yyyy-MM-dd", 1033, u"2026-12-14" }));

TEST(LocaleDatesLocale, TextWithoutALanguageUsesTheUsersLocale)
{
    EXPECT_EQ(DateLocaleOfLanguage(1031), "de_DE");
    EXPECT_EQ(DateLocaleOfLanguage(0), icu::Locale::getDefault().getName());
    EXPECT_EQ(DateLocaleOfLanguage(kLanguageNone), icu::Locale::getDefault().getName());
}

} // namespace
} // namespace vel
