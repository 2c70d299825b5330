// The update-fields and field-properties commands on a document built in code: a changed field type
// takes its keyword as instruction and shows its new result, a result that changes length replaces
// the text between the codes and one of equal length is written in place (both undo exactly), an
// update that changes nothing records nothing, and the size of the document's file is counted in
// kilobytes.
#include "editing/EditTestSupport.h"

#include "editing/content/TextPrimitives.h"
#include "editing/executor/CommandTable.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/properties/PropertySteps.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

class FieldUpdateTest : public test::EditTest {
protected:
    // The text between the field's codes.
    std::string Result(const TField& field)
    {
        const TPar& par = *doc->ParAt(field.Range.Start.Par);
        std::u16string text;
        for (int32_t i = field.Range.Start.Offset; i < field.Range.End.Offset; ++i)
            text += par.GetChar(i);
        return Utf16ToUtf8(text);
    }
    void ChangeField(TField* field, uint8_t type, const std::u16string& text)
    {
        const std::vector<TField*> fields { field };
        const std::vector<std::u16string> texts { text };
        ExecuteCommand<dcChangeFieldProps>(*doc, { .Fields = &fields, .Type = type, .Texts = &texts });
    }
};

TEST_F(FieldUpdateTest, ChangedTypeTakesItsKeywordAndShowsItsResult)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    doc->Properties.Title = u"Quarterly report";
    ChangeField(rich.PageField, ftTitle, u"");
    EXPECT_EQ(rich.PageField->Text, u"TITLE");
    EXPECT_EQ(Result(*rich.PageField), "Quarterly report");
    ChangeField(rich.PageField, ftPage, u"");
    EXPECT_EQ(rich.PageField->Text, u"PAGE");
    EXPECT_EQ(Result(*rich.PageField), "1");
    ChangeField(rich.PageField, ftPage, u"\\* ROMAN");
    EXPECT_EQ(rich.PageField->Text, u"PAGE \\* ROMAN");
    EXPECT_EQ(Result(*rich.PageField), "I");
    Undo(*doc);
    EXPECT_EQ(Result(*rich.PageField), "1");
    Undo(*doc);
    EXPECT_EQ(Result(*rich.PageField), "Quarterly report");
}

TEST_F(FieldUpdateTest, ReplacedAndInPlaceResultsUndoExactly)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    doc->Properties.Title = u"Quarterly report";
    CheckUndoRedo([&] { ChangeField(rich.PageField, ftTitle, u""); });
    CheckUndoRedo([&] { ChangeField(rich.PageField, ftPage, u"\\* roman"); });
    EXPECT_EQ(Result(*rich.PageField), "i");
}

TEST_F(FieldUpdateTest, UpdateThatChangesNothingRecordsNothing)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    const int32_t before = UndoHistoryCount(*doc);
    TTextRange range = rich.PageField->Range;
    TFieldTypeSet types = UpdatableFieldTypes();
    ExecuteCommand<dcUpdateFields>(*doc, { .Range = &range, .Types = &types });
    EXPECT_EQ(UndoHistoryCount(*doc), before);
    EXPECT_EQ(Result(*rich.PageField), "1");
    // A style reference without a paragraph of its style says so, untouched by the case switch.
    rich.PageField->FieldType = ftStyleRef;
    rich.PageField->Text = u"STYLEREF Heading \\* Upper";
    ExecuteCommand<dcUpdateFields>(*doc, { .Range = &range, .Types = &types });
    EXPECT_EQ(Result(*rich.PageField), "No paragraph with style \"Heading\" could be found!");
}

// Restoring a header field's stored result (undo of a header edit) rewrites the text between the
// codes and leaves the field in place around the new text.
TEST_F(FieldUpdateTest, UnrecordedResultReplacementKeepsTheFieldCodes)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    const int32_t marks = int32_t(doc->Marks.size());
    const int32_t before = UndoHistoryCount(*doc);
    for (const char16_t* text : { u"12", u"", u"345" }) {
        ReplaceFieldResultUnrecorded(*doc, rich.PageField->Handle(), text);
        ASSERT_EQ(int32_t(doc->Marks.size()), marks);
        ASSERT_EQ(MarkOfHandle(rich.PageField->Handle()), rich.PageField);
        EXPECT_EQ(Result(*rich.PageField), Utf16ToUtf8(text));
    }
    EXPECT_NE(test::DumpDoc(*doc).find("page "), std::string::npos);
    EXPECT_EQ(UndoHistoryCount(*doc), before);
}

TEST_F(FieldUpdateTest, FileSizeInKilobytesAndMissingReferences)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    const auto file = temp / "sized.bin";
    std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
    doc->FileName = file;
    TField& field = *rich.PageField;
    field.FieldType = ftFileSize;
    field.Text = u"FILESIZE \\k";
    EXPECT_EQ(EvaluateFieldResult(*doc, field), u"4");
    field.Text = u"FILESIZE";
    EXPECT_EQ(EvaluateFieldResult(*doc, field), u"5000");
    field.FieldType = ftPageRef;
    field.Text = u"PAGEREF nowhere";
    EXPECT_EQ(EvaluateFieldResult(*doc, field), u"?");
    field.FieldType = ftNoteRef;
    field.Text = u"NOTEREF nowhere";
    EXPECT_EQ(EvaluateFieldResult(*doc, field), u"Note reference not found!");
}

TEST_F(FieldUpdateTest, SectionBreakOfTheSameKindRecordsNothing)
{
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    int32_t par = -1;
    for (int32_t i = 0; i < doc->ParCount() && par < 0; ++i)
        if (doc->ParAt(i)->GetSectionBreak() == rich.First->Handle())
            par = i;
    ASSERT_GE(par, 0);
    const uint8_t kind = rich.First->SectionFormat.BreakKind;
    const int32_t before = UndoHistoryCount(*doc);
    ExecuteCommand<dcChangeSectionBreak>(*doc, { .Par = par, .Kind = kind });
    EXPECT_EQ(UndoHistoryCount(*doc), before);
    const uint8_t other = kind == 0 ? 2 : 0;
    CheckUndoRedo([&] { ExecuteCommand<dcChangeSectionBreak>(*doc, { .Par = par, .Kind = other }); });
    EXPECT_EQ(rich.First->SectionFormat.BreakKind, other);
}

// Merging with the later section as target keeps the earlier section's page setup, and the other way
// round the later one's; the text before the removed break keeps its paragraph.
class MergeSectionsTest : public FieldUpdateTest, public ::testing::WithParamInterface<bool> { };

TEST_P(MergeSectionsTest, MergedSectionKeepsThePageSetupOfTheSource)
{
    const bool keepEarlier = GetParam();
    test::TRichDoc rich = test::BuildRichDocument(*doc);
    rich.First->PageSetup.PageWidth = 12240;
    rich.Second->PageSetup.PageWidth = 15840;
    const int32_t pars = doc->ParCount();
    TSection* target = keepEarlier ? rich.Second : rich.First;
    TSection* source = keepEarlier ? rich.First : rich.Second;
    CheckUndoRedo([&] { ExecuteCommand<dcMergeSections>(*doc, { .Target = target, .Source = source }); });
    ASSERT_EQ(doc->Sections.size(), 1u);
    EXPECT_EQ(doc->Sections.front()->PageSetup.PageWidth, keepEarlier ? 12240 : 15840);
    EXPECT_EQ(doc->ParCount(), pars);
    Undo(*doc);
    EXPECT_EQ(doc->Sections.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothWays, MergeSectionsTest, ::testing::Bool());

} // namespace
} // namespace vel
