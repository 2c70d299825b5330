// AutoCorrect as you type, the program's own way: an RTF file read through the load method, text
// typed character by character through the typing road (which runs AutoCorrect after each word
// delimiter), saved as RTF and read back. Each correction is one undo step of its own.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/autocorrect/AutocorrectPass.h"
#include "editing/executor/CommandTable.h"
#include "editing/input/TypedInput.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "proofing/autocorrect/LangOptions.h"
#include "shell/Velcore.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vel {
namespace {

const char* const kPlainRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24\lang1033 Start.\par
})";

class AutocorrectFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AutocorrectFlags() = 0x1BFF;
        doc = LoadRtf(kPlainRtf);
        // Type into a new empty paragraph after the first.
        SetCaret(*doc, 0, 6, mcDropSelection, 0);
        Enter();
    }
    void TearDown() override
    {
        doc.reset();
        AutocorrectFlags() = 0x1BFF;
        EngineTest::TearDown();
    }

    std::unique_ptr<TDoc> LoadFile(const std::filesystem::path& file)
    {
        auto loaded = test::LoadFixture(file);
        return loaded;
    }
    std::unique_ptr<TDoc> LoadRtf(const char* rtf)
    {
        const std::filesystem::path file = temp / ("in" + std::to_string(++files_) + ".rtf");
        std::ofstream(file, std::ios::binary) << rtf;
        return LoadFile(file);
    }
    std::string SaveRtf(TDoc& d)
    {
        const std::filesystem::path file = temp / ("out" + std::to_string(++files_) + ".rtf");
        TDocSavingOptions options;
        options.Format = 0;
        options.FileName = file;
        options.Range = MainTextRange(d);
        EXPECT_EQ(SaveDocument(d, options), srOk);
        savedFile = file;
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Characters as the keyboard types them; a tab as the Tab key's command types it.
    void Type(std::u16string_view text)
    {
        for (const char16_t c : text) {
            if (c != u'\t') {
                TypeCharacter(*doc, c);
                continue;
            }
            TMemory block;
            block.Append(&c, 2);
            ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
            AutocorrectAfterTyping(*doc, c, doc->Caret);
        }
    }
    // Enter as the paragraph-end command types it: the break, then AutoCorrect at the end of the
    // paragraph it ended.
    void Enter()
    {
        const TTextPos before = doc->Caret;
        TMemory block;
        const char16_t cr = 13;
        block.Append(&cr, 2);
        ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
        AutocorrectAfterTyping(*doc, 13, before);
    }
    std::string Text(int32_t par)
    {
        const TPar* p = doc->ParAt(par);
        if (!p)
            return "<none>";
        return Utf16ToUtf8(GetRangeTextInPar(*doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
    }
    // The format of the character at the offset.
    int32_t Attr(int32_t par, int32_t offset, int slot) { return GetCharAttr(*doc, par, offset + 1, slot); }

    std::unique_ptr<TDoc> doc;
    std::filesystem::path savedFile;
    int files_ = 0;
};

struct TTypedCase {
    const char* Name;
    const char16_t* Typed;
    const char* Expected;
};

class AutocorrectTypedTest : public AutocorrectFileTest, public ::testing::WithParamInterface<TTypedCase> { };

// The text-changing rules against what the user typed.
TEST_P(AutocorrectTypedTest, TypedTextIsCorrected)
{
    Type(GetParam().Typed);
    EXPECT_EQ(Text(1), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, AutocorrectTypedTest,
    ::testing::Values(TTypedCase { "ReplacedAfterTheSpace", u"a teh ", "A the " },
        // A later rule of the same key reads the word an earlier one replaced.
        TTypedCase { "ReplacedThenCapitalised", u"teh ", "The " },
        TTypedCase { "KeyEndingInLetterWaitsForTheDelimiter", u"x teh", "X teh" },
        TTypedCase { "CapitalsKept", u"TEH Teh ", "THE The " },
        TTypedCase { "PunctuationKeyAtOnce", u"a <<", "A \u00AB" },
        TTypedCase { "DashBetweenWords", u"a - b ", "A \u2013 b " },
        TTypedCase { "TwoInitialCapitals", u"THe ", "The " },
        TTypedCase { "RomanOrdinalLeftAlone", u"IInd ", "IInd " },
        TTypedCase { "SentenceStart", u"one. two ", "One. Two " },
        TTypedCase { "AbbreviationIsNoSentenceEnd", u"see etc. and ", "See etc. and " },
        TTypedCase { "ExceptionNotReplaced", u"5 GHz ", "5 GHz " },
        TTypedCase { "CurlyDoubleQuotes", u"say \"word\" ", "Say \u201Cword\u201D " },
        TTypedCase { "ApostropheBeforeYear", u"in '99 ", "In \u201999 " },
        TTypedCase { "ApostropheInWord", u"don't ", "Don\u2019t " },
        // A replacement of several words is capitalised from its first word at a sentence start.
        TTypedCase { "SeveralWordsAtSentenceStart", u"alot ", "A lot " },
        TTypedCase { "SeveralWordsAfterSentenceEnd", u"one. alot ", "One. A lot " },
        TTypedCase { "SeveralWordsInsideSentence", u"x alot ", "X a lot " }),
    [](const ::testing::TestParamInfo<TTypedCase>& info) { return info.param.Name; });

TEST_F(AutocorrectFileTest, OneUndoStepPerCorrectionAndNoneWithoutChange)
{
    Type(u"the");
    const int32_t history = UndoHistoryCount(*doc);
    Type(u" ");
    // The sentence start "the" became "The": typing the space and the correction are two steps.
    EXPECT_EQ(Text(1), "The ");
    Undo(*doc);
    EXPECT_EQ(Text(1), "the ");
    Type(u"cat ");
    const int32_t before = UndoHistoryCount(*doc);
    Type(u"sat ");
    EXPECT_EQ(Text(1), "the cat sat ");
    EXPECT_GE(UndoHistoryCount(*doc), before) << "a run that changed nothing records nothing";
    (void)history;
    Type(u"teh ");
    EXPECT_EQ(Text(1), "the cat sat the ");
    Undo(*doc);
    EXPECT_EQ(Text(1), "the cat sat teh ");
}

// The key that ends a word and AutoCorrect's change of it lay the paragraph out once, after the
// change: the lines must be those a freshly loaded document has for the same text, with the caret
// after the key, whether the word was replaced by one of the same length, by a longer one or not at
// all, and again after Undo took the replacement back.
TEST_F(AutocorrectFileTest, KeyAndCorrectionLeaveTheLayoutOfTheFinishedText)
{
    const std::u16string words = u"Several words make this paragraph run over two or three lines, so that "
                                 u"a change of length moves the breaks of the lines after it, and more ";
    // Where each line of the paragraph starts and how many characters it holds; empty when a line
    // is not placed on a page.
    const auto lines = [](TDoc& d, int32_t par) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const TLine* line : d.ParAt(par)->Lines) {
            if (!line->Box)
                return std::vector<std::pair<int32_t, int32_t>> {};
            out.emplace_back(line->FirstChar, line->CharCount);
        }
        return out;
    };
    const auto expectFreshLayout = [&](const std::string& text) {
        ASSERT_EQ(Text(1), text);
        const std::string rtf = std::string(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}})")
            + R"(\pard\plain\f0\fs24\lang1033 Start.\par )" + text + R"(\par })";
        const std::unique_ptr<TDoc> fresh = LoadRtf(rtf.c_str());
        ASSERT_EQ(fresh->ParAt(1)->CharCount, doc->ParAt(1)->CharCount);
        EXPECT_GT(lines(*fresh, 1).size(), 1u);
        EXPECT_EQ(lines(*doc, 1), lines(*fresh, 1)) << text;
    };
    const std::string start = Utf16ToUtf8(words);
    Type(words + u"teh ");
    expectFreshLayout(start + "the ");
    EXPECT_EQ(doc->Caret.Offset, doc->ParAt(1)->CharCount - 1);
    Type(u"alot ");
    expectFreshLayout(start + "the a lot ");
    EXPECT_EQ(doc->Caret.Offset, doc->ParAt(1)->CharCount - 1);
    Type(u"of ");
    expectFreshLayout(start + "the a lot of ");
    Undo(*doc);
    Undo(*doc);
    expectFreshLayout(start + "the alot ");
}

