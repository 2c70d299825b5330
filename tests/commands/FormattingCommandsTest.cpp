// Formatting and case commands the way the program runs them: a file read by the load method, the
// command through the command manager and the document's executor, one Undo taking it back, and the
// result saved as RTF and read back by the load method.
#include "commands/LoadedDocCommandTest.h"
#include "document/doc/ViewMode.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/calculator/Calculator.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/language/KeyboardLayouts.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/statistics/Statistics.h"
#include "editing/typing/TypingCommands.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace vel::test {
namespace {

// Offsets used below: in paragraph 0 the 10-point text fills 0-24 and the 12-point "line" 25-28,
// so one paragraph holds two runs with csSize 20 and 24. Paragraph 2 has no \pard before it and so
// inherits the -360 first line of paragraph 1.
constexpr std::string_view kFormattingCommandsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 the NASA report. "
      "another {\\fs24 line}\\par\\li0\\fi-360 Second line\\par\\sb0 Third\\par}";

class FormattingCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the load builds on it. Each test then starts
        // from a freshly read document and may change it freely.
        LoadedDocCommandTest::SetUp();
        LoadRtf(kFormattingCommandsRtf);
    }
};

TEST_F(FormattingCommandsTest, CaseCommandsRewriteTheSelectionAndSurviveSaving)
{
    // The range ends at 25, just before "line", so a case command must leave that word alone.
    // Sentence case keeps NASA in capitals and raises the "a" after the full stop.
    SetSelection(*loaded, 0, 0, 0, 25, ssReplace);
    RunUndoable(cmChangeCaseSentences);
    EXPECT_EQ(ParTexts(*loaded)[0].substr(0, 25), "The NASA report. Another ");
    RunCommand(cmUndo);
    // The Undo before this puts the original text back, so upper case works on the file's own text
    // and not on the result of sentence case.
    RunUndoable(cmUppercase);
    // The size change inside the paragraph stays where it was.
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(ParTexts(*back.doc)[0], "THE NASA REPORT. ANOTHER line<2>");
    // Offset 26 lies in "line" and 2 in "the": rewriting the letters must not shift the border
    // between the two sizes.
    EXPECT_EQ(GetCharAttr(*back.doc, 0, 26, csSize), 24);
    EXPECT_EQ(GetCharAttr(*back.doc, 0, 2, csSize), 20);
}

TEST_F(FormattingCommandsTest, UpperCaseWithOnlyACaretChangesTheWordAtIt)
{
    // The menu command asks for a selection; the executor's worker takes the word at a caret.
    CaretAt(1, 8);
    // "line" begins at offset 7, so the caret at 8 stands inside the word, after its first letter.
    // The whole word changes, not just the part after the caret.
    ExecuteCommand<dcConvertText>(*loaded, { .Mode = TCaseMode::Upper });
    EXPECT_EQ(ParTexts(*loaded)[1], "Second LINE<2>");
    RunCommand(cmUndo);
    EXPECT_EQ(ParTexts(*loaded)[1], "Second line<2>");
}

TEST_F(FormattingCommandsTest, GrowFontMovesEachRunToItsOwnNextListedSize)
{
    // The selection covers both runs. Each is raised from its own size, 20 to 22 and 24 to 28,
    // instead of both getting one common size.
    SetSelection(*loaded, 0, 0, 0, 30, ssReplace);
    RunUndoable(cmGrowFontSizeToNearestPredefined);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(GetCharAttr(*back.doc, 0, 2, csSize), 22);
    EXPECT_EQ(GetCharAttr(*back.doc, 0, 26, csSize), 28);
}

TEST_F(FormattingCommandsTest, IndentAndSpacingStepsKeepTheirLimits)
{
    CaretAt(1, 0);
    // A hanging first line never goes left of the margin.
    RunUndoable(cmIncreaseLeftIndent);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppFirstIndent), -360);
    RunCommand(cmDecreaseLeftIndent);
    RunCommand(cmDecreaseLeftIndent);
    // Two decreases from 720 stop at 360, where the first line stands at 360 - 360 = 0, exactly on
    // the margin. A left indent of 0 would put it at -360.
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppLeftIndent), 360);
    CaretAt(2, 0);
    RunUndoable(cmIncreaseSpacingBeforeParagraph);
    // The paragraph starts with \sb0, so one step gives 60 twips, which is 3 points.
    EXPECT_EQ(loaded->Pars[2]->Format.Get(ppSpaceBefore), 60);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->Pars[2]->Format.Get(ppSpaceBefore), 60);
    EXPECT_EQ(back.doc->Pars[1]->Format.Get(ppLeftIndent), 360);
}

