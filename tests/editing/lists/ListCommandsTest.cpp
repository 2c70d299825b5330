// The list commands on documents built in code, each run through the executor and checked to undo
// and redo exactly: typed markers, levels from indents, leaving a list, removing and restarting a
// list, manual lists, label sizes, and the list that new list paragraphs continue.
#include "editing/lists/ListCommands.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/Par.h"
#include "editing/EditState.h"
#include "editing/EditTestSupport.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vel {
namespace {

// Runs list commands on small documents whose lists and indents are written straight into the
// paragraph formats, so the command under test is the edit being examined. NewList gives each
// level known indents, and the expected values in the tests are worked out from them.
// CheckUndoRedo leaves the command applied, so the checks after it read the changed document and a
// further Undo takes the command back.
class ListCommandsTest : public test::EditTest {
protected:
    TAutoList& NewList(bool bullets, bool multilevel = false)
    {
        TAutoList* list = doc->AddList(NewAutoList());
        // Kind 0 uses the separate levels; kind 1 is a single-level list.
        list->ListKind = multilevel ? 0 : 1;
        for (int level = 0; level < kListLevelCount; ++level) {
            TListLevel& own = list->Levels[size_t(level)];
            own.NumberFormat = bullets ? nfBullet : nfDecimal;
            own.NumberText = bullets ? u"\u2022" : test::ListTemplate(u"%0.");
            own.ParFormat.Set(ppFirstIndent, -360);
            // The text indent grows with the level: 720 at level 0, 1080 at level 1, 1440 at level
            // 2. The first line hangs 360 to the left of it.
            own.ParFormat.Set(ppLeftIndent, 720 + 360 * level);
        }
        return *list;
    }
    void Select(int32_t first, int32_t last)
    {
        // The last unit of a paragraph is its end mark, so the range stops just in front of the
        // last paragraph's mark.
        doc->Selection->SetRange(first, 0, last, doc->ParAt(last)->CharCount - 1);
        doc->Caret = { last, 0, 0, 0 };
    }
    void SetIndents(int32_t par, int32_t first, int32_t left)
    {
        doc->ParAt(par)->Format.Set(ppFirstIndent, first);
        doc->ParAt(par)->Format.Set(ppLeftIndent, left);
    }
    void Attach(int32_t par, const TAutoList& list, int32_t level = 0)
    {
        // Only the format is written: no command runs, and the label is not filled until the lists
        // are renumbered.
        doc->ParAt(par)->Format.SetList(list.Handle());
        doc->ParAt(par)->Format.Set(ppListLevel, level);
    }
    // The paragraph's text with special characters as "<n>".
    std::string Text(int32_t par)
    {
        const TPar& p = *doc->ParAt(par);
        std::u16string text;
        TParText units(p);
        for (int32_t k = 0; k < p.CharCount; ++k) {
            const char16_t c = units[size_t(k)];
            // A tab appears as "<9>" and the paragraph end as "<2>", which is why the expected
            // texts end in "<2>".
            text += c < 32 ? u"<" + Utf8ToUtf16(std::to_string(int(c))) + u">" : std::u16string(1, c);
        }
        return Utf16ToUtf8(text);
    }
};

// Text is in the markup that BuildMarked reads; After is what Text() returns, end mark included.
struct TMarkerCase {
    const char16_t* Text;
    const char* After;
};

class TypedMarkerTest : public ListCommandsTest, public ::testing::WithParamInterface<TMarkerCase> { };

// The list applied is a bullet list in every case, so a typed number is removed even though the
// new list shows no numbers.
TEST_P(TypedMarkerTest, ApplyingAListRemovesOnlyTypedMarkers)
{
    test::BuildMarked(*doc, GetParam().Text);
    TAutoList& list = NewList(true);
    Select(0, 0);
    CheckUndoRedo([&] { ExecuteCommand<dcApplyList>(*doc, { .List = &list }); });
    EXPECT_EQ(Text(0), GetParam().After);
    EXPECT_EQ(doc->ParAt(0)->Format.List(), list.Handle());
}

// A marker goes when it opens the paragraph and a space or tab follows it. "*Star" has no space
// after the star, "1999" has no punctuation that makes it a label, and "1." in the last case is
// not at the start, so these three stay whole.
INSTANTIATE_TEST_SUITE_P(Markers, TypedMarkerTest,
    ::testing::Values(TMarkerCase { u"1.{tab}Apples", "Apples<2>" },
        TMarkerCase { u"(iv) Pears", "Pears<2>" }, TMarkerCase { u"b) Plums", "Plums<2>" },
        TMarkerCase { u"* Bullet", "Bullet<2>" }, TMarkerCase { u"\u2013 Dash", "Dash<2>" },
        TMarkerCase { u"*Star", "*Star<2>" }, TMarkerCase { u"1999 was a year", "1999 was a year<2>" },
        TMarkerCase { u"Words 1. later", "Words 1. later<2>" }));

// The distinct left indents 0, 720 and 1440 become levels 0, 1 and 2, and each paragraph then
// takes the indent of its level: level 1 ends at 720 + 360 = 1080, not at the 720 it had.
TEST_F(ListCommandsTest, MultilevelListTakesLevelsFromIndentsUnlessThereAreNine)
{
    test::BuildMarked(*doc, u"zero\none\ntwo\nzero again");
    for (const auto& [par, left] : { std::pair { 0, 0 }, { 1, 720 }, { 2, 1440 }, { 3, 0 } })
        SetIndents(par, 0, left);
    TAutoList& list = NewList(false, true);
    Select(0, 3);
    CheckUndoRedo([&] { ExecuteCommand<dcApplyList>(*doc, { .List = &list }); });
    const int32_t expected[] = { 0, 1, 2, 0 };
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(doc->ParAt(p)->Format.Get(ppListLevel), expected[p]) << p;
        EXPECT_EQ(doc->ParAt(p)->Format.Get(ppLeftIndent), 720 + 360 * expected[p]) << p;
    }

