// Overused words on a document read by the load method: repetitions within the distance (and not
// beyond it), ignored pairs in either order, the frequency index with its phrase rules and merged
// forms, and overlong sentences.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/input/TypedInput.h"
#include "editing/spelling/OverusedWords.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "proofing/writingaids/WordForms.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace vel {
namespace {

// Each test writes a short RTF body to a temporary file, loads it as a document and asks the
// overused-word functions for repetitions, frequencies or long sentences at known character
// offsets. The lists that steer the searches belong to a language, not to a document, so tests
// reach them through GetOverusedWordsLangData and the fixture resets them afterwards. An edit of a
// list that a later search is meant to see is followed by RebuildIndexes. The settings tests send
// the lists through StoreOverusedWordsLangData and SaveAll to a file, restart the engine on it and
// fetch the lists again.
class OverusedWordsFileTest : public test::EngineTest {
protected:
    // The lists outlive the document, so without the reset an ignored pair such as "garden,garden"
    // would still hide repetitions in the next test.
    void TearDown() override
    {
        ResetOverusedWordsLangData();
        EngineTest::TearDown();
    }
    // The body goes into the RTF unescaped: control words in it take effect, and a stray brace or
    // backslash would change the document. Each call overwrites the same words.rtf, so a test
    // keeps the loaded document, not the file.
    std::unique_ptr<TDoc> Load(const std::string& body)
    {
        const std::filesystem::path file = temp.Path() / "words.rtf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadFixture reads it.
        std::ofstream(file, std::ios::binary)
            << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\lang1033 " << body << "\\par}";
        auto doc = test::LoadFixture(file);
        return doc;
    }
    // Filler words that never repeat, so that only the words a test adds can. The index is written
    // as two letters in base 26: Words(20, 15) runs from "wau" to "waz" and on from "wba" to
    // "wbi". Each word takes four characters with its space, which keeps offsets easy to work out;
    // from + count must stay within 676 for the letters to stay in a to z.
    static std::string Words(int from, int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += "w" + std::string(1, char('a' + (from + i) / 26))
                + std::string(1, char('a' + (from + i) % 26)) + " ";
        return out;
    }
};

TEST_F(OverusedWordsFileTest, RepetitionWithinTheDistanceOnlyAndIgnoredPairs)
{
    // "garden" again 15 words later, "window" 16 words later.
    auto doc = Load("garden " + Words(0, 14) + "garden. window " + Words(20, 15) + "window.");
    TOverusedWordsLangData& data = GetOverusedWordsLangData(1033);
    auto found = FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, data);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->First.Start.Offset, 0);
    EXPECT_EQ(found->First.End.Offset, 6);
    // Starting after the second "garden" leaves only the "window" pair. Its 15 filler words put
    // the second "window" 16 words on, so distance 15 misses it and 16 finds it.
    const auto next = FindRepetition(*doc, found->Second.End, true, 15, 0, data);
    EXPECT_FALSE(next);
    EXPECT_TRUE(FindRepetition(*doc, found->Second.End, true, 16, 0, data));
    // Backwards from the end finds the same pair.
    const auto back = FindRepetition(*doc, { 0, 60, 0, 0 }, false, 15, 0, data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->First.Start.Offset, 0);
    data.IgnoredPairs.push_back(u"garden,garden");
    data.RebuildIndexes();
    // With "garden" ignored nothing else is near enough, as "window" is still one word too far.
    EXPECT_FALSE(FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, data));
}

TEST_F(OverusedWordsFileTest, InflectedFormsAndHomophonesAreRelatedWhenAsked)
{
    auto doc = Load("They walked home and then walking on.");
    TOverusedWordsLangData& data = GetOverusedWordsLangData(1033);
    // With no relation flags only the same word counts as a repetition, so "walked" and "walking"
    // do not match; owInflected makes them a pair, starting at offset 5, after "They ".
    EXPECT_FALSE(FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, data));
    const auto found = FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, owInflected, data);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->First.Start.Offset, 5);
    EXPECT_TRUE(AreRelatedWords(u"their", u"there", owHomophones, data));
    // The flags are separate: a homophone pair is not related when only inflected forms are asked
    // for.
    EXPECT_FALSE(AreRelatedWords(u"their", u"there", owInflected, data));
}

