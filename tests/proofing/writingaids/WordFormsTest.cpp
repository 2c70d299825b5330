// Word forms: the rule-based forms of English and French words, the case classes, and the cached
// same-word test with the language's groups.
#include "proofing/writingaids/WordForms.h"
#include "services/languages/LanguageIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

constexpr int32_t kEnglish = 1033;
constexpr int32_t kFrench = 1036;
constexpr int32_t kGerman = 1031;

// Passes the arbitrary tag 7 to AddWordForms and checks that each form carries it back, then
// returns the texts in the order they were added, repeats included. A test that needs the tag
// itself has to call AddWordForms directly.
std::vector<std::u16string> FormsOf(std::u16string_view word, int32_t language)
{
    std::vector<TWordForm> out;
    AddWordForms(word, language, 7, out);
    std::vector<std::u16string> texts;
    for (const TWordForm& f : out) {
        EXPECT_EQ(f.Tag, 7);
        texts.push_back(f.Text);
    }
    return texts;
}

// Neither list is complete: a word may yield further forms that the case does not name, so a new
// rule breaks a case only if it drops a present form or adds an absent one.
struct TFormCase {
    const char16_t* word;
    int32_t language;
    std::vector<std::u16string> present;
    std::vector<std::u16string> absent;
};

class AddWordFormsTest : public ::testing::TestWithParam<TFormCase> { };

TEST_P(AddWordFormsTest, YieldsTheFormsTheRulesGive)
{
    const TFormCase& c = GetParam();
    const std::vector<std::u16string> forms = FormsOf(c.word, c.language);
    for (const std::u16string& f : c.present)
        EXPECT_NE(std::find(forms.begin(), forms.end(), f), forms.end()) << std::string(f.begin(), f.end());
    for (const std::u16string& f : c.absent)
        EXPECT_EQ(std::find(forms.begin(), forms.end(), f), forms.end()) << std::string(f.begin(), f.end());
    // Holds for each word in the table, whatever its language: a form shorter than four UTF-16
    // units is never handed out. That is why "stopping" yields "stop" but "running" does not yield
    // "run".
    for (const std::u16string& f : forms)
        EXPECT_GE(f.size(), 4u);
}

// Some cases mark where the rules stop. Taking "un" off "unit" would leave the two letters "it",
// so the word stays whole. "Unhappiness" comes back in lower case and also loses its prefix and
// then its suffix, down to "happy". French drops the s of "maisons" but keeps the last e of
// "maisonnette", and German keeps the r of "Häuser". "aus" has three letters, so not even the word
// itself is returned.
INSTANTIATE_TEST_SUITE_P(Rules, AddWordFormsTest,
    ::testing::Values(TFormCase { u"wolves", kEnglish, { u"wolves", u"wolve", u"wolf", u"wolfe" }, {} },
        TFormCase { u"abolition", kEnglish, { u"abolish" }, {} },
        TFormCase { u"policemen", kEnglish, { u"policeman" }, {} },
        TFormCase { u"happiest", kEnglish, { u"happy" }, {} },
        TFormCase { u"stopping", kEnglish, { u"stop" }, {} },
        TFormCase { u"running", kEnglish, {}, { u"run" } },
        TFormCase { u"Unhappiness", kEnglish, { u"unhappiness", u"happiness", u"happy" }, {} },
        TFormCase { u"unit", kEnglish, { u"unit" }, { u"it" } },
        TFormCase { u"maisons", kFrench, { u"maison" }, {} },
        TFormCase { u"maisonnette", kFrench, { u"maisonnette" }, { u"maisonnett" } },
        TFormCase { u"Häuser", kGerman, { u"häuser" }, { u"häuse" } },
        TFormCase { u"aus", kGerman, {}, { u"aus" } }));