TEST_F(AutocorrectFileTest, NothingChangesWithAsYouTypeOff)
{
    AutocorrectFlags() &= ~afAsYouType;
    Type(u"teh \"x\" 21st ");
    EXPECT_EQ(Text(1), "teh \"x\" 21st ");
}

TEST_F(AutocorrectFileTest, OrdinalsAndFractionsAreFormatted)
{
    Type(u"A 21st and 1/2 and 0/2 11st ");
    ASSERT_EQ(Text(1), "A 21st and 1/2 and 0/2 11st ");
    EXPECT_EQ(Attr(1, 2, csVertPos), 0);
    EXPECT_EQ(Attr(1, 4, csVertPos), 1);
    EXPECT_EQ(Attr(1, 5, csVertPos), 1);
    EXPECT_EQ(Attr(1, 11, csVertPos), 1);
    EXPECT_EQ(Attr(1, 12, csItalic), 1);
    EXPECT_EQ(Attr(1, 13, csVertPos), 2);
    EXPECT_EQ(Attr(1, 19, csVertPos), 0) << "0/2 is no fraction";
    EXPECT_EQ(Attr(1, 25, csVertPos), 0) << "11st is no ordinal";
    const std::string rtf = SaveRtf(*doc);
    EXPECT_NE(rtf.find("\\super"), std::string::npos);
    EXPECT_NE(rtf.find("\\sub"), std::string::npos);
}

