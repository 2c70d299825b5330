// The per-language checker: the rules that decide a word at its place and the suggestions, on a
// checker set up as the program sets one up (a settings file in the spelling folder naming its
// lexicons), with a compressed fixture lexicon and a user dictionary, and on the shipped English
// checker over the system's Hunspell dictionary.
#include "proofing/spelling/SpellcheckManager.h"

#include "platform/Files.h"
#include "proofing/writingaids/WordUsage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vel {
namespace {

// Runs words, phrases and suggestions through checkers that a manager builds from settings files
// in a temporary folder. The fixture writes the lexicons and settings first, has the manager scan
// them, and then hands one checker to the rule table, the suggestion table and the tests on
// accents, word usage and phrases. That checker lives as long as its suite, so a test that changes
// its options or word counts has to set them back. The last tests stand alone: the bounded set of
// correct words, a checker whose lexicon is missing, and the reading and writing of settings.
constexpr int32_t kEnUs = 1033;

class SpellcheckerFixture : public testing::Test {
protected:
    // Googletest calls this once for each suite built on the fixture (CheckWordRules, Suggestions
    // and the fixture's own tests), so each starts with a new folder and manager, while the tests
    // within a suite share them. The files are written before the scan, which has to find
    // fixture.asc.
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("vel-spell-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::error_code ec;
        // The final `true` goes with the entry "teh\tthe", a known misspelling with its
        // replacement after the tab. Windows-1252 has a byte for each accented letter and for the
        // sharp s used here.
        WriteFileAtomic(folder_ / "fixture.zlx",
            WriteCompressedLexicon(
                { u"it", u"the", u"cat", u"Paris", u"McDonald", u"John", u"word", u"teh\tthe", u"receive",
                    u"photograph", u"impossible", u"possible", u"basically", u"basic", u"end", u"yes",
                    u"please", u"Stra\u00DFe", u"dog", u"hat", u"\u00E9cole", u"\u00E9l\u00E8ve" },
                "windows-1252", true),
            ec);
        // The leading hyphen takes "word" away again although fixture.zlx holds it, which
        // ExcludedByUserLexicon relies on. "New York" is one entry with a space, so neither of its
        // halves becomes a word by itself.
        WriteFileAtomic(folder_ / "user.tlx", "-word\r\nNew York", ec);
        // Registering the fixture under 1036 leaves 1033 free, so the search for the English
        // checker further down can't end at this one.
        WriteFileAtomic(folder_ / "fixture.asc",
            "[General]\r\nLanguage=1036\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=fixture.zlx\r\n"
            "[Editable Lexicons]\r\nCount=1\r\nLexicon1=user.tlx\r\n",
            ec);
        manager_ = new TSpellcheckManager({ folder_, SystemDictionaryFolder() });
        manager_->ScanSpellcheckers();
    }
    static void TearDownTestSuite()
    {
        // The manager goes first, while the folder its checkers were loaded from still exists.
        delete manager_;
        std::filesystem::remove_all(folder_);
    }

    // The fixture checker answers for French (1036); the English rules are asked for by language.
    static TSpellchecker& Fixture() { return *manager_->FindSpellchecker(1036); }

