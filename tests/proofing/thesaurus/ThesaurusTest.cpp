// The thesaurus data: files the parser refuses (with the data-plugin message, the data empty), and
// lookups, meanings and prefix matches on an accepted one; then the English thesaurus the build
// makes from the mythes data.
#include "proofing/thesaurus/Thesaurus.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

struct TBadFile {
    const char* name;
    std::string bytes;
};

class RefusedThesaurus : public testing::TestWithParam<TBadFile> { };

TEST_P(RefusedThesaurus, IsEmptyWithTheMessage)
{
    const TThesData data(GetParam().bytes, "bad.thes");
    EXPECT_FALSE(data.Valid());
    EXPECT_EQ(data.Error(), "File \"bad.thes\" is not a valid data plugin.");
    EXPECT_EQ(data.Count(), 0u);
    EXPECT_EQ(data.Find(u"cat"), -1);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedThesaurus,
    testing::Values(TBadFile { "NoByteOrderMark", "cat|1\n(noun)|feline\n" },
        TBadFile { "EmptyHeadword", kBom + "|1\n(noun)|feline\n" },
        TBadFile { "NoCount", kBom + "cat|\n(noun)|feline\n" },
        TBadFile { "ZeroCount", kBom + "cat|0\n(noun)|feline\n" },
        TBadFile { "CountNotANumber", kBom + "cat|1x\n(noun)|feline\n" },
        // The count runs past the end of the file: refused, never read or written past the text.
        TBadFile { "CountPastTheEnd", kBom + "cat|5\n(noun)|feline\n" },
        TBadFile { "HugeCount", kBom + "cat|99999999999999999999\n(noun)|feline\n" },
        TBadFile { "NoBar", kBom + "cat 1\n(noun)|feline\n" }),
    [](const auto& info) { return std::string(info.param.name); });

class ThesaurusData : public testing::Test {
protected:
    // CR, LF and CR LF line breaks, blank lines between entries, the last line without a break.
    const TThesData data { kBom
            + "Dog|1\r\n(noun)|domestic dog|Canis familiaris\r\n\r\ncat|2\r(noun)|true cat|feline\r"
              "(verb)|vomit|be sick (generic term)\nCatalog|1\n(noun)|list\ncatch|1\n(verb)|capture",
        "good.thes" };
};

TEST_F(ThesaurusData, FindsHeadwordsIgnoringCaseAndSplitsMeanings)
{
    ASSERT_TRUE(data.Valid()) << data.Error();
    ASSERT_EQ(data.Count(), 4u);
    const int32_t cat = data.Find(u"CAT");
    ASSERT_GE(cat, 0);
    EXPECT_EQ(data.Headword(size_t(cat)), u"cat");
    const auto meanings = data.Meanings(size_t(cat));
    ASSERT_EQ(meanings.size(), 2u);
    const TThesMeaning verb = SplitMeaning(meanings[1]);
    EXPECT_EQ(verb.Label, u"(verb)");
    EXPECT_EQ(verb.Synonyms, (std::vector<std::u16string_view> { u"vomit", u"be sick (generic term)" }));
    // The last entry ends with the file.
    const int32_t catch_ = data.Find(u"catch");
    ASSERT_GE(catch_, 0);
    EXPECT_EQ(data.Meanings(size_t(catch_)), (std::vector<std::u16string_view> { u"(verb)|capture" }));
    EXPECT_EQ(data.Find(u"ca"), -1);
}

TEST_F(ThesaurusData, PrefixMatchesShortenThePrefixAndLeaveTheWordOut)
{
    auto names = [this](std::u16string_view word, size_t limit = 128) {
        std::vector<std::u16string_view> out;
        for (const int32_t i : data.PrefixMatches(word, limit))
            out.push_back(data.Headword(size_t(i)));
        return out;
    };
    EXPECT_EQ(names(u"cat"), (std::vector<std::u16string_view> { u"Catalog", u"catch" }));
    // "catz" is no headword: "cat" (L-1) brings the rest, "ca" (L-2) nothing new.
    EXPECT_EQ(names(u"catz"), (std::vector<std::u16string_view> { u"cat", u"Catalog", u"catch" }));
    EXPECT_EQ(names(u"catz", 2).size(), 2u);
    EXPECT_TRUE(names(u"xyz").empty());
}

TEST(ShippedThesaurus, EnglishHasEveryMythesHeadword)
{
    const std::filesystem::path file = ShippedThesaurusFolder() / "English (American).thes";
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is built from mythes-en-us (scripts/deps.txt)";
    const TThesData data(file);
    ASSERT_TRUE(data.Valid()) << data.Error();
    EXPECT_EQ(data.Count(), 145866u);
    const int32_t happy = data.Find(u"happy");
    ASSERT_GE(happy, 0);
    EXPECT_FALSE(data.Meanings(size_t(happy)).empty());
}

TEST(ThesaurusLanguages, NynorskHasNoneAndEnglishSharesOneFile)
{
    EXPECT_FALSE(HasThesaurus(2068));
    EXPECT_TRUE(HasThesaurus(1044));
    EXPECT_TRUE(HasThesaurus(2057));
    EXPECT_FALSE(HasThesaurus(1041));
}

} // namespace
} // namespace vel
