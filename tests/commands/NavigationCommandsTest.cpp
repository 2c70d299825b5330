// Selection, navigation and reference commands the way the program runs them: an RTF file read by the
// load method, the command through the command manager, one undo step per edit, and the result saved
// and read back.
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/NavigationHandlers.h"
#include "document/fields/Field.h"
#include "document/paint/caret/Caret.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/MarkList.h"
#include "editing/navigation/GoToItems.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\b\\f0\\fs28 heading 1;}}"
      "\\pard\\plain\\s1\\b\\f0\\fs28 Fruit\\par"
      "\\pard\\plain\\s0\\f0\\fs20 pear\\par"
      "\\pard\\plain\\s0\\f0\\fs20\\par"
      "\\pard\\plain\\s0\\f0\\fs20 apple{\\*\\bkmkstart one}{\\*\\bkmkend one} tree\\par"
      "\\pard\\plain\\s0\\f0\\fs20 fig {\\*\\bkmkstart two}{\\*\\bkmkend two}done\\par}";

class NavigationCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kRtf);
    }
    int Fields(uint8_t code)
    {
        int count = 0;
        for (TField* mark : MarkList(*loaded))
            count += mark->Kind == mkField && mark->FieldType == code;
        return count;
    }
    std::string Selected()
    {
        if (!loaded->Selection || loaded->Selection->Count() == 0)
            return {};
        const TTextRange r = (*loaded->Selection)[0];
        if (r.Start.Par != r.End.Par)
            return "<pars " + std::to_string(r.Start.Par) + "-" + std::to_string(r.End.Par) + ">";
        return ParTexts(*loaded)[size_t(r.Start.Par)].substr(
            size_t(r.Start.Offset), size_t(r.End.Offset - r.Start.Offset));
    }
};

TEST_F(NavigationCommandsTest, SelectionCommandsSelectWhatTheyName)
{
    CaretAt(3, 2);
    RunCommand(cmSelectCurrentWord);
    EXPECT_EQ(Selected(), "apple");
    CaretAt(3, 2);
    RunCommand(cmSelectCurrentParagraph);
    ASSERT_TRUE(HasSelection(*loaded));
    EXPECT_EQ((*loaded->Selection)[0].Start.Par, 3);
    EXPECT_EQ((*loaded->Selection)[0].Start.Offset, 0);
    RunCommand(cmSelectAll);
    EXPECT_TRUE(HasSelection(*loaded));
    EXPECT_EQ((*loaded->Selection)[0].Start.Par, 0);
    EXPECT_EQ((*loaded->Selection)[0].End.Par, 4);
    // Insert toggles overtype, which typing then follows.
    CaretAt(1, 0);
    RunCommand(cmToggleInsertOverwriteMode);
    EXPECT_TRUE(DocCaretState(*loaded).Overtype);
    RunCommand(cmToggleInsertOverwriteMode);
    EXPECT_FALSE(DocCaretState(*loaded).Overtype);
}

// Join, split and sort are each one undo step on the file's paragraphs; descending is the reverse of
// ascending.
TEST_F(NavigationCommandsTest, ParagraphOperationsUndoInOneStep)
{
    SetSelection(*loaded, 3, 0, 4, 3, ssReplace);
    RunUndoable(cmJoinParagraphs);
    auto firstLetters = [this] {
        std::string order;
        for (const std::string& text : ParTexts(*loaded))
            if (!text.empty() && text[0] != '<')
                order += text[0];
        return order;
    };
    SetSelection(*loaded, 0, 0, 3, 3, ssReplace);
    RunUndoable(cmSortInAscendingOrder);
    std::string ascending = firstLetters();
    RunCommand(cmUndo);
    SetSelection(*loaded, 0, 0, 3, 3, ssReplace);
    RunUndoable(cmSortInDescendingOrder);
    EXPECT_EQ(firstLetters(), std::string(ascending.rbegin(), ascending.rend()));
    RunCommand(cmUndo);
    EXPECT_EQ(ParTexts(*loaded)[0], "Fruit<2>");
}