    // Nine different indents, 0 to 2880 in steps of 360: no levels are derived from them and every
    // paragraph stays at level 0.
    test::BuildMarked(*doc, u"a\nb\nc\nd\ne\nf\ng\nh\ni");
    for (int32_t p = 0; p < 9; ++p)
        SetIndents(p, 0, 360 * p);
    Select(0, 8);
    ExecuteCommand<dcApplyList>(*doc, { .List = &list });
    for (int32_t p = 0; p < 9; ++p)
        EXPECT_EQ(doc->ParAt(p)->Format.Get(ppListLevel), 0) << p;
}

TEST_F(ListCommandsTest, LeavingAListTakesTheIndentsOfAPlainParagraphNearby)
{
    test::BuildMarked(*doc, u"plain\none\ntwo\nthree");
    TAutoList& list = NewList(false);
    // Paragraph 0 is the only one outside the list. Its unusual indents, 200 and 400, show where
    // the values of the freed paragraph came from, since the list's own are -360 and 720.
    SetIndents(0, 200, 400);
    for (int32_t p = 1; p <= 3; ++p) {
        Attach(p, list);
        SetIndents(p, -360, 720);
    }
    Select(2, 2);
    CheckUndoRedo([&] { ExecuteCommand<dcRemoveListFormatting>(*doc); });
    EXPECT_EQ(doc->ParAt(2)->Format.List(), kNilHandle);
    EXPECT_EQ(doc->ParAt(2)->Format.Get(ppFirstIndent), 200);
    EXPECT_EQ(doc->ParAt(2)->Format.Get(ppLeftIndent), 400);
    EXPECT_EQ(doc->ParAt(1)->Format.List(), list.Handle());
    EXPECT_EQ(doc->ParAt(3)->Format.List(), list.Handle());
}

TEST_F(ListCommandsTest, ConvertingToAManualListTypesTheLabelsAndKeepsTheIndents)
{
    test::BuildMarked(*doc, u"one\ntwo\nafter");
    TAutoList& list = NewList(false);
    for (int32_t p = 0; p <= 1; ++p) {
        Attach(p, list);
        SetIndents(p, -360, 720);
    }
    // The command types the labels as text, so they are filled first; RenumberListsIfStale works
    // only from this flag.
    doc->SetFlag(TModeFlag::ListsStale, true);
    doc->RenumberListsIfStale();
    doc->Caret = { 1, 2, 0, 0 };
    CheckUndoRedo([&] { ExecuteCommand<dcConvertToManualList>(*doc, { .List = &list }); });
    // The label and its tab are now ordinary units of the paragraph, while the hanging indent
    // stays, so the text keeps its look without a list.
    EXPECT_EQ(Text(0), "1.<9>one<2>");
    EXPECT_EQ(Text(1), "2.<9>two<2>");
    EXPECT_EQ(doc->ParAt(1)->Format.List(), kNilHandle);
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppFirstIndent), -360);
}

TEST_F(ListCommandsTest, RemovingAListDetachesItsParagraphsAndItsStyle)
{
    test::BuildMarked(*doc, u"one\ntwo");
    TAutoList& list = NewList(true);
    Attach(0, list);
    Attach(1, list);
    // The list object is still read through the same reference after its removal, and Undo
    // attaches both paragraphs to it again.
    ExecuteCommand<dcRemoveList>(*doc, { .List = &list });
    EXPECT_TRUE(ListParagraphs(*doc, list, lsAll).empty());
    EXPECT_FALSE(IsListUsedByStyle(*doc, list));
    Undo(*doc);
    EXPECT_EQ(ListParagraphs(*doc, list, lsAll).size(), 2u);
}