TEST_F(OverusedWordsFileTest, FrequenciesDropSinglePhrasesAndSmallWordPhrasesAndMergeForms)
{
    auto doc = Load("The house stood. The house fell. Green tea cools. Green tea warms. Closing doors. "
                    "Close doors.");
    // Makes "close" and "closing" forms of one word, so that the index can join them under
    // owGroupForms.
    GetOverusedWordsLangData(1033).CustomInflected = { u"close,closing" };
    GetOverusedWordsLangData(1033).RebuildIndexes();
    ASSERT_TRUE(BuildWordFrequencies(*doc));
    std::map<std::string, size_t> counts;
    for (const TFrequencyEntry& e : FrequencyEntries(*doc, owPhrases))
        counts[Utf16ToUtf8(e.Text)] = e.Occurrences.size();
    EXPECT_EQ(counts["house"], 2u);
    EXPECT_EQ(counts["green tea"], 2u);
    // Uses count rather than operator[], which would add the missing key to the map.
    EXPECT_EQ(counts.count("the house"), 0u); // begins with "the"
    EXPECT_EQ(counts.count("tea cools"), 0u); // once
    std::map<std::string, size_t> merged;
    for (const TFrequencyEntry& e : FrequencyEntries(*doc, owGroupForms))
        merged[Utf16ToUtf8(e.Text)] = e.Occurrences.size();
    // One "Closing" and one "Close" add up to two occurrences under a joined label.
    EXPECT_EQ(merged["close / closing"], 2u);
    // Unchanged documents reuse the index.
    const TWordFrequencies* before = &DocWordFrequencies(*doc);
    // Taken before the second build because the pointer refers to the document's own index, not to
    // a copy.
    const size_t groups = before->Groups.size();
    ASSERT_TRUE(BuildWordFrequencies(*doc));
    EXPECT_EQ(DocWordFrequencies(*doc).Groups.size(), groups);
    // Typing into the paragraph: the next index reads its new words, not the list built before.
    MoveCaret(*doc, { 0, 0, 0, 0 }, 0);
    // These 17 characters go in at the very start, so every word that was there before moves 17
    // places on.
    for (const char16_t c : std::u16string(u"Green tea rests. "))
        TypeCharacter(*doc, c);
    ASSERT_TRUE(BuildWordFrequencies(*doc));
    std::map<std::string, std::vector<int32_t>> after;
    for (const TFrequencyEntry& e : FrequencyEntries(*doc, owPhrases))
        for (const TWordEntry& w : e.Occurrences)
            after[Utf16ToUtf8(e.Text)].push_back(w.Start);
    // "Green tea" stood at 33 and 50 and now stands at 50 and 67, with the typed one at 0. An
    // index built from the old text would still give 33 and 50.
    EXPECT_EQ(after["green tea"], (std::vector<int32_t> { 0, 50, 67 }));
    EXPECT_EQ(after["house"].size(), 2u);
    // The first "house" moves from 4 to 21.
    EXPECT_EQ(after["house"].front(), 21);
}

TEST_F(OverusedWordsFileTest, OverlongSentenceIsFoundWithItsWordCount)
{
    auto doc = Load("Short one here. " + Words(0, 30) + "end. Another short one.");
    const auto found = FindOverlongSentence(*doc, { 0, 0, 0, 0 }, true, 25);
    ASSERT_TRUE(found);
    // Thirty filler words and "end" make 31, over the limit of 25 but under the 40 used below. The
    // sentence starts at 16, after "Short one here. ".
    EXPECT_EQ(found->second, 31);
    EXPECT_EQ(found->first.Start.Offset, 16);
    EXPECT_FALSE(FindOverlongSentence(*doc, { 0, 0, 0, 0 }, true, 40));
}

// A repeated word grows into the repeated phrase around it; numbers alone at its ends are left out,
// punctuation ends it.
struct TPhraseCase {
    const char* body;
    // The expected text keeps the capitals of its own place in the document, so "The garden was"
    // and "the garden was" differ here although the search pairs them.
    const char* first;
    const char* second;
};