// Go Back (F5) visits the places typed at last, one a press, and comes round again.
TEST_F(NavigationCommandsTest, GoBackVisitsTheLastTypedPlacesInTurn)
{
    const auto typeAt = [this](int32_t par, int32_t offset) {
        CaretAt(par, offset);
        TMemory block;
        block.Append(u"x", sizeof(char16_t));
        ExecuteCommand<dcTypeText>(*loaded, { .Text = &block });
    };
    typeAt(4, 0);
    typeAt(1, 2);
    CaretAt(0, 0);
    std::vector<std::pair<int32_t, int32_t>> visited;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(commands->IsCommandEnabled(cmNavigateAmongRecentLocations)) << commands->GetReasonText();
        RunCommand(cmNavigateAmongRecentLocations);
        visited.emplace_back(loaded->Caret.Par, loaded->Caret.Offset);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected { { 1, 3 }, { 4, 1 }, { 1, 3 } };
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(ParTexts(*loaded)[1], "pexar<2>") << "going back changes no text";
}

// The hyperlink pop-up's Convert To URL shows each selected link's address (and its place in the
// target) as its text, keeps it a link, and undoes as one step; a link already showing it is left.
TEST_F(NavigationCommandsTest, ConvertToUrlShowsTheLinksAddress)
{
    services->openDocs.erase(loaded.get());
    LoadRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 See "
        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\" \\\\l \"top\"}{\\fldrslt click here}}"
        " and {\\field{\\*\\fldinst HYPERLINK \"https://example.org/b\"}{\\fldrslt https://example.org/b}}"
        ".\\par}");
    ASSERT_EQ(Fields(88), 2);
    SetSelection(*loaded, 0, 0, 0, 20, ssReplace);
    RunUndoable(cmConvertHyperlinkToURL);
    EXPECT_EQ(ParTexts(*loaded)[0], "See https://example.org/a#top and https://example.org/b.<2>");
    EXPECT_EQ(Fields(88), 2);
    for (TField* mark : MarkList(*loaded))
        if (mark->FieldType == 88 && mark->Text.find(u"example.org/a") != std::u16string::npos) {
            const TTextRange r = MarkRange(*loaded, *mark);
            EXPECT_EQ(r.Start.Offset, 4);
            EXPECT_EQ(r.End.Offset, 29) << "the link covers the whole new text";
        }
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(ParTexts(*back.doc)[0], "See https://example.org/a#top and https://example.org/b.<2>");
    int links = 0;
    for (TField* mark : MarkList(*back.doc))
        links += mark->Kind == mkField && mark->FieldType == 88;
    EXPECT_EQ(links, 2);
}

TEST_F(NavigationCommandsTest, BookmarksStepForwardAndBackWrappingAround)
{
    CaretAt(0, 0);
    RunCommand(cmNextBookmark);
    EXPECT_EQ(loaded->Caret.Par, 3);
    RunCommand(cmNextBookmark);
    EXPECT_EQ(loaded->Caret.Par, 4);
    RunCommand(cmNextBookmark);
    EXPECT_EQ(loaded->Caret.Par, 3);
    RunCommand(cmPreviousBookmark);
    EXPECT_EQ(loaded->Caret.Par, 4);
}

// A page-count field goes in, is saved and read back as a field; Convert To Text leaves its result
// as text; Delete takes field and text in one step.
TEST_F(NavigationCommandsTest, FieldCommandsInsertConvertAndDelete)
{
    CaretAt(1, 4);
    RunUndoable(cmInsertNumberOfPages);
    ASSERT_EQ(Fields(ftNumPages), 1);
    const TLoaded back = ReadBack();
    int numPages = 0;
    for (TField* mark : MarkList(*back.doc))
        numPages += mark->FieldType == ftNumPages;
    EXPECT_EQ(numPages, 1);

    CaretAt(1, 4);
    RunUndoable(cmFieldConvertToText);
    EXPECT_EQ(Fields(ftNumPages), 0);
    EXPECT_EQ(ParTexts(*loaded)[1], "pear1<2>");
    RunCommand(cmUndo);
    CaretAt(1, 4);
    RunUndoable(cmFieldDelete);
    EXPECT_EQ(Fields(ftNumPages), 0);
    EXPECT_EQ(ParTexts(*loaded)[1], "pear<2>");
}