TEST_F(FormattingCommandsTest, StrikeAndDoubleStrikeExcludeEachOther)
{
    SetSelection(*loaded, 1, 0, 1, 6, ssReplace);
    RunUndoable(cmStrikeout);
    // Double strikeout is applied to text that is already struck out, so it has to clear csStrike
    // as well as set its own slot.
    RunUndoable(cmDoubleStrikeout);
    EXPECT_EQ(GetCharAttr(*loaded, 1, 1, csDoubleStrike), 1);
    EXPECT_EQ(GetCharAttr(*loaded, 1, 1, csStrike), 0);
}

TEST_F(FormattingCommandsTest, FormattingCanLeaveTheTextUnselected)
{
    SetSelection(*loaded, 1, 0, 1, 6, ssReplace);
    // The format is cleared before use and only italic is given a value, so the command is asked
    // for nothing else.
    TCharFormat format;
    ClearCharFormat(format);
    format[csItalic] = 1;
    ExecuteCommand<dcFormatCharacters>(*loaded, { .Format = &format, .Flags = kFormatEmptiesSelection });
    EXPECT_EQ(GetCharAttr(*loaded, 1, 3, csItalic), 1);
    // The flag empties the selection only after the format has reached the text: offset 3 is
    // italic although nothing is selected any more.
    EXPECT_TRUE(IsFragmentEmpty(loaded->Selection.get()));
}

TEST_F(FormattingCommandsTest, BoldWithOnlyACaretChangesTheTypingFormatOnly)
{
    // Without the option to format the word at the caret.
    int32_t& options = GetConfigMan().Edit().flags;
    const int32_t saved = options;
    // This writes to the settings themselves through a reference, so the saved value must be put
    // back at the end. The checks in between are EXPECT and not ASSERT, because a failed ASSERT
    // would return before that line.
    options &= ~0x80;
    CaretAt(2, 2);
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmBold);
    EXPECT_EQ(SaveRtf(*loaded), before);
    // The saved RTF is the same as before, so bold is held only in the typing format, waiting for
    // the next typed text.
    EXPECT_EQ(EditState(*loaded).TypingFormat[csBold], 1);
    options = saved;
}

TEST_F(FormattingCommandsTest, ResetFontGivesTheTextItsStyleFormat)
{
    SetSelection(*loaded, 0, 0, 0, 30, ssReplace);
    RunUndoable(cmResetFontFormat);
    TCharFormat style;
    // The expected size is taken from the paragraph's own style instead of a fixed number. Both
    // runs, 20 and 24 before, must end up with it.
    loaded->Styles->At(loaded->Pars[0]->StyleIndex())->GetEffectiveFormat(&style, nullptr);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 26, csSize), style[csSize]);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 2, csSize), style[csSize]);
}

TEST_F(FormattingCommandsTest, StatisticsCountTheTextAndTheSelection)
{
    TDocStatistics all;
    GatherStatistics(*loaded, all);
    EXPECT_EQ(all.Paragraphs, 3);
    // The words are 5 + 2 + 1. Spaces account for the difference between the two character counts
    // below: 4 in the first paragraph, 1 in the second, none in the third. Paragraph ends are not
    // counted as characters.
    EXPECT_EQ(all.Words, 8);
    // "the NASA report. another line" + "Second line" + "Third"
    EXPECT_EQ(all.CharsWithSpaces, 29 + 11 + 5);
    EXPECT_EQ(all.CharsNoSpaces, 25 + 10 + 5);
    // Paragraph 0 has two sentences and the others one each. The end of a paragraph closes a
    // sentence even without a full stop, as after "another line".
    EXPECT_EQ(all.Sentences, 4);
    EXPECT_EQ(all.Pages, 1);
    // Two ranges that cut one word count it once.
    SetSelection(*loaded, 0, 4, 0, 6, ssReplace);
    // NASA fills offsets 4-7. The first range takes "NA" and this one the last "A", with the "S"
    // left out between them, so both ranges touch the same word.
    TTextRange second {};
    second.Start = { 0, 7, 0, 0 };
    second.End = { 0, 8, 0, 0 };
    loaded->Selection->AppendRange(second);
    TDocStatistics part;
    GatherStatistics(*loaded, part);
    EXPECT_EQ(part.Words, 1);
    EXPECT_EQ(part.Paragraphs, 1);
    const std::string report = StatisticsReport(*loaded, part, true);
    EXPECT_NE(report.find("Selected fragments: 2"), std::string::npos) << report;
    EXPECT_NE(report.find("Words: 1"), std::string::npos) << report;
    // A whole paragraph selected up to the start of the next counts nothing of the next.
    SetSelection(*loaded, 0, 0, 1, 0, ssReplace);
    TDocStatistics line;
    GatherStatistics(*loaded, line);
    EXPECT_EQ(line.Paragraphs, 1);
    // The selection ends at offset 0 of paragraph 1. Counting that paragraph would give 2
    // paragraphs, and its words would raise the 5.
    EXPECT_EQ(line.Words, 5);
    EXPECT_EQ(line.CharsWithSpaces, 29);
    EXPECT_EQ(line.Sentences, 2);
}