class OverusedWordsPhraseTest : public OverusedWordsFileTest,
                                public ::testing::WithParamInterface<TPhraseCase> { };

TEST_P(OverusedWordsPhraseTest, RepetitionExtendsIntoTheRepeatedPhrase)
{
    auto doc = Load(GetParam().body);
    const auto found = FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, GetOverusedWordsLangData(1033));
    ASSERT_TRUE(found);
    const std::string text = Utf16ToUtf8(GetRangeTextInPar(*doc, found->First, 0));
    EXPECT_EQ(text, GetParam().first);
    EXPECT_EQ(Utf16ToUtf8(GetRangeTextInPar(*doc, found->Second, 0)), GetParam().second);
}

// In the second case 12 stays because it stands inside the phrase, while in the third 42 would be
// its last word and is dropped, leaving "See". The last case shows that a hyphenated word counts
// whole and that the quotation marks around it are not part of the range.
INSTANTIATE_TEST_SUITE_P(Cases, OverusedWordsPhraseTest,
    ::testing::Values(
        TPhraseCase { "The garden was green and the garden was wide.", "The garden was", "the garden was" },
        TPhraseCase { "Page 12 shows a map; page 12 shows a plan.", "Page 12 shows a", "page 12 shows a" },
        TPhraseCase { "See 42 now, then see 42 later.", "See", "see" },
        TPhraseCase { "Red, green and red, blue.", "Red", "red" },
        TPhraseCase { "We said \\ldblquote well-known\\rdblquote  and well-known again.", "well-known",
            "well-known" }));

// The pair is stored in the opposite order to the document's. Ignoring the phrase must also
// silence "garden" and "was", which repeat within the same distance.
TEST_F(OverusedWordsFileTest, IgnoredPhrasePairIsNotReportedThroughItsWords)
{
    auto doc = Load("The garden was green and the garden was wide.");
    TOverusedWordsLangData& data = GetOverusedWordsLangData(1033);
    data.IgnoredPairs.push_back(u"the garden was,The garden was");
    data.RebuildIndexes();
    EXPECT_FALSE(FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, data));
}

// The custom lists live in the settings file: what the user set there comes back after the program
// starts again, whether the file was written by this build, by an earlier build in its line form, or
// by a version that kept the lists in the language's ANSI code page.
class OverusedWordsSettingsTest : public OverusedWordsFileTest {
protected:
    // A new run of the program that reads the settings file as start-up does.
    void RestartWith(const std::filesystem::path& ini)
    {
        ResetOverusedWordsLangData();
        EngineTearDown();
        EngineSetUp();
        SetSettingsStorage(std::make_unique<TIniFile>(ini, false));
        GetConfigMan().LoadAll();
    }
    std::filesystem::path IniWith(const std::string& text)
    {
        const std::filesystem::path ini = temp.Path() / "Velmoria.ini";
        std::ofstream(ini, std::ios::binary) << text;
        return ini;
    }
};

TEST_F(OverusedWordsSettingsTest, ListsSetByTheUserComeBackAfterARestart)
{
    TOverusedWordsLangData& english = GetOverusedWordsLangData(1033);
    english.CustomInflected = { u"colour,colours,coloured" };
    english.CustomHomophones = { u"naïve,naive" };
    english.IgnoredPairs = { u"garden,garden" };
    // Holds the separators "|" and ":" and a literal "%7C", the escape used in the line form
    // below. It must come back unchanged, not as "c|".
    english.Unwanted = { u"a|b: c%7C" };
    english.RebuildIndexes();
    GetOverusedWordsLangData(1036).Unwanted = { u"très" };
    // Has to come before SaveAll, which is handed only the live settings and not the lists.
    StoreOverusedWordsLangData();
    const std::filesystem::path ini = temp.Path() / "Velmoria.ini";
    ASSERT_TRUE(GetConfigMan().SaveAll(GetConfigMan().Live(), ini));

    RestartWith(ini);
    // 1033 and 2057 share the primary language 9 in their low ten bits, while 1036 has 12 and
    // keeps lists of its own.
    TOverusedWordsLangData& back = GetOverusedWordsLangData(2057); // English (UK) shares the lists
    EXPECT_EQ(back.CustomInflected, std::vector<std::u16string> { u"colour,colours,coloured" });
    EXPECT_EQ(back.CustomHomophones, std::vector<std::u16string> { u"naïve,naive" });
    EXPECT_EQ(back.IgnoredPairs, std::vector<std::u16string> { u"garden,garden" });
    EXPECT_EQ(back.Unwanted, std::vector<std::u16string> { u"a|b: c%7C" });
    EXPECT_EQ(GetOverusedWordsLangData(1036).Unwanted, std::vector<std::u16string> { u"très" });
    // The pair read back is ignored in a document.
    auto doc = Load("garden " + Words(0, 5) + "garden.");
    // The test does not call RebuildIndexes after the restart, so loading alone must leave the
    // lists ready for searching.
    EXPECT_FALSE(FindRepetition(*doc, { 0, 0, 0, 0 }, true, 15, 0, back));
}