// A table of contents made from the stored instruction, then turned into text (its page references
// and links with it) and deleted in one step each.
TEST_F(NavigationCommandsTest, TableOfContentsDeactivateAndDelete)
{
    CaretAt(0, 0);
    RunCommand(cmTableOfContents);
    ASSERT_EQ(Fields(ftToc), 1);
    CaretAt(1, 0);
    RunUndoable(cmDeactivateTableOfContents);
    EXPECT_EQ(Fields(ftToc), 0);
    EXPECT_EQ(Fields(ftHyperlink), 0);
    RunCommand(cmUndo);
    CaretAt(1, 0);
    const size_t before = loaded->Pars.size();
    RunUndoable(cmDeleteTableOfContents);
    EXPECT_EQ(Fields(ftToc), 0);
    EXPECT_LT(loaded->Pars.size(), before);
}

TEST_F(NavigationCommandsTest, DateAndTimeGoInAsText)
{
    // 2026-12-15 08:30 in days since 1899-12-30.
    SetFieldClock([] { return 46371.0 + 8.5 / 24; });
    CaretAt(1, 0);
    // The test program's date service writes the picture and the day number.
    RunUndoable(4262); // the third format of the US list
    EXPECT_EQ(ParTexts(*loaded)[1], "MMMM dd, yyyy|46371pear<2>");
    RunCommand(cmUndo);
    CaretAt(1, 0);
    RunUndoable(cmInsertCurrentTime);
    EXPECT_EQ(ParTexts(*loaded)[1], "HH:mm|46371pear<2>");
    SetFieldClock(nullptr);
}

class NotesCommandsTest : public LoadedDocCommandTest { };

// Two footnotes: next from the main text goes to the next reference, Go to footnote from there to its
// note's text, next inside the notes to the next note's text, and Convert to endnote moves the touched
// note only.
TEST_F(NotesCommandsTest, FootnotesFromTheTextAndFromTheNotes)
{
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "
            "One{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} "
            "First note.} two{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Second note.} end.\\par}");
    CaretAt(0, 0);
    RunCommand(cmNextFootnote);
    EXPECT_EQ(loaded->StoryOfPar(loaded->Caret.Par), stMain);
    EXPECT_EQ(loaded->Caret.Offset, 3);
    RunCommand(cmGoToFootnote);
    ASSERT_EQ(loaded->StoryOfPar(loaded->Caret.Par), stFootnotes);
    const int32_t firstNote = loaded->Caret.Par;
    RunCommand(cmNextFootnote);
    EXPECT_EQ(loaded->StoryOfPar(loaded->Caret.Par), stFootnotes);
    EXPECT_GT(loaded->Caret.Par, firstNote);
    // Back in the text, the second reference's note becomes an endnote.
    RunCommand(cmGoToFootnote);
    EXPECT_EQ(loaded->StoryOfPar(loaded->Caret.Par), stMain);
    RunUndoable(cmConvertToEndnote);
    int footnotes = 0;
    int endnotes = 0;
    for (int32_t p = 0; p < loaded->ParCount(); ++p) {
        footnotes += loaded->StoryOfPar(p) == stFootnotes;
        endnotes += loaded->StoryOfPar(p) == stEndnotes;
    }
    EXPECT_EQ(footnotes, 1);
    EXPECT_EQ(endnotes, 1);
}

// The note pop-ups' commands on a selection touching a footnote, an endnote or both: each is one undo
// step and leaves the notes in the stories its name says.
struct TNoteCommandCase {
    const char* name;
    int command;
    int32_t from, to; // the selection in "One1 two2 end." (1 the footnote's number, 2 the endnote's)
    const char* footnotes; // the note texts of each story afterwards, "|" after each
    const char* endnotes;
    int references; // note numbers left in the main text
};

class NoteCommandsTest : public LoadedDocCommandTest, public ::testing::WithParamInterface<TNoteCommandCase> {
protected:
    // The text without its special characters ("<16>" for a note number, "<2>" for the end).
    static std::string Plain(const std::string& text)
    {
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '<' && text.find('>', i) != std::string::npos)
                i = text.find('>', i);
            else
                plain += text[i];
        return plain;
    }
    std::string Story(int story)
    {
        std::string texts;
        for (int32_t p = 0; p < loaded->ParCount(); ++p)
            if (loaded->StoryOfPar(p) == story) {
                const std::string t = Plain(ParTexts(*loaded)[size_t(p)]);
                if (t.find_first_not_of(' ') != std::string::npos)
                    texts += t.substr(t.find_first_not_of(' ')) + "|";
            }
        return texts;
    }
};