TEST_F(FormattingCommandsTest, CalculateTypesTheSumOfTheSelectionOverIt)
{
    // "Total 12+30 items": the sum selected, then the command.
    CaretAt(2, 5);
    TMemory block;
    const std::u16string text = u" 12+30 items";
    // The block holds raw UTF-16 without a terminator, so the length is given in bytes: characters
    // times sizeof(char16_t).
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*loaded, { .Text = &block });
    // Paragraph 2 now reads "Third 12+30 items". The typed text starts with a space at offset 5,
    // so the sum fills 6-10 and the range ends at 11.
    SetSelection(*loaded, 2, 6, 2, 11, ssReplace);
    // By default the result goes to the clipboard.
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmCalculate);
    EXPECT_EQ(SaveRtf(*loaded), before);
    EXPECT_EQ(host.copied, std::vector<std::string>({ "42" }));
    // With the option to replace the selection, it is typed over it.
    int32_t& options = GetConfigMan().General().flagsDOff;
    const int32_t saved = options;
    // The option is switched on for one command and restored before the checks, so a failing check
    // cannot leave it changed.
    options |= 1 << 4;
    RunUndoable(cmCalculate);
    options = saved;
    EXPECT_EQ(ParTexts(*loaded)[2], "Third 42 items<2>");
    // Without a selection, the expression before the caret is found.
    Deselect(*loaded, 0);
    // After the replacement "42" fills offsets 6-7 and the caret at 8 stands right behind it. A
    // plain number is enough of an expression, and finding it selects it as the range 6 to 8.
    loaded->Caret = { 2, 8, 0, 0 };
    ASSERT_TRUE(DetectExpression(*loaded));
    EXPECT_EQ(loaded->Selection->Count(), 1);
    EXPECT_EQ((*loaded->Selection)[0].Start.Offset, 6);
    EXPECT_EQ((*loaded->Selection)[0].End.Offset, 8);
}

TEST_F(FormattingCommandsTest, PageMarginsKeepTextWidthAndHeaderDistancesStayOnThePage)
{
    TPageParams request;
    // After clearing, only the two fields set below are requested. The right margin stays at 1440,
    // which the limit on the left margin relies on.
    ClearPageParams(request);
    request.LeftMargin = 20000;
    request.HeaderDistance = 15000;
    ExecuteCommand<dcChangePageSettings>(*loaded, { .Settings = &request });
    const TPageParams& page = loaded->Sections.front()->PageSetup;
    // The page is 12240 twips wide. With 1440 for the right margin and 180 kept for text, the
    // requested 20000 is cut to 10620.
    EXPECT_EQ(page.LeftMargin, 12240 - 1440 - 180);
    // The header distance is held to 40 percent of the page height: 15840 * 40 / 100 = 6336
    // instead of 15000.
    EXPECT_EQ(page.HeaderDistance, 15840 * 40 / 100);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->Sections.front()->PageSetup.LeftMargin, 10620);
    RunCommand(cmUndo);
    EXPECT_EQ(loaded->Sections.front()->PageSetup.LeftMargin, 1440);
}