struct TStoredListsCase {
    // Becomes the test's name suffix, which gtest requires to be unique and made of ASCII letters
    // and digits.
    const char* name;
    std::string ini;
    int32_t language;
    // An empty vector is an expectation too: that list must come back empty.
    std::vector<std::u16string> homophones, ignored, unwanted;
};

class OverusedWordsStoredListsTest : public OverusedWordsSettingsTest,
                                     public ::testing::WithParamInterface<TStoredListsCase> { };

TEST_P(OverusedWordsStoredListsTest, AreReadAndKeptWhenTheListsAreWrittenAgain)
{
    const TStoredListsCase& c = GetParam();
    const std::filesystem::path ini = IniWith(c.ini);
    // Run 0 reads the file in the form the case gives; run 1 reads what run 0 saved, so the same
    // expectations also cover the rewritten form.
    for (int run = 0; run < 2; ++run) {
        RestartWith(ini);
        TOverusedWordsLangData& data = GetOverusedWordsLangData(c.language);
        EXPECT_EQ(data.CustomHomophones, c.homophones) << "run " << run;
        EXPECT_EQ(data.IgnoredPairs, c.ignored) << "run " << run;
        EXPECT_EQ(data.Unwanted, c.unwanted) << "run " << run;
        // A change to another language writes every list again, in this build's form.
        GetOverusedWordsLangData(1031).Unwanted = { u"Straße" };
        StoreOverusedWordsLangData();
        ASSERT_TRUE(GetConfigMan().SaveAll(GetConfigMan().Live(), ini));
    }
    RestartWith(ini);
    EXPECT_EQ(GetOverusedWordsLangData(1031).Unwanted, std::vector<std::u16string> { u"Straße" });
}

// In the line form an entry gives the primary language, a letter for the list and the words:
// "9:U:a%7Cb" is the unwanted "a|b" for 1033, with its bar escaped because bars separate entries.
// "12:U:x" belongs to another language and must not appear among the lists of 1033.
INSTANTIATE_TEST_SUITE_P(Files, OverusedWordsStoredListsTest,
    ::testing::Values(
        TStoredListsCase { "Block",
            "[General]\r\nLastRunVer=50000010\r\n[OverusedWords]\r\nCustomData="
            "09040000000000001000000072696768742C77726974652C726974650D00000067617264656E2C67617264656E0000"
            "0000\r\n",
            1033, { u"right,write,rite" }, { u"garden,garden" }, {} },
        TStoredListsCase { "AnsiBlockOfAnOldVersion",
            "[General]\r\nLastRunVer=40402001\r\n[OverusedWords]\r\nCustomData="
            "0C0400000E00000063686576616C2C636865766175780000000007000000E974E92CE974E9040000007472E873\r\n",
            1036, {}, { u"été,été" }, { u"très" } },
        TStoredListsCase { "LinesOfAnEarlierBuild",
            "[OverusedWords]\r\nCustomData=9:H:right,write|9:G:garden,garden|9:U:a%7Cb|12:U:x\r\n", 1033,
            { u"right,write" }, { u"garden,garden" }, { u"a|b" } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