    static std::filesystem::path folder_;
    static TSpellcheckManager* manager_;
};

std::filesystem::path SpellcheckerFixture::folder_;
TSpellcheckManager* SpellcheckerFixture::manager_ = nullptr;

// The language is passed along with the word and differs from the checker's own 1036 in the rows
// below; the options replace those of the shared checker for this one check.
struct TWordCase {
    const char* name;
    std::u16string word;
    int32_t language;
    uint32_t options;
    TSpellResult expected;
};

// The fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CheckWordRules : public SpellcheckerFixture, public testing::WithParamInterface<TWordCase> { };

TEST_P(CheckWordRules, DecidesTheWord)
{
    TSpellchecker& checker = Fixture();
    checker.SetOptions(GetParam().options);
    // EXPECT rather than ASSERT: a failed row must still reach the next line, or its options would
    // stay on the checker for the rows after it.
    EXPECT_EQ(checker.CheckWord(GetParam().word, false, nullptr, GetParam().language), GetParam().expected);
    checker.SetOptions(0x1F0);
}

// The same value that DecidesTheWord sets back after a row; the two have to change together.
constexpr uint32_t kDefault = 0x1F0;

// Many of these words are absent from the fixture lexicon, so a rule has to decide them. "it's"
// passes through "it" and its ending, but "John'S" fails because a capital ending follows a word
// not in capitals. XIV (14) passes as a numeral and MMDI (2501) is past the accepted range.
// "Strasse" stands for the stored "Straße" under 2055 but not under 1031. "CAT" and "PARIS" pass
// as capitals of their entries, while "paris" loses the capital its entry demands and passes only
// with scCheckCase off.
INSTANTIATE_TEST_SUITE_P(Rules, CheckWordRules,
    testing::Values(TWordCase { "ApostropheEnding", u"it's", kEnUs, kDefault, srCorrect },
        TWordCase { "CurlyApostrophe", u"it\u2019s", kEnUs, kDefault, srCorrect },
        TWordCase { "UpperCaseEnding", u"IT'S", kEnUs, kDefault, srCorrect },
        TWordCase { "EndingInWrongCase", u"John'S", kEnUs, kDefault, srMisspelt },
        TWordCase { "DigitsLookedUp", u"A4", kEnUs, kDefault, srMisspelt },
        TWordCase { "DigitsIgnored", u"A4", kEnUs, kDefault | scIgnoreDigits, srCorrect },
        TWordCase { "NumberWithMarks", u"1-2.3", kEnUs, kDefault, srCorrect },
        TWordCase { "RomanNumeral", u"XIV", kEnUs, kDefault, srCorrect },
        TWordCase { "RomanNumeralTooLarge", u"MMDI", kEnUs, kDefault, srMisspelt },
        TWordCase { "McNameInCapitals", u"McDONALD", kEnUs, kDefault, srCorrect },
        TWordCase { "SwissSharpS", u"Strasse", 2055, kDefault, srCorrect },
        TWordCase { "SharpSElsewhere", u"Strasse", 1031, kDefault, srMisspelt },
        TWordCase { "ExcludedByUserLexicon", u"word", kEnUs, kDefault, srMisspelt },
        TWordCase { "LowerCaseEntryAnyCase", u"CAT", kEnUs, kDefault, srCorrect },
        TWordCase { "CapitalisedEntryLowered", u"paris", kEnUs, kDefault, srMisspelt },
        TWordCase { "CapitalisedEntryInCapitals", u"PARIS", kEnUs, kDefault, srCorrect },
        TWordCase { "MixedCasePart", u"PaRis", kEnUs, kDefault, srMisspelt },
        TWordCase { "CaseCheckOff", u"paris", kEnUs, kDefault & ~uint32_t(scCheckCase), srCorrect },
        TWordCase { "IgnoreCapitalised", u"Xyzzy", kEnUs, kDefault | scIgnoreCapitalised, srCorrect },
        TWordCase { "KnownMisspelling", u"teh", kEnUs, kDefault, srMisspelt },
        TWordCase { "Ampersand", u"&", kEnUs, kDefault, srCorrect }),
    [](const testing::TestParamInfo<TWordCase>& info) { return std::string(info.param.name); });

struct TSuggestCase {
    const char* name;
    std::u16string word;
    std::u16string first; // expected among the suggestions, first when `mustBeFirst`
    // False asks just that the word is somewhere in the list, so another suggestion may stand
    // before it.
    bool mustBeFirst;
};

class Suggestions : public SpellcheckerFixture, public testing::WithParamInterface<TSuggestCase> { };

TEST_P(Suggestions, OfferTheWord)
{
    std::vector<std::u16string> s;
    // Suggestions are examined for a word found misspelt, so a row whose word became correct stops
    // here instead of failing on an empty list.
    ASSERT_EQ(Fixture().CheckWord(GetParam().word, false, &s, kEnUs), srMisspelt);
    ASSERT_FALSE(s.empty());
    if (GetParam().mustBeFirst)
        EXPECT_EQ(s.front(), GetParam().first);
    else
        EXPECT_NE(std::find(s.begin(), s.end(), GetParam().first), s.end());
    EXPECT_LE(s.size(), kMaxSuggestions);
}

// Each row needs another way to its word: "recieve" swaps two letters, "fotograph" turns f into
// ph, "thecat" falls into two entries. "end.the" shows that a split at a period also capitalises
// what follows, while "yes,please" just gains a space. "RECIEVE" checks that a suggestion takes on
// the capitals of the word typed, though the lexicon stores "receive" in lower case.
INSTANTIATE_TEST_SUITE_P(Table, Suggestions,
    testing::Values(TSuggestCase { "StoredReplacement", u"teh", u"the", true },
        TSuggestCase { "LexiconCase", u"paris", u"Paris", true },
        TSuggestCase { "Transposition", u"recieve", u"receive", true },
        TSuggestCase { "FForPh", u"fotograph", u"photograph", true },
        TSuggestCase { "NegativePrefix", u"unpossible", u"impossible", true },
        TSuggestCase { "Ending", u"basicly", u"basically", false },
        TSuggestCase { "Split", u"thecat", u"the cat", true },
        TSuggestCase { "PeriodSplit", u"end.the", u"end. The", true },
        TSuggestCase { "CommaSplit", u"yes,please", u"yes, please", true },
        TSuggestCase { "RomanNumeral", u"xiv", u"XIV", true },
        TSuggestCase { "EndingCase", u"John'S", u"John's", true },
        TSuggestCase { "OneLetterReplaced", u"dag", u"dog", false },
        TSuggestCase { "OneLetterInserted", u"dg", u"dog", false },
        TSuggestCase { "CapitalsStayCapitals", u"RECIEVE", u"RECEIVE", true }),
    [](const testing::TestParamInfo<TSuggestCase>& info) { return std::string(info.param.name); });

// The stored entries are lower case, so the expected capitals come from the word typed: "Eleve"
// gets both accents and keeps one capital, "ECOLE" comes back entirely in capitals.
TEST_F(SpellcheckerFixture, FrenchWordsGetTheirAccentsBackFirstInTheWordsCase)
{
    constexpr int32_t kFrench = 1036;
    struct TRow {
        std::u16string word;
        std::u16string first;
    };
    for (const TRow& row : { TRow { u"ecole", u"\u00E9cole" }, TRow { u"Eleve", u"\u00C9l\u00E8ve" },
             TRow { u"ECOLE", u"\u00C9COLE" } }) {
        std::vector<std::u16string> s;
        ASSERT_EQ(Fixture().CheckWord(row.word, false, &s, kFrench), srMisspelt);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), row.first);
    }
    // Not for English: two accents away is too far for its one-letter edits.
    std::vector<std::u16string> s;
    Fixture().CheckWord(u"eleve", false, &s, kEnUs);
    EXPECT_EQ(std::find(s.begin(), s.end(), u"\u00E9l\u00E8ve"), s.end());
    Fixture().CheckWord(u"eleve", false, &s, kFrench);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), u"\u00E9l\u00E8ve");
}