// Sets XKB_DEFAULT_LAYOUT for a test and puts the old value back.
class TLayoutsForTest {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid after the variable changes.
    explicit TLayoutsForTest(const char* layouts)
    {
        if (const char* old = std::getenv("XKB_DEFAULT_LAYOUT"))
            saved_ = old;
        setenv("XKB_DEFAULT_LAYOUT", layouts, 1);
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // changed variable does not reach later tests.
    ~TLayoutsForTest()
    {
        if (saved_)
            setenv("XKB_DEFAULT_LAYOUT", saved_->c_str(), 1);
        else
            unsetenv("XKB_DEFAULT_LAYOUT");
    }

private:
    // Empty when the variable was not set at all, which differs from set to an empty string: the
    // first is undone with unsetenv, the second with setenv.
    std::optional<std::string> saved_;
};

TEST_F(FormattingCommandsTest, TextTypedOnTheWrongLayoutBecomesTheOtherLayoutsText)
{
    const TLayoutsForTest layouts("us,ru");
    SetSelection(*loaded, 2, 0, 2, 5, ssReplace);
    RunUndoable(cmConvertToNextKeyboardLayout);
    // Each letter is replaced by the one on the same key: T, h, i, r, d become Е, р, ш, к, в, and
    // the capital stays a capital. The text's language must follow, to 1049 for Russian.
    EXPECT_EQ(ParTexts(*loaded)[2], "\xD0\x95\xD1\x80\xD1\x88\xD0\xBA\xD0\xB2<2>"); // Ершкв
    EXPECT_EQ(GetCharAttr(*loaded, 2, 3, csLanguage), 1049);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(GetCharAttr(*back.doc, 2, 3, csLanguage), 1049);
}

TEST_F(FormattingCommandsTest, OneLayoutIsNotEnoughToConvert)
{
    const TLayoutsForTest layouts("us");
    SetSelection(*loaded, 2, 0, 2, 5, ssReplace);
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmConvertToNextKeyboardLayout);
    EXPECT_EQ(SaveRtf(*loaded), before);
    // The refusal has two sides: the document stays the same, and exactly one message tells the
    // user why.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "The \"convert between keyboard layouts\" operation requires at least two keyboard layouts to be "
        "installed.");
}

// One key press: the character typed on the Source layout and the one the same key gives on
// Target.
struct TLayoutCase {
    char16_t Typed;
    const char* Source;
    const char* Target;
    char16_t Expected;
};

class TypeCharOnLayoutTest : public ::testing::TestWithParam<TLayoutCase> { };

TEST_P(TypeCharOnLayoutTest, TheSameKeyOnTheOtherLayout)
{
    const TLayoutCase& c = GetParam();
    TKeyboardLayout source;
    source.Name = c.Source;
    TKeyboardLayout target;
    target.Name = c.Target;
    // Compared as integers, so that a failure prints the character codes.
    EXPECT_EQ(int(TypeCharOnLayout(c.Typed, source, target)), int(c.Expected));
}

// The cases cover both directions, a shifted key that stays shifted (Q), Latin layouts that place
// letters differently (z and y) and a digit key that gives a sign. The é is not on the us layout,
// so it comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Keys, TypeCharOnLayoutTest,
    ::testing::Values(TLayoutCase { u'q', "us", "ru", u'\u0439' },
        TLayoutCase { u'Q', "us", "ru", u'\u0419' }, TLayoutCase { u'\u0439', "ru", "us", u'q' },
        TLayoutCase { u'z', "us", "de", u'y' }, TLayoutCase { u'\u00E9', "us", "ru", u'\u00E9' },
        TLayoutCase { u'1', "us", "fr", u'&' }));

TEST(LayoutLanguageTest, LayoutsHaveTheirLanguages)
{
    EXPECT_EQ(LanguageOfLayout("us"), 1033);
    EXPECT_EQ(LanguageOfLayout("ru"), 1049);
    EXPECT_EQ(LanguageOfLayout("de"), 1031);
    EXPECT_EQ(LanguageOfLayout("gb"), 2057);
    // An unknown layout name gives 0 and not some default language.
    EXPECT_EQ(LanguageOfLayout("no-such-layout"), 0);
}

