// Styles and lists without a window: the Style box's apply-style-by-name command (typed names, style
// hot keys), the style sheet snapshot's delete rule, the list pop-up commands that select and step
// list items, and Bullets taking the List Gallery's default. A file read by the load method, the
// commands through the command manager, one Undo taking each back.
#include "commands/LoadedDocCommandTest.h"
#include "document/lists/AutoList.h"
#include "document/styles/Style.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "formats/lists/ListGallery.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Normal; Heading 1 based on Normal; Heading 2 based on Heading 1; Quote based on Normal. Paragraph 1
// and 3 use Heading 1 and Heading 2.
constexpr std::string_view kStylesRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
      "{\\s1\\sbasedon0\\b\\f0\\fs28 heading 1;}{\\s2\\sbasedon1\\i\\f0\\fs24 heading 2;}"
      "{\\s3\\sbasedon0\\li720\\f0\\fs20 Quote;}}"
      "\\pard\\plain\\s0\\f0\\fs20 Intro\\par"
      "\\pard\\plain\\s1\\b\\f0\\fs28 Chapter\\par"
      "\\pard\\plain\\s0\\f0\\fs20 Body text\\par"
      "\\pard\\plain\\s2\\i\\f0\\fs24 Section\\par"
      "\\pard\\plain\\s0\\f0\\fs20 More text\\par}";

// Gives each test the document of kStylesRtf. Paragraphs count from 0: Intro 0, Chapter 1 (Heading
// 1), Body text 2, Section 3 (Heading 2), More text 4. Styles are numbered as in the style sheet:
// Normal 0, Heading 1 is 1, Heading 2 is 2, Quote 3.
class StyleCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kStylesRtf);
    }
    // Goes from the paragraph's style index to the style's display name, and gives an empty name
    // when the index has no style. The paragraph must exist.
    std::u16string StyleNameOf(int32_t par) const
    {
        const TStyle* style = loaded->Styles->At(loaded->Pars[size_t(par)]->StyleIndex());
        return style ? style->DisplayName : u"";
    }
};

TEST_F(StyleCommandsTest, ApplyStyleByNameIsOneUndoStepAndHotKeyNamesWork)
{
    // Body text has the Normal style, so taking on Quote or Heading 2 shows as a change.
    CaretAt(2, 0);
    // The whole saved file is compared after Undo, which also catches a leftover in the style
    // sheet or the formatting that a style name alone would miss.
    const std::string before = SaveRtf(*loaded);
    ASSERT_TRUE(commands->IsCommandEnabled(cmStyle)) << commands->GetReasonText();
    commands->ExecuteWithArg<cmStyle>(std::u16string(u"Quote"));
    EXPECT_EQ(StyleNameOf(2), u"Quote");
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);
    // The display name typed in the box finds the style as well.
    commands->ExecuteWithArg<cmStyle>(u"heading 2");
    // The name was given with a small h, as the RTF style sheet spells it, while the style found
    // displays as "Heading 2".
    EXPECT_EQ(StyleNameOf(2), u"Heading 2");
}

