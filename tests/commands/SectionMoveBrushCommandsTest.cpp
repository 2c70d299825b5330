// Section columns, note options, moving paragraphs and table rows, and the Format Brush, each on a
// file read by the load method and run the way the program runs it.
#include "commands/LoadedDocCommandTest.h"
#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pages/Section.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/paragraphs/ReducePictureColors.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr int kMoveUp = cmMoveParagraphsUp;
constexpr int kMoveDown = cmMoveParagraphsDown;
constexpr int kUndo = cmUndo;

// The group limits bold and centring to Alpha, the source for the brush test. \clcbpat2 stands
// before the second row's first \cellx, so it shades a2 with the second colour and leaves b2
// plain. The end of a row counts as a paragraph too: Alpha is 0, a1 and b1 are 1 and 2, the row
// end 3, a2 and b2 are 4 and 5, the row end 6, Beta 7 and Gamma 8.
constexpr std::string_view kSectionMoveBrushCommandsTableRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"
      "\\f0\\fs20 {\\qc\\b Alpha\\par}\\pard\\plain"
      "\\trowd\\cellx2000\\cellx4000\\intbl a1\\cell b1\\cell\\row"
      "\\trowd\\clcbpat2\\cellx2000\\cellx4000\\intbl a2\\cell b2\\cell\\row"
      "\\pard Beta\\par Gamma\\par}";

class MoveAndBrushTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kSectionMoveBrushCommandsTableRtf);
    }
    // Finds the first paragraph that begins with the given text, or -1. A prefix is compared
    // because ParTexts can add to the letters, as in "Beta<2>". Commands shift paragraphs, so
    // tests look an index up again after a move instead of keeping the old one. The -1 is not
    // checked by callers that index Pars with the result, so the text must exist there.
    int32_t IndexOf(const std::string& start) const
    {
        const auto texts = ParTexts(*loaded);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].rfind(start, 0) == 0)
                return int32_t(i);
        return -1;
    }
};

TEST_F(MoveAndBrushTest, AParagraphMovesPastAWholeRowAndRowsExchange)
{
    // Up from below the table: above the whole last row, not into a cell.
    CaretAt(IndexOf("Beta"), 1);
    RunUndoable(kMoveUp);
    // Beta goes from 7 to 4 and stands between the two rows, which pushes a2 to 5. It lies outside
    // the table there, and the caret has travelled with it.
    EXPECT_EQ(IndexOf("Beta"), IndexOf("a2") - 1);
    EXPECT_EQ(loaded->Caret.Par, IndexOf("Beta"));
    EXPECT_FALSE(loaded->IsParInTable(IndexOf("Beta")));
    // RunUndoable leaves the change in place, so it is taken back here. The rows must be
    // neighbours again before they can be exchanged.
    RunCommand(kUndo);
    // A row moves down past the next row.
    CaretAt(IndexOf("a1"), 1);
    RunUndoable(kMoveDown);
    EXPECT_LT(IndexOf("a2"), IndexOf("a1"));
    // b1 still follows a1 directly, so the row moved with its cells together and not just the
    // caret's paragraph.
    EXPECT_EQ(IndexOf("b1"), IndexOf("a1") + 1);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    const auto texts = ParTexts(*back.doc);
    // With three paragraphs to a row, the row now on top starts at 1 and the other at 1 + 3 = 4.
    EXPECT_EQ(texts[1].substr(0, 2), "a2");
    EXPECT_EQ(texts[4].substr(0, 2), "a1");
}

// Compares the saved RTF around the two moves, which shows that neither changed the document, and
// checks that no message came up. The second half moves Beta past Gamma, the nearest case to the
// edge that must still work.
TEST_F(MoveAndBrushTest, MovesPastTheStoryEdgesDoNothing)
{
    const std::string before = SaveRtf(*loaded);
    CaretAt(0, 0);
    RunCommand(kMoveUp);
    CaretAt(loaded->LastParOfStory(stMain), 0);
    RunCommand(kMoveDown);
    EXPECT_EQ(SaveRtf(*loaded), before);
    EXPECT_TRUE(messages.shown.empty());
    // The paragraph before the last one may become the last.
    CaretAt(IndexOf("Beta"), 0);
    RunUndoable(kMoveDown);
    EXPECT_EQ(IndexOf("Beta"), loaded->LastParOfStory(stMain));
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(ParTexts(*back.doc).back(), "Beta<2>");
}