// \page puts "Three" on a second page. In the table, \clvmgf starts a vertical merge and \clvmrg
// continues it in the next row, so "hidden words" sits in a cell covered by the one above.
constexpr std::string_view kStatisticsRtf
    = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\info{\author Ann Author}{\creatim\yr2020\mo1\dy2\hr3\min4}})"
      R"(\f0\fs20 One two\par\page Three\par)"
      R"(\trowd\clvmgf\cellx2000\cellx4000\intbl top\cell b1\cell\row)"
      R"(\trowd\clvmrg\cellx2000\cellx4000\intbl hidden words\cell b2\cell\row\pard Four\par})";

class StatisticsFileTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kStatisticsRtf);
    }
};

TEST_F(StatisticsFileTest, PagesOfTheSelectionAndMergedCellsCountOnce)
{
    TDocStatistics all;
    GatherStatistics(*loaded, all);
    EXPECT_EQ(all.Pages, 2);
    // One two / Three / top b1 b2 / Four: the continuation cell's words are not counted.
    EXPECT_EQ(all.Words, 7);
    EXPECT_EQ(all.Tables, 1);
    TDocStatistics idle;
    GatherStatistics(*loaded, idle, TStatsMode::Idle);
    EXPECT_EQ(idle.Words, 7);
    EXPECT_EQ(idle.CharsWithSpaces, all.CharsWithSpaces);
    // The idle mode gives the same words and characters as the full count but leaves the pages at
    // 0.
    EXPECT_EQ(idle.Pages, 0);
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    TDocStatistics part;
    GatherStatistics(*loaded, part);
    // The selected "One" lies on the first page only, so the pages of the selection are counted,
    // not the 2 of the document.
    EXPECT_EQ(part.Pages, 1);
}

TEST_F(StatisticsFileTest, WordCountShowsCaptionDatesAndAuthor)
{
    RunCommand(cmWordCount);
    ASSERT_EQ(messages.shown.size(), 1u);
    const TMessageBoxRequest& box = messages.shown[0];
    EXPECT_EQ(box.caption, "Document Statistics");
    EXPECT_NE(box.text.find("Words: 7"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("\rCreated: "), std::string::npos) << box.text;
    // Only the year is looked for, so the test does not depend on how the date is written.
    EXPECT_NE(box.text.find("2020"), std::string::npos) << box.text;
    // The file names an author but has no \operator entry, and the author's name is what appears
    // here.
    EXPECT_NE(box.text.find("Last saved by: Ann Author"), std::string::npos) << box.text;
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunCommand(cmWordCount);
    // The recorder keeps the earlier box, so the second one is at index 1. With text selected, the
    // caption changes.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].caption, "Selection Statistics");
}

// Shrink Page Count, as the File toolbar runs it: every size of the text goes down half a point at a
// time until the document needs one page less, in one undo step; a page that no size can save is
// told to the user and leaves the document as it was.
std::string ShrinkTestRtf(bool pageBreak)
{
    // Without a break, fifty 12-point lines run over onto a second page, and smaller text can pull
    // them back. With a break, three lines and one after it take two pages at any size.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < (pageBreak ? 3 : 50); ++i)
        rtf += "Line " + std::to_string(i + 1) + "\\par ";
    if (pageBreak)
        rtf += "\\page After the break\\par ";
    return rtf + "}";
}

class ShrinkPageCountTest : public LoadedDocCommandTest {
protected:
    size_t Pages()
    {
        // Pagination is run to the end first, so that the count covers the whole document as it
        // stands now.
        PaginateToEnd(*loaded);
        return loaded->Pages.size();
    }
};

TEST_F(ShrinkPageCountTest, TheTextShrinksUntilOnePageLessIsNeeded)
{
    LoadRtf(ShrinkTestRtf(false));
    ASSERT_EQ(Pages(), 2u);
    RunUndoable(cmShrinkPageCount);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Pages(), 1u);
    const int32_t size = GetCharAttr(*loaded, 0, 0, csSize);
    // The exact size depends on the font's measurements, so it is only bounded. csSize is in
    // half-points: 24 is 12 points and 18 is 9.
    EXPECT_LT(size, 24);
    EXPECT_GE(size, 18) << "half a point at a time, no further than needed";
    // Paragraph 49 is the last of the fifty. It must have the same size as the first, so the
    // shrinking reached the whole text.
    EXPECT_EQ(GetCharAttr(*loaded, 49, 0, csSize), size);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(GetCharAttr(*back.doc, 0, 0, csSize), size);
    // Undo gives back the two pages.
    RunCommand(cmUndo);
    EXPECT_EQ(Pages(), 2u);
    EXPECT_EQ(GetCharAttr(*loaded, 0, 0, csSize), 24);
}