TEST_P(NoteCommandsTest, ActOnTheTouchedNotes)
{
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "
            "One{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note.} two"
            "{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note.} end.\\par}");
    ASSERT_EQ(Story(stFootnotes), "Foot note.|");
    ASSERT_EQ(Story(stEndnotes), "End note.|");
    SetSelection(*loaded, 0, GetParam().from, 0, GetParam().to, ssReplace);
    RunUndoable(GetParam().command);
    EXPECT_EQ(Story(stFootnotes), GetParam().footnotes);
    EXPECT_EQ(Story(stEndnotes), GetParam().endnotes);
    const std::string main = ParTexts(*loaded)[0];
    EXPECT_EQ(Plain(main), "One two end.");
    int references = 0;
    for (size_t at = main.find("<16>"); at != std::string::npos; at = main.find("<16>", at + 1))
        ++references;
    EXPECT_EQ(references, GetParam().references) << main;
}

INSTANTIATE_TEST_SUITE_P(Commands, NoteCommandsTest,
    ::testing::Values(
        TNoteCommandCase { "Swap", cmSwapFootnotesAndEndnotes, 0, 12, "End note.|", "Foot note.|", 2 },
        TNoteCommandCase { "ConvertToFootnote", cmConvertToFootnote, 5, 9, "Foot note.|End note.|", "", 2 },
        TNoteCommandCase { "DeleteFootnote", cmDeleteFootnote, 0, 4, "", "End note.|", 1 },
        TNoteCommandCase { "DeleteBoth", cmDeleteFootnotesAndEndnotes, 0, 12, "", "", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TGoToCase {
    const char* name;
    std::u16string text;
    int32_t current;
    int32_t count;
    int32_t expected; // -1: refused
};
class GoToNumberTest : public ::testing::TestWithParam<TGoToCase> { };

TEST_P(GoToNumberTest, ReadsNumbersAndStepsWithinBounds)
{
    const TGoToCase& c = GetParam();
    const std::optional<int32_t> target = ParseGoToNumber(c.text, c.current, c.count);
    EXPECT_EQ(target.value_or(-1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, GoToNumberTest,
    ::testing::Values(TGoToCase { "EmptyIsNext", u"", 2, 10, 3 },
        TGoToCase { "EmptyOnLastIsNothing", u"", 9, 10, -1 }, TGoToCase { "Plain", u"4", 0, 10, 3 },
        TGoToCase { "PastTheEnd", u"11", 0, 10, -1 }, TGoToCase { "Zero", u"0", 0, 10, -1 },
        TGoToCase { "NotANumber", u"3a", 0, 10, -1 }, TGoToCase { "Huge", u"99999999999999", 0, 10, -1 },
        TGoToCase { "PlusTwo", u"+2", 3, 10, 5 }, TGoToCase { "PlusPastEndHeld", u"+20", 3, 10, 9 },
        TGoToCase { "MinusOneOnFirst", u"-1", 0, 10, 0 }, TGoToCase { "MinusTwo", u"-2", 5, 10, 3 },
        TGoToCase { "SignAlone", u"+", 3, 10, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// An empty paragraph is not counted: paragraph number 3 is "apple tree", after the empty one.
TEST_F(NavigationCommandsTest, GoToParagraphSkipsEmptyParagraphs)
{
    EXPECT_EQ(GoToItemCount(*loaded, gtParagraph), 4);
    ASSERT_TRUE(GoToItem(*loaded, gtParagraph, 2));
    EXPECT_EQ(loaded->Caret.Par, 3);
    EXPECT_EQ(GoToCurrentItem(*loaded, gtParagraph), 2);
    EXPECT_EQ(GoToItemCount(*loaded, gtFootnote), 0);
    EXPECT_FALSE(GoToItem(*loaded, gtFootnote, 0));
}

struct TNameCase {
    std::u16string name;
    bool valid;
};
class BookmarkNameTest : public ::testing::TestWithParam<TNameCase> { };
TEST_P(BookmarkNameTest, AcceptsLettersDigitsAndUnderscores)
{
    EXPECT_EQ(IsValidBookmarkName(GetParam().name), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(Names, BookmarkNameTest,
    ::testing::Values(TNameCase { u"Intro_2", true }, TNameCase { u"_x", true }, TNameCase { u"2nd", false },
        TNameCase { u"two words", false }, TNameCase { u"", false }, TNameCase { u"a-b", false },
        TNameCase { std::u16string(41, u'a'), false }, TNameCase { std::u16string(40, u'a'), true }));

} // namespace
} // namespace vel::test