TEST_F(MoveAndBrushTest, SeveralRangesAreRefusedWithAMessage)
{
    SetSelection(*loaded, 0, 0, 0, 2, ssReplace);
    TTextRange second {};
    MakeRange(IndexOf("Gamma"), 0, IndexOf("Gamma"), 2, second);
    // The second range is appended after SetSelection, because ssReplace there replaces whatever
    // was selected. The selection is then "Al" in the first paragraph and "Ga" in the last, with
    // the table between them.
    loaded->Selection->AppendRange(second);
    const std::string before = SaveRtf(*loaded);
    RunCommand(kMoveDown);
    EXPECT_EQ(SaveRtf(*loaded), before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("non-contiguous"), std::string::npos);
}

// The brush is one command with two phases: a run picks formats up and sets the command state to
// 1, and the next run applies them to the selection. Applying ends the phase, so the third run
// below picks up again, this time from the shaded cell.
TEST_F(MoveAndBrushTest, TheBrushCarriesCharacterParagraphAndCellFormats)
{
    const std::string before = SaveRtf(*loaded);
    CaretAt(0, 2);
    RunCommand(cmFormatBrush);
    EXPECT_EQ(commands->GetCommandState(cmFormatBrush), 1);
    const int32_t beta = IndexOf("Beta");
    // The selection covers the four letters without the paragraph's end, yet the paragraph's
    // alignment is expected to change along with the characters.
    SetSelection(*loaded, beta, 0, beta, 4, ssReplace);
    RunCommand(cmFormatBrush);
    EXPECT_EQ(GetCharAttr(*loaded, beta, 1, csBold), 1);
    EXPECT_EQ(loaded->Pars[size_t(beta)]->Format.Get(ppAlignment), 1);
    // A single Undo must restore the saved text, so character and paragraph formats have to be
    // applied as one step.
    RunCommand(kUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);

    // The shaded cell's shading goes to the cell of the other row.
    const int32_t a2 = IndexOf("a2");
    // Offset 3 is one past the two letters, so the selection takes in the end of the cell as well.
    SetSelection(*loaded, a2, 0, a2, 3, ssReplace);
    RunCommand(cmFormatBrush);
    const int32_t a1 = IndexOf("a1");
    SetSelection(*loaded, a1, 0, a1, 3, ssReplace);
    RunCommand(cmFormatBrush);
    const int32_t shade = loaded->GetRowOfPar(a2)->Format.Cells[0].BackColor;
    EXPECT_EQ(loaded->GetRowOfPar(a1)->Format.Cells[0].BackColor, shade);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->GetRowOfPar(1)->Format.Cells[0].BackColor, shade);
    // The neighbouring cell must differ from the shade. Without this check the comparison above
    // would also hold if both rows had simply lost their shading.
    EXPECT_NE(back.doc->GetRowOfPar(1)->Format.Cells[1].BackColor, shade);
}

TEST_F(MoveAndBrushTest, WithoutASelectionTheOptionFormatsTheWordAtTheCaret)
{
    // A reference into the settings, not into the document, so the change outlives the loaded
    // file. The old value is put back on the last line. The checks in between are EXPECT, which
    // carry on after a failure, so the restoring line is still reached.
    int32_t& options = GetConfigMan().Edit().flags;
    const int32_t saved = options;
    options |= 0x80;
    const int32_t beta = IndexOf("Beta");
    CaretAt(beta, 2);
    RunUndoable(cmBold);
    // GetCharAttr counts characters from 1, so 4 is the last letter of "Beta". The caret stood
    // after the second letter, so bold has spread over the whole word. The next check shows that
    // it stops before Gamma.
    EXPECT_EQ(GetCharAttr(*loaded, beta, 4, csBold), 1);
    EXPECT_EQ(GetCharAttr(*loaded, beta + 1, 1, csBold), 0);
    // At a word's start only what is typed next changes.
    const std::string before = SaveRtf(*loaded);
    CaretAt(beta + 1, 0);
    RunCommand(cmItalic);
    EXPECT_EQ(SaveRtf(*loaded), before);
    options = saved;
}

// Both headings have the same outline level, so Head's range ends at Next and covers just Body.
// The four texts have four letters each, which lets Starts cut off whatever ParTexts adds.
constexpr std::string_view kHeadingsRtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0)"
                                          R"(\pard\outlinelevel0 Head\par\pard Body\par)"
                                          R"(\pard\outlinelevel0 Next\par\pard Tail\par})";

class CollapsedMoveTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kHeadingsRtf);
        // The first heading hides its body.
        loaded->Pars[0]->Format.Set(ppCollapsed, 1);
        // The collapsed property was written straight into the format, without a command, so the
        // hidden ranges have to be marked stale here for Body to count as hidden.
        loaded->SetFlag(TModeFlag::CollapsedRangesStale, true);
    }
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> out;
        for (const std::string& text : ParTexts(*loaded))
            out.push_back(text.substr(0, 4));
        return out;
    }
};

// Both moves start from Head, Body, Next, Tail and end in the same order. Next going up must pass
// two paragraphs, and Head going down must take Body along past Next. Moving by single paragraphs
// would give Head, Next, Body, Tail in the first case.
TEST_F(CollapsedMoveTest, ACollapsedHeadingIsPassedAndMovedWhole)
{
    // Checked first because the expected orders depend on it: if Body were visible, an ordinary
    // move past one paragraph would be right.
    ASSERT_TRUE(IsParHidden(*loaded, 1));
    // Up past the collapsed heading: above the heading, not between it and what it hides.
    CaretAt(2, 1);
    RunUndoable(kMoveUp);
    EXPECT_EQ(Starts(), (std::vector<std::string> { "Next", "Head", "Body", "Tail" }));
    RunCommand(kUndo);
    // The whole heading paragraph selected moves down with its hidden body.
    SetSelection(*loaded, 0, 0, 1, 0, ssReplace);
    RunUndoable(kMoveDown);
    EXPECT_EQ(Starts(), (std::vector<std::string> { "Next", "Head", "Body", "Tail" }));
}

// The link's blue and underline are set directly on its text, while heading 1 brings its own red,
// bold and a size of 32 half-points. Style and link therefore disagree on colour, which is what
// the test needs.
constexpr std::string_view kLinkRtf
    = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue255;\red200\green0\blue0;})"
      R"({\stylesheet{\s0\f0\fs20 Normal;}{\s1\f0\fs32\b\cf2 heading 1;}})"
      R"(\pard\plain\s0\f0\fs20 See {\field{\*\fldinst HYPERLINK "http://example.org"})"
      R"({\fldrslt{\ul\cf1 the site}}} now\par})";

class ApplyStyleTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kLinkRtf);
    }
};

TEST_F(ApplyStyleTest, AHeadingStyleKeepsTheLinksColourAndUnderline)
{
    const int32_t style = loaded->Styles->FindByDisplayName(u"heading 1");
    ASSERT_GE(style, 0);
    const TTextPos inLink = { 0, 7, 0, 0 };
    // Read before the style is applied, as the value to compare with afterwards. The style changes
    // no text, so the same position can be used again later and in the document read back.
    const int32_t linkColor = GetCharAttrAt(*loaded, inLink, csColor);
    CaretAt(0, 1);
    ExecuteCommand<dcApplyStyle>(*loaded, { .Style = style, .WithFormats = true });
    EXPECT_EQ(GetCharAttr(*loaded, 0, 2, csSize), 32);
    EXPECT_EQ(GetCharAttrAt(*loaded, inLink, csSize), 32);
    EXPECT_EQ(GetCharAttrAt(*loaded, inLink, csColor), linkColor);
    EXPECT_NE(GetCharAttrAt(*loaded, inLink, csUnderline), 0);
    // The plain text must not have the link's colour. Together with the size of 32 this shows that
    // the style reached the paragraph and that the link was spared.
    EXPECT_NE(GetCharAttr(*loaded, 0, 2, csColor), linkColor);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(GetCharAttrAt(*back.doc, inLink, csColor), linkColor);
}

TEST_F(ApplyStyleTest, UpdateStyleTakesTheSelectionsDifferences)
{
    SetSelection(*loaded, 0, 0, 0, 3, ssReplace);
    RunCommand(cmBold);
    const int32_t normal = loaded->Pars[0]->StyleIndex();
    RunUndoable(cmUpdateStyle);
    EXPECT_EQ(loaded->Styles->At(normal)->CharFormat[csBold], 1);
    // Bold is the one difference made to the selection, so the style's size must stay at the 20
    // half-points it had.
    EXPECT_EQ(loaded->Styles->At(normal)->CharFormat[csSize], 20);
    // Searching for the name along with \b ties the bold to Normal's own entry, as the bold text
    // could put a \b elsewhere in the file.
    EXPECT_NE(SaveRtf(*loaded).find("\\b} Normal;"), std::string::npos);
}