TEST_F(ListCommandsTest, RestartingAListGivesTheSelectionACopyThatLooksTheSame)
{
    test::BuildMarked(*doc, u"one\ntwo\nthree");
    TAutoList& list = NewList(false);
    for (int32_t p = 0; p < 3; ++p) {
        Attach(p, list);
        SetIndents(p, -360, 720);
        // The spacing is not part of the list's levels. It must survive the move to the copy.
        doc->ParAt(p)->Format.Set(ppSpaceAfter, 120);
    }
    Select(2, 2);
    ExecuteCommand<dcRestartList>(*doc, { .List = &list });
    const TAutoList* copy = ListOfHandle(doc->ParAt(2)->Format.List());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &list);
    // The copy is a separate list with the same definition; only the selected paragraph moves to
    // it, and paragraph 1 stays with the original.
    EXPECT_TRUE(copy->Equals(list));
    EXPECT_EQ(doc->ParAt(1)->Format.List(), list.Handle());
    EXPECT_EQ(doc->ParAt(2)->Format.Get(ppSpaceAfter), 120);
    EXPECT_EQ(doc->ParAt(2)->Format.Get(ppLeftIndent), 720);
}

TEST_F(ListCommandsTest, LabelSizesStepByFifteenPercentAtLeastFourWithinLimits)
{
    // The step is 15 percent but at least 4, and the result is held between 8 and 144. From 20 the
    // 15 percent is only 3, so 24; from 100 it is 15, so 115 or 85; 140 + 21 is cut to 144; 10 - 4
    // is raised to 8.
    for (const auto& [size, increase, expected] : { std::tuple { 20, true, 24 }, { 140, true, 144 },
             { 144, true, 144 }, { 100, true, 115 }, { 100, false, 85 }, { 10, false, 8 }, { 8, false, 8 } })
        EXPECT_EQ(SteppedLabelSize(size, increase), expected) << size;

    test::BuildMarked(*doc, u"one");
    TAutoList& list = NewList(true);
    Attach(0, list);
    list.Levels[0].CharFormat[csSize] = 20;
    doc->Caret = { 0, 0, 0, 0 };
    ExecuteCommand<dcChangeListLabelSize>(*doc, { .Larger = true });
    EXPECT_EQ(list.Levels[0].CharFormat[csSize], 24);
    Undo(*doc);
    EXPECT_EQ(list.Levels[0].CharFormat[csSize], 20);
    // At the upper limit a larger size changes nothing and the call returns false, while a smaller
    // one is still possible.
    list.Levels[0].CharFormat[csSize] = 144;
    EXPECT_FALSE(ChangeListLabelSize(*doc, true, false));
    EXPECT_TRUE(ChangeListLabelSize(*doc, false, false));
}

TEST_F(ListCommandsTest, ANewDefinitionMovesTheParagraphsWhoseLevelIndentsChanged)
{
    test::BuildMarked(*doc, u"one\ntwo");
    TAutoList& list = NewList(false);
    for (int32_t p = 0; p <= 1; ++p) {
        Attach(p, list);
        SetIndents(p, -360, 720);
    }
    const std::unique_ptr<TAutoList> definition = CloneAutoList(list);
    // Only level 0's left indent differs from the list, so paragraphs at that level move from 720
    // to 1440. The definition is a clone, and the list keeps its old value until the command runs.
    definition->Levels[0].ParFormat.Set(ppLeftIndent, 1440);
    CheckUndoRedo(
        [&] { ExecuteCommand<dcFormatAutoList>(*doc, { .List = &list, .Definition = definition.get() }); });
    EXPECT_EQ(list.Levels[0].ParFormat.Get(ppLeftIndent), 1440);
    EXPECT_EQ(doc->ParAt(0)->Format.Get(ppLeftIndent), 1440);
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 1440);
    Undo(*doc);
    EXPECT_EQ(list.Levels[0].ParFormat.Get(ppLeftIndent), 720);
}

TEST_F(ListCommandsTest, PendingBulletsJoinAnywhereNumbersOnlyNextToTheirList)
{
    test::BuildMarked(*doc, u"b1\nb2\nplain\nplain\nplain\nnew\nplain");
    TAutoList& old = NewList(true);
    Attach(0, old);
    Attach(1, old);
    TAutoList& pasted = NewList(true);
    Attach(5, pasted);
    // Three plain paragraphs separate the pasted bullet from the old list. It joins that list all
    // the same, and the pending entry is used up.
    AddPendingList(*doc, &pasted);
    ContinuePendingLists(*doc);
    EXPECT_EQ(doc->ParAt(5)->Format.List(), old.Handle());
    EXPECT_TRUE(EditState(*doc).PendingLists.empty());

    test::BuildMarked(*doc, u"n1\nn2\nplain\nplain\nplain\nfar\nnear");
    TAutoList& numbers = NewList(false);
    TAutoList& farList = NewList(false);
    Attach(0, numbers);
    Attach(1, numbers);
    Attach(5, farList);
    TCompoundFragment far;
    // The fragment covers paragraph 5, three plain paragraphs below the numbered list, which is
    // too far for numbers to continue.
    far.SetRange(5, 0, 5, 3);
    EXPECT_EQ(FindListToContinue(*doc, farList, &far), nullptr);
    TCompoundFragment near;
    // Paragraph 2 directly follows the list's last item, so the same search now finds the list.
    near.SetRange(2, 0, 2, 5);
    EXPECT_EQ(FindListToContinue(*doc, farList, &near), &numbers);
}

} // namespace
} // namespace vel