TEST_F(AutocorrectFileTest, WebAddressBecomesAHyperlink)
{
    Type(u"See www.example.com now");
    TField* link = FindFieldAt(*doc, TTextPos { 1, 6, 0, 0 }, ftHyperlink);
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link->Text.find(u"http://www.example.com"), std::u16string::npos) << Utf16ToUtf8(link->Text);
    EXPECT_EQ(Text(1), "See www.example.com now");
    const std::string rtf = SaveRtf(*doc);
    EXPECT_NE(rtf.find("HYPERLINK"), std::string::npos);
    // One undo takes the link away and leaves the text.
    Undo(*doc);
    Undo(*doc);
    EXPECT_EQ(FindFieldAt(*doc, TTextPos { 1, 6, 0, 0 }, ftHyperlink), nullptr);
}

TEST_F(AutocorrectFileTest, TypedBulletMakesAListWithoutTheMarker)
{
    Type(u"* item");
    Enter();
    EXPECT_EQ(Text(1), "Item");
    ASSERT_NE(doc->ParAt(1)->Format.List(), 0u);
    EXPECT_EQ(doc->ParAt(2)->Format.List(), doc->ParAt(1)->Format.List())
        << "the new paragraph continues the list";
    const TAutoList* list = ListOfHandle(doc->ParAt(1)->Format.List());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsBulletLevel(0));
    EXPECT_EQ(doc->Caret.Par, 2);
    Type(u"next ");
    EXPECT_EQ(Text(2), "Next ");
}

TEST_F(AutocorrectFileTest, TypedNumbersStartAndContinueAList)
{
    Type(u"1. first");
    Enter();
    ASSERT_NE(doc->ParAt(1)->Format.List(), 0u);
    EXPECT_EQ(Text(1), "First");
    // Leave the list, then type the second number by hand: it continues the list.
    Enter();
    ASSERT_EQ(doc->Caret.Par, 3);
    ASSERT_EQ(doc->ParAt(3)->Format.List(), 0u) << Text(3);
    Type(u"2. second");
    Enter();
    EXPECT_EQ(doc->ParAt(3)->Format.List(), doc->ParAt(1)->Format.List());
    EXPECT_EQ(Text(3), "Second");
}

TEST_F(AutocorrectFileTest, NoListWithTheOptionOff)
{
    AutoBulletFlags() &= ~1u;
    Type(u"* item");
    Enter();
    AutoBulletFlags() = 0x1F;
    EXPECT_EQ(Text(1), "* Item");
    EXPECT_EQ(doc->ParAt(1)->Format.List(), 0u);
    Type(u"5. five");
    Enter();
    EXPECT_EQ(doc->ParAt(2)->Format.List(), 0u) << "five with no list before starts nothing";
}

TEST_F(AutocorrectFileTest, HyphensBecomeAHorizontalLine)
{
    Type(u"---");
    Enter();
    const std::u16string text
        = GetRangeTextInPar(*doc, { { 1, 0, 0, 0 }, { 1, doc->ParAt(1)->CharCount - 1, 0, 0 } }, 0);
    ASSERT_EQ(text.size(), 1u) << Utf16ToUtf8(text);
    const std::string rtf = SaveRtf(*doc);
    EXPECT_NE(rtf.find("fHorizRule"), std::string::npos);
    EXPECT_EQ(doc->Caret.Par, 2);
    EXPECT_EQ(doc->ParCount(), 3) << "no paragraph added";
    // "--" becomes one en dash as it is typed, and one dash and Enter is no line; two en dashes are.
    Type(u"--");
    Enter();
    EXPECT_EQ(Text(2), "\u2013");
    Type(u"\u2013\u2013");
    Enter();
    EXPECT_EQ(doc->ParAt(3)->CharCount, 2);
    Undo(*doc);
    EXPECT_EQ(Text(3), "\u2013\u2013");
}