// One list with two levels: List 1 is tied to level 0 and List 2 to level 1, with left indents of
// 720 and 1440. One and Two get the list through List 1, while Three names no list style and
// carries the list and the indents of level 0 itself.
constexpr std::string_view kListStylesRtf
    = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}{\s1\ls1\ilvl0 List 1;}{\s2\ls1\ilvl1 List 2;}})"
      R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;})"
      R"(\li720\fi-360}{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'01.;}{\levelnumbers\'01;}\li1440\fi-360})"
      R"(\listid100}}{\*\listoverridetable{\listoverride\listid100\listoverridecount0\ls1}})"
      R"(\pard\s1\ls1\ilvl0 One\par\pard\s1\ls1\ilvl0 Two\par\pard\ls1\ilvl0\li720\fi-360 Three\par})";

class ListStyleStepTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kListStylesRtf);
    }
};

// Lowering Two by a level swaps its style from List 1 to List 2, because the list's next level
// belongs to that style. One keeps level 0, so the step is limited to the caret's paragraph.
TEST_F(ListStyleStepTest, AStyleLinkedItemTakesTheStyleOfTheNextLevel)
{
    const int32_t second = loaded->Styles->FindByDisplayName(u"List 2");
    ASSERT_GE(second, 0);
    CaretAt(1, 1);
    ExecuteCommand<dcStepParFormat>(*loaded, { .Action = saLowerListLevel });
    EXPECT_EQ(loaded->Pars[1]->StyleIndex(), second);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppListLevel), 1);
    EXPECT_EQ(loaded->Pars[0]->Format.Get(ppListLevel), 0);
    // At the outermost level raising changes nothing.
    const std::string before = SaveRtf(*loaded);
    CaretAt(0, 1);
    ExecuteCommand<dcStepParFormat>(*loaded, { .Action = saRaiseListLevel });
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(ListStyleStepTest, AnItemOfAnUnstyledListTakesTheNewLevelsIndents)
{
    CaretAt(2, 1);
    ExecuteCommand<dcStepParFormat>(*loaded, { .Action = saLowerListLevel });
    EXPECT_EQ(loaded->Pars[2]->Format.Get(ppListLevel), 1);
    // 1440 is the left indent of level 1, replacing the 720 that the paragraph carried directly.
    // The first-line indent is -360 on both levels.
    EXPECT_EQ(loaded->Pars[2]->Format.Get(ppLeftIndent), 1440);
    EXPECT_EQ(loaded->Pars[2]->Format.Get(ppFirstIndent), -360);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->Pars[2]->Format.Get(ppLeftIndent), 1440);
}

class ListStyleUpdateTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        // The list styles' document without the paragraph that uses the list in the Normal style.
        std::string rtf(kListStylesRtf);
        rtf.erase(rtf.find(R"(\pard\ls1\ilvl0\li720\fi-360 Three\par)"), 35);
        LoadRtf(rtf);
    }
};

TEST_F(ListStyleUpdateTest, UpdatingAListStyleGivesTheListTheNewIndents)
{
    ASSERT_EQ(ParTexts(*loaded).size(), 2u);
    // Starts with no property set, so that formatting with it changes the left indent and leaves
    // the rest of the paragraph as it was.
    TParFormat indent = UnsetParFormat();
    indent.Set(ppLeftIndent, 1080);
    CaretAt(0, 1);
    ExecuteCommand<dcFormatParagraphs>(*loaded, { .Format = &indent });
    RunUndoable(cmUpdateStyle);
    const TAutoList* list = ListOfHandle(TListHandle(loaded->Pars[0]->Format.Get(ppList)));
    ASSERT_NE(list, nullptr);
    // The indent was given to a paragraph, but it must arrive in level 0 of the list that the
    // style is tied to, changing from 720 to 1080.
    EXPECT_EQ(list->Levels[0].ParFormat.Get(ppLeftIndent), 1080);
}

// The text width is 12240 - 2 × 1440 = 9360 twips. The two sections differ in column count and
// gap, so a change that copied one section's format over the other would show.
constexpr std::string_view kColumnsRtf
    = "{\\rtf1\\ansi\\paperw12240\\margl1440\\margr1440{\\fonttbl{\\f0 Arial;}}\\f0"
      "\\sectd\\cols3\\colsx720 One\\par\\sect\\sectd\\sbknone\\cols2\\colsx360 Two\\par}";

class SectionFormattingTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kColumnsRtf);
    }
};

TEST_F(SectionFormattingTest, ALineBetweenColumnsKeepsEachSectionsColumns)
{
    ASSERT_EQ(loaded->Sections.size(), 2u);
    const uint8_t breakKind = loaded->Sections[1]->SectionFormat.BreakKind;
    // Reaches from the first paragraph into the last one, so both sections take part in the
    // change.
    SetSelection(*loaded, 0, 0, loaded->LastParOfStory(stMain), 1, ssReplace);
    // Fields left unset in the change keep each section's own value. That is how one record can go
    // to sections with 3 and 2 columns without making them alike.
    TSectionFormat change = UnsetSectionFormatChange();
    change.LineBetween = 1;
    ExecuteCommand<dcFormatSections>(*loaded, { .Change = &change });
    EXPECT_EQ(loaded->Sections[0]->SectionFormat.ColumnCount, 3);
    EXPECT_EQ(loaded->Sections[1]->SectionFormat.ColumnCount, 2);
    EXPECT_EQ(loaded->Sections[0]->SectionFormat.LineBetween, 1);
    EXPECT_EQ(loaded->Sections[1]->SectionFormat.LineBetween, 1);
    EXPECT_EQ(loaded->Sections[1]->SectionFormat.BreakKind, breakKind);
    RunCommand(kUndo);
    EXPECT_EQ(loaded->Sections[0]->SectionFormat.LineBetween, 0);
}

// The caret stands in the first section, so that one alone is changed. Turning even spacing off
// must write the widths that were in effect until then into the columns, and the second section
// must stay evenly spaced.
TEST_F(SectionFormattingTest, UnequalWidthsKeepTheWidthsTheColumnsShowed)
{
    CaretAt(0, 1);
    TSectionFormat change = UnsetSectionFormatChange();
    change.EvenlySpaced = 0;
    ExecuteCommand<dcFormatSections>(*loaded, { .Change = &change });
    const TSectionFormat& format = loaded->Sections[0]->SectionFormat;
    EXPECT_EQ(format.EvenlySpaced, 0);
    // (9360 - 2 × 720) / 3 each, the gaps after the first two.
    EXPECT_EQ(format.Columns[0].Width, 2640);
    EXPECT_EQ(format.Columns[2].Width, 2640);
    EXPECT_EQ(format.Columns[1].SpaceAfter, 720);
    EXPECT_TRUE(loaded->Sections[1]->SectionFormat.EvenlySpaced != 0);
    const std::string rtf = SaveRtf(*loaded);
    EXPECT_NE(rtf.find("\\colw2640"), std::string::npos);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.doc->Sections[0]->SectionFormat.EvenlySpaced, 0);
    EXPECT_EQ(back.doc->Sections[0]->SectionFormat.Columns[1].Width, 2640);
}

// One footnote and one endnote, each with a reference in the text and a number at the start of its
// note. BoldOf therefore returns one value for any mix of mark kind and note kind used below.
constexpr std::string_view kNotesRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Text{\\super\\chftn}"
                                       "{\\footnote\\pard\\plain{\\super\\chftn} Foot}"
                                       " and{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} "
                                       "End}\\par}";

class NoteOptionsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kNotesRtf);
    }
    // The bold slot of the first character of every mark of the kind whose note is a footnote (or an
    // endnote): the references, or the note texts that start with their number.
    std::vector<int32_t> BoldOf(int kind, bool endnote)
    {
        std::vector<int32_t> out;
        for (const auto& mark : loaded->Marks) {
            if (mark->Kind != kind)
                continue;
            // A reference reaches its note through Partner, while the mark of a note text is
            // itself the note. The low bit of NoteFlags tells an endnote; a reference without a
            // partner counts as a footnote.
            const TField* note = kind == int(mkNoteReference) ? mark->Partner : mark.get();
            const bool isEnd = note && (note->NoteFlags & 1);
            if (isEnd == endnote)
                out.push_back(
                    GetCharAttr(*loaded, mark->Range.Start.Par, mark->Range.Start.Offset + 1, csBold));
        }
        return out;
    }
};

