// The case a word goes into a user dictionary with: which words need the question at all, the three
// forms offered (capitals after hyphens always, after apostrophes only where the language writes
// them so), the form offered first, and a user dictionary that stores the chosen form or, on
// Cancel, nothing.
#include "proofing/spelling/WordCase.h"
#include "proofing/spelling/SpellcheckManager.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vel {
namespace {

// Covers the question about a word's case from the choice of forms to the stored entry. The table
// checks whether a word needs the question, its title form and the form offered first. The
// dictionary tests then put a fixed answer in place of the user and add a word through a real
// checker, whose user dictionary shows what was stored. Answers 0, 1 and 2 pick the lower case,
// title and capitals form, and -1 cancels.
struct TCaseRow {
    const char* name;
    std::u16string word;
    int32_t language;
    bool ask;
    std::u16string title; // checked only when asked
    int preselected;
};

class WordCaseForms : public testing::TestWithParam<TCaseRow> { };

TEST_P(WordCaseForms, OfferTheRightForms)
{
    const TCaseRow& row = GetParam();
    // The qualifier is needed: the test class has the same name as the function and would be found
    // first.
    const TWordCaseForms forms = vel::WordCaseForms(row.word, row.language);
    EXPECT_EQ(forms.ask, row.ask);
    if (!row.ask)
        return;
    EXPECT_EQ(forms.title, row.title);
    EXPECT_EQ(forms.preselected, row.preselected);
}

// The form offered first follows the word as typed: 1, the title form, for "Quibbleton" and 2, the
// capitals, for "NASA", whose title form is "Nasa". Inner capitals as in "McDonald" or "iPhone"
// are deliberate spelling and raise no question. "GEHT'S" under 1031 gives "Geht's", with a small
// letter after the apostrophe, where 1033 and 1036 put a capital.
INSTANTIATE_TEST_SUITE_P(Words, WordCaseForms,
    testing::Values(TCaseRow { "OneLetter", u"A", 1033, false, u"", 0 },
        TCaseRow { "AllLower", u"zorblax", 1033, false, u"", 0 },
        TCaseRow { "InnerCapital", u"McDonald", 1033, false, u"", 0 },
        TCaseRow { "LowerThenCapital", u"iPhone", 1033, false, u"", 0 },
        TCaseRow { "Capitalised", u"Quibbleton", 1033, true, u"Quibbleton", 1 },
        TCaseRow { "AllCapitals", u"NASA", 1033, true, u"Nasa", 2 },
        TCaseRow { "HyphenEveryLanguage", u"JEAN-PAUL", 1031, true, u"Jean-Paul", 2 },
        TCaseRow { "ApostropheEnglish", u"O'NEIL", 1033, true, u"O'Neil", 2 },
        TCaseRow { "ApostropheFrench", u"L'AMOUR", 1036, true, u"L'Amour", 2 },
        TCaseRow { "ApostropheGerman", u"GEHT'S", 1031, true, u"Geht's", 2 },
        TCaseRow { "CapitalsEachPart", u"Jean-Paul", 1036, true, u"Jean-Paul", 1 },
        TCaseRow { "AccentedCapitals", u"ÉCOLE", 1036, true, u"École", 2 }),
    [](const auto& info) { return std::string(info.param.name); });

class WordCaseDictionary : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("vel-wordcase-" + std::to_string(::getpid()));
        // Clears whatever an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::error_code ec;
        WriteFileAtomic(folder / "en.asc",
            "[General]\r\nLanguage=1033\r\nEngine=1\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=en_US.dic\r\n",
            ec);
    }
    void TearDown() override
    {
        // The asker is set for the whole program and refers to this fixture, so it must be gone
        // before the fixture is.
        SetWordCaseAsker(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Adds the word with the asker answering `answer`; the words the dictionary then holds.
    std::vector<std::u16string> Add(std::u16string_view word, int answer, bool& added, std::string& error)
    {
        // A new manager for each call reads the settings and dictionaries from the folder again,
        // so nothing is carried over in memory.
        TSpellcheckManager manager({ folder, SystemDictionaryFolder() });
        manager.ScanSpellcheckers();
        TSpellchecker* checker = manager.FindSpellchecker(1033);
        EXPECT_NE(checker, nullptr);
        // ASSERT can't be used in a function that returns a value, hence the check by hand.
        if (!checker)
            return {};
        asked = 0;
        SetWordCaseAsker([&](const TWordCaseForms&) {
            ++asked;
            return answer;
        });
        added = checker->AddToUserLexicon(word, error);
        // A cancelled question leaves the checker with no user dictionary at all, so there may be
        // no first one to read. The words are returned as a copy, since the manager ends with this
        // call.
        return checker->UserLexicons().empty() ? std::vector<std::u16string> {}
                                               : checker->UserLexicons()[0]->Words();
    }
    std::filesystem::path folder;
    int asked = 0;
};

TEST_F(WordCaseDictionary, TheChosenFormIsStoredAndCancelStoresNothing)
{
    struct TRow {
        int answer;
        std::u16string stored; // empty: nothing
    };
    for (const TRow& row : { TRow { 0, u"quibbleton" }, TRow { 1, u"Quibbleton" }, TRow { 2, u"QUIBBLETON" },
             TRow { -1, u"" } }) {
        SCOPED_TRACE(row.answer);
        // Removes what the row before stored, so that the words returned belong to this row alone.
        std::filesystem::remove(folder / "My Dictionary 1.tlx");
        bool added = false;
        std::string error;
        const std::vector<std::u16string> words = Add(u"Quibbleton", row.answer, added, error);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(added, !row.stored.empty());
        // A cancelled question is no failure to report.
        EXPECT_EQ(error, "");
        EXPECT_EQ(words, row.stored.empty() ? std::vector<std::u16string> {} : std::vector { row.stored });
    }
}

TEST_F(WordCaseDictionary, ALowerCaseWordIsNotAskedAbout)
{
    bool added = false;
    std::string error;
    // The asker would cancel with -1, so the word can be stored only if the question is never put.
    EXPECT_EQ(Add(u"zorblax", -1, added, error), std::vector<std::u16string> { u"zorblax" });
    EXPECT_TRUE(added) << error;
    EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace vel