// "xat" is one letter away from both "cat" and "hat", which gives the two suggestions needed to
// see an order change. The second one is counted as written three times and must then come first.
TEST_F(SpellcheckerFixture, TheWordTheUserWritesMostComesFirst)
{
    TWordUsage& usage = Fixture().WordUsage();
    std::vector<std::u16string> s;
    Fixture().CheckWord(u"xat", false, &s, kEnUs);
    ASSERT_GE(s.size(), 2u);
    // A copy, because the next check fills `s` again.
    const std::u16string second = s[1];
    for (int i = 0; i < 3; ++i)
        usage.Words.Count(second);
    Fixture().CheckWord(u"xat", false, &s, kEnUs);
    // Cleared before the assertions, since a failed ASSERT leaves the test at once and the counts
    // would go on to reorder suggestions in later tests of the suite.
    usage.Words.Clear();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), second);
}

// The entry "New York" makes "York" correct when "New" is given as the word before it; with "Old"
// there, or with no neighbour at all, it stays misspelt.
TEST_F(SpellcheckerFixture, PhraseEntryMakesItsWordsCorrect)
{
    EXPECT_EQ(Fixture().CheckWord(u"York", false, nullptr, kEnUs), srMisspelt);
    EXPECT_EQ(Fixture().CheckPhrase(u"York", { u"New" }, {}), srCorrect);
    EXPECT_EQ(Fixture().CheckPhrase(u"York", { u"Old" }, {}), srMisspelt);
}

TEST_F(SpellcheckerFixture, ShippedEnglishCheckerUsesTheSystemDictionary)
{
    TSpellchecker* english = manager_->FindSpellchecker(kEnUs);
    ASSERT_NE(english, nullptr) << (manager_->Errors().empty() ? "" : manager_->Errors().front());
    // The fixture writes just fixture.asc, so this settings file must have been put there by the
    // manager.
    EXPECT_TRUE(std::filesystem::exists(folder_ / "en-US.asc"));
    EXPECT_EQ(english->CheckWord(u"receive", true, nullptr, kEnUs), srCorrect);
    std::vector<std::u16string> s;
    ASSERT_EQ(english->CheckWord(u"recieve", false, &s, kEnUs), srMisspelt);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), u"receive");
    EXPECT_LE(s.size(), kMaxSuggestions);
    // The order of `s` matters to the user, so a copy is sorted. std::unique returns the end when
    // no two neighbours are equal, which after sorting means no suggestion is offered twice.
    std::vector<std::u16string> unique = s;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    // en-AU and en-PH text find the UK and the US checker.
    EXPECT_EQ(SpellingVariant(3081), 2057);
    EXPECT_EQ(SpellingVariant(13321), kEnUs);
}