TEST_F(NoteOptionsTest, AFootnoteReferenceFormatReformatsFootnoteNumbersOnly)
{
    TTextRange main {};
    MakeRange(0, 0, 0, 1, main);
    const TSection& section = *loaded->Sections[0];
    TCharFormat footRef = loaded->FootnoteRefFormat;
    footRef[csBold] = 1;
    {
        // The same options and formats record nothing.
        TOperationScope scope(*loaded, okFormatSections);
        // The two formats stand side by side between the two option sets, footnote first. Keep
        // that order when editing the calls. Passing the current values must return false and
        // leave the operation without steps.
        EXPECT_FALSE(FormatNotes(*loaded, main, section.FootnoteOptions, loaded->FootnoteRefFormat,
            loaded->EndnoteRefFormat, section.EndnoteOptions));
        EXPECT_EQ(scope.Pop()->StepCount(), 0);
    }
    const std::string before = SaveRtf(*loaded);
    TOperationScope scope(*loaded, okFormatSections);
    EXPECT_TRUE(FormatNotes(
        *loaded, main, section.FootnoteOptions, footRef, loaded->EndnoteRefFormat, section.EndnoteOptions));
    EXPECT_EQ(loaded->FootnoteRefFormat[csBold], 1);
    EXPECT_EQ(BoldOf(mkNoteReference, false), std::vector<int32_t>({ 1 }));
    EXPECT_EQ(BoldOf(mkNoteText, false), std::vector<int32_t>({ 1 }));
    EXPECT_EQ(BoldOf(mkNoteText, true), std::vector<int32_t>({ 0 }));
    EXPECT_EQ(BoldOf(mkNoteReference, true), std::vector<int32_t>({ 0 }));
    // FormatNotes is called directly and not as a command, so the test takes the recorded
    // operation out of the scope and rolls it back itself.
    auto op = scope.Pop();
    RollBackOperation(*loaded, *op);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

// A document with one picture of many colours, written as RTF for the test.
std::string PictureRtf()
{
    TPNGImage image;
    image.Allocate(64, 48, TPixelFormat::Rgb24);
    // Gives each of the 64 × 48 = 3072 pixels a colour of its own. The factors keep both parts
    // within a byte: 63 × 4 = 252 and 47 × 5 = 235.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            image.Row32(y)[x] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40u;
    TMemory png;
    image.SaveToStream(png);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < png.Size(); ++i) {
        // Two digits per byte, high half first, as RTF expects picture data: the first byte of a
        // PNG, 0x89, becomes "89".
        hex += digits[png.Data()[i] >> 4];
        hex += digits[png.Data()[i] & 15];
    }
    // "Photo " has six characters, so the picture is the one between offsets 6 and 7. The goal
    // size is 15 twips to a pixel, 64 × 15 = 960 and 48 × 15 = 720. The space after \pichgoal720
    // is needed: without it the first hex digits would be read as part of that number.
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Photo "
           "{\\pict\\pngblip\\picw64\\pich48\\picwgoal960\\pichgoal720 "
        + hex + "} here\\par}";
}

class PictureColorsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(PictureRtf());
    }
    // Replaces the document's selection with the picture in order to find it. Returns -1 unless
    // exactly one inline shape with a graphic is there, a value that fails the checks below
    // instead of passing as a low count.
    static int ColorsOfPicture(TDoc& doc)
    {
        std::vector<THandle> shapes;
        SetSelection(doc, 0, 6, 0, 7, ssReplace);
        CollectSelectedShapes(doc, &shapes, nullptr, csInlineShapes);
        if (shapes.size() != 1)
            return -1;
        TShape* shape = ShapeOfHandle(shapes[0]);
        return shape && shape->Graphic ? shape->Graphic->GetColorCount() : -1;
    }
};

TEST_F(PictureColorsTest, APhotographReducedToTwoColoursIsBlackAndWhite)
{
    // The picture must start with more than two colours, or the command would have nothing to
    // reduce.
    ASSERT_GT(ColorsOfPicture(*loaded), 2);
    SetSelection(*loaded, 0, 6, 0, 7, ssReplace);
    RunUndoable(cmPicture2Colors);
    EXPECT_EQ(ColorsOfPicture(*loaded), 2);
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(ColorsOfPicture(*back.doc), 2);
    // Pictures with few enough colours are left alone.
    SetSelection(*loaded, 0, 6, 0, 7, ssReplace);
    const std::string before = SaveRtf(*loaded);
    // The picture is down to two colours by now, so a further reduction must leave the saved text
    // as it is.
    ExecuteCommand<dcReducePictureColors>(*loaded, { .Level = 3 });
    EXPECT_EQ(SaveRtf(*loaded), before);
}

} // namespace
} // namespace vel::test