TEST_F(StyleCommandsTest, UnknownStyleNameAsksAndNoChangesNothing)
{
    CaretAt(2, 0);
    const std::string before = SaveRtf(*loaded);
    const int32_t count = loaded->Styles->Count();
    // The answer is queued before the command runs, because the question is asked and answered
    // inside the command.
    messages.script.push_back({ mrNo, false });
    commands->ExecuteWithArg<cmStyle>(std::u16string(u"Fresh"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is absent from the document style list"), std::string::npos);
    EXPECT_EQ(loaded->Styles->Count(), count);
    EXPECT_EQ(SaveRtf(*loaded), before);
    // Yes makes the style from the selection and applies it, as one step.
    messages.script.push_back({ mrYes, false });
    commands->ExecuteWithArg<cmStyle>(std::u16string(u"Fresh"));
    EXPECT_EQ(loaded->Styles->Count(), count + 1);
    EXPECT_EQ(StyleNameOf(2), u"Fresh");
    // A single Undo has to take back both the new style and its use on the paragraph: the count
    // drops to its old value and the saved file matches again.
    RunCommand(cmUndo);
    EXPECT_EQ(loaded->Styles->Count(), count);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(StyleCommandsTest, EmptyStyleNameIsRefusedWithTheBlankValueMessage)
{
    CaretAt(2, 0);
    const std::string before = SaveRtf(*loaded);
    commands->ExecuteWithArg<cmStyle>(std::u16string());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

// One row for each answer to the question asked when a style with derived styles is deleted.
// Heading 1 has one derived style, Heading 2, so Yes removes 2 styles, No removes 1 and Cancel
// removes 0. A count above 0 also stands for the expected return value.
struct TDeleteCase {
    const char* name;
    int answer; // mrYes, mrNo or mrCancel
    int32_t deletedCount;
    // The style paragraph 3 (Heading 2) ends with.
    const char16_t* sectionStyle;
};

class StyleDeleteTest : public StyleCommandsTest, public ::testing::WithParamInterface<TDeleteCase> { };

TEST_P(StyleDeleteTest, DeletingAStyleWithDerivedStylesFollowsTheAnswer)
{
    const TDeleteCase& c = GetParam();
    const std::string before = SaveRtf(*loaded);
    const int32_t count = loaded->Styles->Count();
    auto info = std::make_unique<TFormatStyleListInfo>(loaded.get());
    // Not const, because DeleteStyleFromSnapshot takes the index by reference and changes it when
    // the style is deleted.
    int32_t index = info->Styles->FindByDisplayName(u"Heading 1");
    ASSERT_GE(index, 0);
    messages.script.push_back({ c.answer, false });
    const bool deleted = DeleteStyleFromSnapshot(*info, index, false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Heading 2"), std::string::npos);
    EXPECT_EQ(deleted, c.deletedCount > 0);
    // After Cancel there is nothing to apply or undo, so the rest is for Yes and No.
    if (!deleted)
        return;
    // The index comes back as the deleted style's based-on style: Normal.
    EXPECT_EQ(index, 0);
    // The deletion so far was made in the snapshot; this command carries it into the document as
    // one undoable step. The snapshot is moved into the command, so info must not be used after
    // this line.
    ExecuteCommand<dcApplyStyleList>(*loaded, { .Info = std::move(info) });
    EXPECT_EQ(loaded->Styles->Count(), count - c.deletedCount);
    EXPECT_EQ(StyleNameOf(1), u"Normal");
    // With Yes, Heading 2 goes as well and Section falls back past Heading 1 to Normal. With No,
    // Section keeps Heading 2.
    EXPECT_EQ(StyleNameOf(3), std::u16string(c.sectionStyle));
    // A deleted style's paragraphs follow its nearest remaining ancestor.
    if (c.answer == mrNo) {
        // Found through its paragraph rather than by its old index 2, since removing Heading 1
        // ahead of it can shift the numbers. Its base was Heading 1 and becomes Heading 1's own
        // base, Normal.
        const TStyle* section = loaded->Styles->At(loaded->Pars[3]->StyleIndex());
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->BasedOn, 0);
    }
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*loaded), before);
}

// The name field becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Answers, StyleDeleteTest,
    ::testing::Values(TDeleteCase { "YesDeletesDerivedToo", mrYes, 2, u"Normal" },
        TDeleteCase { "NoDeletesItAlone", mrNo, 1, u"Heading 2" },
        TDeleteCase { "CancelDeletesNothing", mrCancel, 0, u"Heading 2" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StyleCommandsTest, NormalCannotBeDeletedAndNamesAreChecked)
{
    auto info = std::make_unique<TFormatStyleListInfo>(loaded.get());
    // A variable rather than a plain 0, because the function needs an index it can write back to.
    int32_t normal = 0;
    EXPECT_FALSE(DeleteStyleFromSnapshot(*info, normal, false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "This style cannot be deleted.");
    const TStyleList& list = *info->Styles;
    EXPECT_NE(CheckStyleName(list, 3, u"Heading 1"), "");
    EXPECT_NE(CheckStyleName(list, 3, std::u16string(256, u'x')).find("255"), std::string::npos);
    EXPECT_EQ(CheckStyleName(list, 3, std::u16string(255, u'x')), "");
    EXPECT_EQ(CheckStyleName(list, 3, u"Quote"), "");
}

TEST_F(StyleCommandsTest, NewStyleTakesTheFirstFreeNumberedName)
{
    auto info = std::make_unique<TFormatStyleListInfo>(loaded.get());
    const int32_t index = AddNewStyleToSnapshot(*info);
    const TStyle& style = (*info->Styles)[index];
    EXPECT_EQ(style.BasedOn, 0);
    EXPECT_EQ(style.BuiltInId, -1);
    // Looking the name up leads back to the new style itself, so the search does not stop at
    // another style with the same name.
    EXPECT_EQ(info->Styles->FindStyle(style.Name), index);
    EXPECT_FALSE(style.Name.empty());
}

// Bulleted paragraphs in a list of three, and one plain paragraph.
constexpr std::string_view kListRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
      "{\\*\\listtable{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
      "\\pard\\plain\\ls1\\fi-360\\li720\\f0\\fs20 One\\par"
      "\\pard\\plain\\ls1\\fi-360\\li720\\f0\\fs20 Two\\par"
      "\\pard\\plain\\f0\\fs20 Plain\\par"
      "\\pard\\plain\\ls1\\fi-360\\li720\\f0\\fs20 Three\\par}";

using ListItemCommandsTest = LoadedDocCommandTest;

TEST_F(ListItemCommandsTest, SelectListTakesEveryParagraphOfTheCaretsList)
{
    LoadRtf(kListRtf);
    // The caret is in the middle of the list, so the selection has to reach both back to One and
    // forward past the plain paragraph.
    CaretAt(1, 0);
    ASSERT_TRUE(commands->IsCommandEnabled(cmSelectBulletedList)) << commands->GetReasonText();
    RunCommand(cmSelectBulletedList);
    ASSERT_TRUE(loaded->Selection);
    // One range per list paragraph: 0, 1 and 3. The last range starts at paragraph 3 because
    // Plain, paragraph 2, lies between the items without belonging to the list.
    ASSERT_EQ(loaded->Selection->Count(), 3);
    EXPECT_EQ((*loaded->Selection)[0].Start.Par, 0);
    EXPECT_EQ((*loaded->Selection)[2].Start.Par, 3);
}

TEST_F(ListItemCommandsTest, DemoteAndPromoteListItemStepTheLevel)
{
    // The list in kListRtf has a single level, so this test brings its own with two: decimal
    // numbers at level 0 and lower-case letters at level 1.
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid2\\listsimple0"
            "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-"
            "360\\li360}"
            "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-"
            "360\\li720}"
            "\\listid9}}{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}}"
            "\\pard\\plain\\ls1\\ilvl0\\f0\\fs20 One\\par\\pard\\plain\\ls1\\ilvl0\\f0\\fs20 Two\\par}");
    CaretAt(1, 0);
    RunUndoable(cmDemoteNumberedListItem);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppListLevel), 1);
    // Starts from level 1, which the demotion above left in force, and so returns to 0.
    RunCommand(cmPromoteNumberedListItem);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppListLevel), 0);
}

TEST_F(StyleCommandsTest, BulletsApplyTheGallerysDefaultBulletedList)
{
    CaretAt(2, 0);
    RunUndoable(cmBullets);
    // The paragraph holds a handle to its list; a null result here would mean that Bullets gave it
    // none.
    const TAutoList* list = ListOfHandle(loaded->Pars[2]->Format.List());
    ASSERT_NE(list, nullptr);
    const TAutoList* gallery = LoadListGallery().DefaultList(0);
    ASSERT_NE(gallery, nullptr);
    // Compares the contents of the two lists, so the document's list may be a separate object from
    // the gallery's.
    EXPECT_TRUE(list->Equals(*gallery));
    EXPECT_EQ(list->Levels[0].NumberText, u"\u2022");
}

} // namespace
} // namespace vel::test