TEST_F(ShrinkPageCountTest, APageBreakCannotBeShrunkAwayAndNothingChanges)
{
    LoadRtf(ShrinkTestRtf(true));
    ASSERT_EQ(Pages(), 2u);
    const std::string before = SaveRtf(*loaded);
    // The command is offered although it will fail here: that the page cannot be saved shows only
    // when it is run.
    ASSERT_TRUE(commands->IsCommandEnabled(cmShrinkPageCount)) << commands->GetReasonText();
    // Run without the undo check of the other tests, because a failed attempt must leave no step
    // behind.
    RunCommand(cmShrinkPageCount);
    EXPECT_EQ(SaveRtf(*loaded), before);
    EXPECT_EQ(Pages(), 2u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot shrink page count.");
    EXPECT_FALSE(commands->IsCommandEnabled(cmUndo)) << "no step is left to undo";
    // Outside the print layout there are no pages to save.
    loaded->ViewMode = TViewMode::Draft;
    EXPECT_FALSE(commands->IsCommandEnabled(cmShrinkPageCount));
}

struct TCaseCase {
    const char16_t* Text;
    TCaseMode Mode;
    const char16_t* Expected;
};

class ConvertCaseTest : public ::testing::TestWithParam<TCaseCase> { };

TEST_P(ConvertCaseTest, ConvertsByMode)
{
    // The expected text is made a string, so the characters are compared and not the pointers.
    EXPECT_EQ(ConvertCase(GetParam().Text, GetParam().Mode), std::u16string(GetParam().Expected));
}

// In sentence case a sentence written all in capitals is lowered, NASA included, while capitals
// among small letters are kept. Heading case raises each word, starts anew after \r and does not
// treat the apostrophe in "don't" as a word start. The ß stays as it is in upper case, so the
// length of the text does not change.
INSTANTIATE_TEST_SUITE_P(Modes, ConvertCaseTest,
    ::testing::Values(
        TCaseCase { u"THE NASA REPORT. the end", TCaseMode::Sentence, u"The nasa report. The end" },
        TCaseCase { u"the NASA report", TCaseMode::Sentence, u"The NASA report" },
        TCaseCase { u"the ibm way", TCaseMode::Heading, u"The Ibm Way" },
        TCaseCase { u"the IBM way\rdon't", TCaseMode::Heading, u"The IBM Way\rDon't" },
        TCaseCase { u"aBc", TCaseMode::Invert, u"AbC" },
        TCaseCase { u"stra\u00DFe \u00E9t\u00E9", TCaseMode::Upper, u"STRA\u00DFE \u00C9T\u00C9" },
        TCaseCase { u"\u00C9T\u00C9", TCaseMode::Lower, u"\u00E9t\u00E9" }));

TEST(AdjustedCharAttrTest, SizesSpacingAndOffsetsStayWithinTheirLimits)
{
    const std::vector<int32_t> sizes = { 16, 20, 22, 24, 28 };
    EXPECT_EQ(AdjustedCharAttr(csSize, 20, kNextListedSizeUp, sizes), 22);
    EXPECT_EQ(AdjustedCharAttr(csSize, 24, kNextListedSizeDown, sizes), 22);
    // 30 is above the largest listed size, so there is no next one and the value stays.
    EXPECT_EQ(AdjustedCharAttr(csSize, 30, kNextListedSizeUp, sizes), 30);
    // 3 - 2 would be 1, but the size stops at 2, which is one point.
    EXPECT_EQ(AdjustedCharAttr(csSize, 3, -2, sizes), 2);
    EXPECT_EQ(AdjustedCharAttr(csSize, 20, 2150, sizes), 30);
    // 3 + 10 = 13 comes out as 14, a whole number of 2-twip steps.
    EXPECT_EQ(AdjustedCharAttr(csSpacing, 3, 10, sizes), 14);
    // 19990 + 100 passes the upper limit and is cut to 20000. In the same way -999 - 5 = -1004
    // stops at -1000 below.
    EXPECT_EQ(AdjustedCharAttr(csSpacing, 19990, 100, sizes), 20000);
    EXPECT_EQ(AdjustedCharAttr(csVertOffset, -999, -5, sizes), -1000);
}

} // namespace
} // namespace vel::test