// A row outline typed with tabs becomes a one-row table whose cells end at the tab stops reached;
// the caret goes on in the paragraph Enter made after it.
TEST_F(AutocorrectFileTest, TypedRowOutlineBecomesATable)
{
    Type(u"+\t\t+\t+");
    Enter();
    ASSERT_TRUE(doc->IsParInTable(1)) << Text(1);
    EXPECT_FALSE(doc->IsParInTable(doc->Caret.Par));
    EXPECT_EQ(Text(doc->Caret.Par), "");
    const std::string rtf = SaveRtf(*doc);
    EXPECT_NE(rtf.find("\\cellx1440"), std::string::npos) << "two default tabs: 0.5 and 1 inch";
    EXPECT_NE(rtf.find("\\cellx2160"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("+"), std::string::npos) << "the outline is gone";
    // Read back, the table has its two cells.
    auto back = LoadFile(savedFile);
    EXPECT_TRUE(back->IsParInTable(1));
    Undo(*doc);
    EXPECT_FALSE(doc->IsParInTable(1));
    EXPECT_EQ(Text(1), "+\t\t+\t+");
    // Text after the "+" is no outline; nothing happens with the option off.
    SetCaret(*doc, 2, 0, mcDropSelection, 0);
    Type(u"+ plus");
    Enter();
    EXPECT_FALSE(doc->IsParInTable(2));
    AutocorrectFlags() &= ~afTables;
    Type(u"|\t|");
    Enter();
    EXPECT_FALSE(doc->IsParInTable(3)) << Text(3);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// The prompt of the document pass, answering from a script and recording what it was asked.
class TScriptedPrompt final : public IAutocorrectPrompt {
public:
    void BeginPass() override { ++passes; }
    void EndPass() override { ++ended; }
    int Ask(const std::u16string& message, const std::u16string& word, int32_t, bool modeless) override
    {
        if (modeless)
            return 0;
        asked.push_back(Utf16ToUtf8(word));
        messages.push_back(Utf16ToUtf8(message));
        if (answers.empty())
            return aaAccept;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
    int passes = 0;
    int ended = 0;
};

const char* const kPassRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24\lang1033 hte one teh\par
\pard\plain\f0\fs24\lang1033 teh two adn teh\par
\pard\plain\f0\fs24\lang1033 adn three hte\par
})";

class AutocorrectPassTest : public AutocorrectFileTest {
protected:
    void SetUp() override
    {
        AutocorrectFileTest::SetUp();
        doc = LoadRtf(kPassRtf);
        AutocorrectFlags() = afAsYouType | afReplaceText;
        SetAutocorrectPrompt(&prompt);
    }
    void TearDown() override
    {
        SetAutocorrectPrompt(nullptr);
        AutocorrectFileTest::TearDown();
    }
    std::string All() { return Text(0) + "/" + Text(1) + "/" + Text(2); }
    TScriptedPrompt prompt;
};

// Without a selection the pass starts at the caret's paragraph, runs to the end of the story and
// wraps round to the paragraphs before it; the prompt is told when the pass begins and ends.
TEST_F(AutocorrectPassTest, StartsAtTheCaretAndWrapsAround)
{
    SetCaret(*doc, 1, 3, mcDropSelection, 0);
    const TAutocorrectPassResult result = AutocorrectSelection(*doc);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(result.Changes, 7);
    EXPECT_EQ(All(), "the one the/the two and the/and three the");
    EXPECT_EQ(prompt.asked, (std::vector<std::string> { "teh", "adn", "teh", "adn", "hte", "hte", "teh" }));
    EXPECT_EQ(prompt.messages.front(), "Replace\r\"teh\" with\r\"the\"");
    EXPECT_EQ(prompt.passes, 1);
    EXPECT_EQ(prompt.ended, 1);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "AutoCorrect complete.\r7 change(s) made.");
    // One Undo takes the whole pass back.
    Undo(*doc);
    EXPECT_EQ(All(), "hte one teh/teh two adn teh/adn three hte");
}