TEST(WordCaseClassTest, ClassesOfTheTable)
{
    // Class 0 has no capital, which covers digits too; 1 has a capital at the start of each part,
    // with the hyphen and the apostrophe opening a new part; 2 is a capital elsewhere, and 3 is
    // capitals throughout.
    const std::pair<const char16_t*, int> cases[] = { { u"Paris", 1 }, { u"paris", 0 }, { u"Jean-Luc", 1 },
        { u"O'Brien", 1 }, { u"iPhone", 2 }, { u"NASA", 3 }, { u"2024", 0 } };
    for (const auto& [word, cls] : cases)
        EXPECT_EQ(WordCaseClass(word), cls)
            << std::string(word, word + std::char_traits<char16_t>::length(word));
}

TEST(AreInflectedFormsTest, GroupsRulesCaseAndTheOrderedCache)
{
    // "close" and "closure" never stand in one item: they meet through "closing", which both items
    // hold, and the first item has blanks around its words. RebuildIndexes has to follow the
    // change to the list before the groups are asked.
    TOverusedWordsLangData data(kEnglish);
    data.CustomInflected = { u" close , closing", u"closing,closure" };
    data.RebuildIndexes();
    EXPECT_TRUE(AreInflectedForms(u"run", u"running", data)); // built-in group
    EXPECT_TRUE(AreInflectedForms(u"stopping", u"stop", data)); // rules
    EXPECT_TRUE(AreInflectedForms(u"close", u"closure", data)); // user groups chain
    EXPECT_FALSE(AreInflectedForms(u"house", u"mouse", data));
    // The key is the two words in the order of the call, joined by a slash, so the reversed
    // question has an entry of its own and is not answered from this one.
    EXPECT_EQ(data.SameWordCache().count(u"close/closure"), 1u);
    EXPECT_EQ(data.SameWordCache().count(u"closure/close"), 0u);
    // The canonical case decides: a name and a common word are no forms of one word.
    const TCanonicalCase canonical = [](std::u16string_view w) {
        // Any word but the two plural spellings maps to "Bill", so "Bill" and "bills" get
        // different canonical texts and the answer is no, although a plural rule would join them.
        return w == u"bills" || w == u"Bills" ? std::u16string(u"bills") : std::u16string(u"Bill");
    };
    EXPECT_FALSE(AreInflectedForms(u"Bill", u"bills", data, canonical));
    // The cache is bounded: it starts over instead of growing all run.
    for (size_t i = 0; i < TOverusedWordsLangData::kSameWordCacheLimit; ++i) {
        // The keys k0/w, k1/w and so on are distinct and come on top of the entries made above, so
        // the cache is at its limit or beyond when the next pair is asked. That call empties it
        // and then stores its own answer, which the small size and the walk/walked key show.
        const std::string key = "k" + std::to_string(i) + "/w";
        data.SameWordCache()[std::u16string(key.begin(), key.end())] = false;
    }
    AreInflectedForms(u"walk", u"walked", data);
    EXPECT_LT(data.SameWordCache().size(), 10u);
    EXPECT_EQ(data.SameWordCache().count(u"walk/walked"), 1u);
}

TEST(OverusedWordsLangDataTest, IgnoredPairsHomophonesAndNormalisedItems)
{
    TOverusedWordsLangData data(kEnglish);
    // "single" has no partner and is dropped by RebuildIndexes, which also rewrites the stored
    // list: "problem , problematic" comes back without its blanks.
    data.IgnoredPairs = { u"problem , problematic", u"single" };
    data.CustomHomophones = { u"I,eye" };
    data.RebuildIndexes();
    EXPECT_EQ(data.IgnoredPairs, std::vector<std::u16string> { u"problem,problematic" });
    // The pair is found with its words swapped and in another case, and the homophone "I" is
    // likewise found as "i".
    EXPECT_TRUE(data.IsIgnoredPair(u"Problematic", u"problem"));
    EXPECT_TRUE(data.AreHomophones(u"eye", u"i"));
    EXPECT_TRUE(data.AreHomophones(u"there", u"their"));
    EXPECT_FALSE(data.AreHomophones(u"there", u"here"));
}

} // namespace
} // namespace vel