// The words found correct: forgotten all at once (their memory given back whole) and learnt again,
// up to the bound.
TEST(CorrectWords, ForgetAllAtOnceAndStopAtTheBound)
{
    TCorrectWords words;
    const std::u16string longWord(300, u'x');
    words.Add(u"cat");
    words.Add(longWord);
    // Adding a word again doesn't count: two distinct words leave the size at 2.
    words.Add(u"cat");
    EXPECT_EQ(words.Size(), 2u);
    EXPECT_TRUE(words.Contains(u"cat"));
    EXPECT_TRUE(words.Contains(longWord));
    // A mere beginning of a stored word is not a match.
    EXPECT_FALSE(words.Contains(u"ca"));
    words.Clear();
    EXPECT_EQ(words.Size(), 0u);
    EXPECT_FALSE(words.Contains(u"cat"));
    EXPECT_FALSE(words.Contains(longWord));
    // Tries five words more than fit. Those from w0 up to kBound - 1 are taken and the rest are
    // dropped, so the oldest words stay and none is pushed out.
    for (size_t i = 0; i < TCorrectWords::kBound + 5; ++i) {
        const std::string w = "w" + std::to_string(i);
        words.Add(std::u16string(w.begin(), w.end()));
    }
    EXPECT_EQ(words.Size(), TCorrectWords::kBound);
    EXPECT_TRUE(words.Contains(u"w0"));
    // Numbering starts at 0, so the word numbered kBound is the first one refused.
    const std::string last = "w" + std::to_string(TCorrectWords::kBound);
    EXPECT_FALSE(words.Contains(std::u16string(last.begin(), last.end())));
    // Clearing a full set makes room again, and the words from before don't come back.
    words.Clear();
    words.Add(u"dog");
    EXPECT_TRUE(words.Contains(u"dog"));
    EXPECT_FALSE(words.Contains(u"w0"));
}

TEST(SpellcheckManager, CheckerThatCannotLoadIsLeftOutForTheRunAndItsFileKept)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("vel-spell-broken-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::error_code ec;
    WriteFileAtomic(folder / "broken.asc",
        "[General]\r\nLanguage=1043\r\nEngine=hunspell\r\n[Fixed "
        "Lexicons]\r\nCount=1\r\nLexicon1=missing.dic\r\n",
        ec);
    TSpellcheckManager manager({ folder });
    manager.ScanSpellcheckers();
    // The manager knows the language from the settings file alone; the missing lexicon shows only
    // when the checker is asked for.
    EXPECT_TRUE(manager.HasSpellchecker(1043));
    EXPECT_EQ(manager.FindSpellchecker(1043), nullptr);
    EXPECT_EQ(manager.Errors().size(), 1u);
    // A second request still gives null but adds no second error, so a broken checker is reported
    // once however often text asks for it.
    EXPECT_EQ(manager.FindSpellchecker(1043), nullptr);
    EXPECT_EQ(manager.Errors().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "broken.asc"));
    std::filesystem::remove_all(folder);
}

// A lexicon name is cut down to its last path part: "../../etc/evil.dic" becomes "evil.dic". The
// bare ".." names no file and is dropped, so one lexicon remains although Count says 2.
TEST(SpellcheckerSettings, LexiconNamesNeverLeaveTheSpellingFolders)
{
    TSpellcheckerSettings s;
    std::string error;
    ASSERT_TRUE(
        ParseSpellcheckerSettings("[General]\r\nLanguage=1033\r\n[Fixed "
                                  "Lexicons]\r\nCount=2\r\nLexicon1=../../etc/evil.dic\r\nLexicon2=..\r\n",
            s, error));
    EXPECT_EQ(s.MainLexicons, std::vector<std::string> { "evil.dic" });
    // Settings without a usable language are refused as a whole.
    EXPECT_FALSE(ParseSpellcheckerSettings("[General]\r\nLanguage=0\r\n", s, error));
    // Saving writes UTF and RazedAridCollectsWords only when they differ from their defaults.
    s.Utf = true;
    s.CollectsWords = true;
    EXPECT_EQ(SpellcheckerSettingsBytes(s).find("UTF"), std::string::npos);
    // True is the default and is left out above; false differs from it and has to be written, or
    // it would be lost on the next reading.
    s.Utf = false;
    EXPECT_NE(SpellcheckerSettingsBytes(s).find("UTF=0"), std::string::npos);
}

} // namespace
} // namespace vel