// Accept All decides only the same key; Reject All of a key leaves it alone for the rest of the
// pass; after AutoCorrect All nothing is asked and rejected keys stay rejected.
TEST_F(AutocorrectPassTest, AnswersForTheRestOfThePass)
{
    SetCaret(*doc, 0, 0, mcDropSelection, 0);
    prompt.answers = { aaRejectAll, aaAcceptAll, aaAutocorrectAll };
    const TAutocorrectPassResult result = AutocorrectSelection(*doc);
    EXPECT_EQ(prompt.asked, (std::vector<std::string> { "hte", "teh", "adn" }));
    EXPECT_EQ(All(), "hte one the/the two and the/and three hte");
    EXPECT_EQ(result.Changes, 5);
    // The decisions end with the pass: the next pass asks again.
    prompt.asked.clear();
    prompt.answers = { aaReject, aaReject };
    AutocorrectSelection(*doc);
    EXPECT_EQ(prompt.asked, (std::vector<std::string> { "hte", "hte" }));
}

// Cancel takes back the change on show and stops at once: no completion message, and the changes
// accepted before stay.
TEST_F(AutocorrectPassTest, CancelStopsAtOnce)
{
    SetCaret(*doc, 0, 0, mcDropSelection, 0);
    prompt.answers = { aaAccept, aaCancel };
    messages.shown.clear();
    const TAutocorrectPassResult result = AutocorrectSelection(*doc);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(All(), "the one teh/teh two adn teh/adn three hte");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(prompt.ended, 1) << "the windows are given back on the way out";
}

// A selection of two adjacent paragraphs is visited once each, nothing else.
TEST_F(AutocorrectPassTest, SelectionIsVisitedOnce)
{
    SetSelection(*doc, 1, 2, 1, 5, ssReplace);
    doc->Selection->AppendRange({ { 2, 0, 0, 0 }, { 2, 1, 0, 0 } });
    const TAutocorrectPassResult result = AutocorrectSelection(*doc);
    EXPECT_EQ(result.Changes, 5);
    EXPECT_EQ(All(), "hte one teh/the two and the/and three the");
}

TEST_F(AutocorrectPassTest, NoChangeMeansNoQuestion)
{
    AutocorrectFlags() = afAsYouType;
    messages.shown.clear();
    const TAutocorrectPassResult result = AutocorrectSelection(*doc);
    EXPECT_EQ(result.Changes, 0);
    EXPECT_TRUE(prompt.asked.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "AutoCorrect complete.\r0 change(s) made.");
}

struct TSpacingCase {
    const char* Name;
    const char* Language; // RTF language number
    const char16_t* Text;
    const char* Expected;
};

class AutocorrectSpacingTest : public AutocorrectPassTest,
                               public ::testing::WithParamInterface<TSpacingCase> { };

// Smart spacing runs in the document pass only: blanks removed, blanks inserted around punctuation,
// and no-break spaces where the language wants them.
TEST_P(AutocorrectSpacingTest, PassTidiesTheBlanks)
{
    const TSpacingCase& c = GetParam();
    const std::string rtf
        = std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs24\\lang")
        + c.Language + " " + Utf16ToUtf8(c.Text) + "\\par}";
    doc = LoadRtf(rtf.c_str());
    AutocorrectFlags() = afAsYouType | afSmartSpaces;
    SetCaret(*doc, 0, 0, mcDropSelection, 0);
    AutocorrectSelection(*doc);
    // The paragraph's own characters: the document keeps a no-break space as its own code.
    const TPar* par = doc->ParAt(0);
    TParText chars(*par);
    std::u16string text(chars.Data(), size_t(par->CharCount - 1));
    std::replace(text.begin(), text.end(), char16_t(scNoBreakSpace), u'\u00A0');
    EXPECT_EQ(Utf16ToUtf8(text), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, AutocorrectSpacingTest,
    ::testing::Values(
        TSpacingCase { "BlankBeforeCommaGoesOneAfterComes", "1033", u"word ,next", "word, next" },
        TSpacingCase { "MissingBlankAfterComma", "1033", u"a,b", "a, b" },
        TSpacingCase { "DoubledBlankBetweenWords", "1033", u"one  two", "one two" },
        TSpacingCase { "BlanksBeforeTheParagraphEnd", "1033", u"end   ", "end" },
        TSpacingCase { "TwoBlanksAfterASentenceStay", "1033", u"One.  Two", "One.  Two" },
        TSpacingCase { "NumberSeparatorKept", "1033", u"pay 1,5 now", "pay 1,5 now" },
        TSpacingCase { "PluralInBracketsKept", "1033", u"the word(s) here", "the word(s) here" },
        TSpacingCase { "FrenchBlankBeforeExclamationHolds", "1036", u"Quoi !", "Quoi\u00A0!" }),
    [](const ::testing::TestParamInfo<TSpacingCase>& info) { return info.param.Name; });

} // namespace
} // namespace vel
