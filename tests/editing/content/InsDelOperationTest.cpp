// Inserting and deleting text through the executor's text commands: every deletion and insertion is
// undone to exactly the document before (text, codes, paragraph formats and the objects the text
// carries, each back at its place in its list) and redone to exactly the edited one.
#include "editing/EditTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "editing/content/InsDelOperation.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/MarkSteps.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

std::string Text(const TPar& par)
{
    std::u16string out;
    TParText chars(par);
    for (int32_t i = 0; i < par.CharCount; ++i)
        out += chars[size_t(i)] < 32 ? char16_t(u'0' + chars[size_t(i)]) : chars[size_t(i)];
    return Utf16ToUtf8(out);
}

std::string Texts(const TDoc& doc)
{
    std::string out;
    for (const auto& par : doc.Pars)
        out += Text(*par) + "/";
    return out;
}

TMemory Utf16Block(std::u16string_view text)
{
    TMemory block;
    block.Append(text.data(), text.size() * 2);
    return block;
}

class InsDelTest : public test::EditTest {
protected:
    // "Hello world!" with "world" bold and in a bookmark; a second paragraph indented; a third in
    // italics; a fourth.
    void BuildRich()
    {
        TDocBuilder build(*doc);
        TPar* first = &build.Par(u"Hello ");
        first->Content.Clear();
        first->CharCount = 0;
        first->AppendText(u"Hello ");
        bookmark = doc->AddMark(NewBookmark(u"B"));
        first->AppendCode(pcMarkStart, bookmark->Handle());
        first->AppendCode(csBold, 1);
        first->AppendText(u"world");
        first->AppendCode(csBold, 0);
        first->AppendCode(pcMarkEnd, bookmark->Handle());
        first->AppendText(u"!");
        first->AppendCode(pcSpecialChar, scParEnd);
        build.Par(u"Second").Format.Set(ppLeftIndent, 720);
        TPar* third = &build.Par(u"");
        third->Content.Clear();
        third->CharCount = 0;
        third->AppendCode(csItalic, 1);
        third->AppendText(u"Third");
        third->AppendCode(pcSpecialChar, scParEnd);
        build.Par(u"Fourth");
        RefreshAllMarks();
    }
    void RefreshAllMarks() { bookmark->Range = { { 0, 6, 0, 0 }, { 0, 11, 0, 0 } }; }
    void Delete(TTextPos start, TTextPos end, uint32_t flags = 0)
    {
        ExecuteCommand<dcDeleteText>(*doc, { .Start = &start, .End = &end, .Flags = flags });
    }

    TField* bookmark = nullptr;
};

struct TDeletionCase {
    const char* name;
    TTextPos start;
    TTextPos end;
    const char* texts; // the paragraphs after the deletion, special characters as digits
    uint32_t flags = 0;
};

class DeletionTest : public InsDelTest, public ::testing::WithParamInterface<TDeletionCase> { };

TEST_P(DeletionTest, UndoRestoresTextCodesFormatsAndMarks)
{
    BuildRich();
    const TDeletionCase& c = GetParam();
    CheckUndoRedo([&] { Delete(c.start, c.end, c.flags); });
    EXPECT_EQ(Texts(*doc), c.texts);
}

// The paragraph lengths: "Hello world!" 13, "Second" 7, "Third" 6, "Fourth" 7 (each with its mark).
INSTANTIATE_TEST_SUITE_P(Ranges, DeletionTest,
    ::testing::Values(
        TDeletionCase { "WithinOneParagraph", { 0, 2 }, { 0, 8 }, "Herld!2/Second2/Third2/Fourth2/" },
        TDeletionCase { "MiddleToMiddle", { 0, 3 }, { 2, 2 }, "Helird2/Fourth2/" },
        TDeletionCase { "AcrossTheBookmark", { 0, 9 }, { 1, 3 }, "Hello worond2/Third2/Fourth2/" },
        TDeletionCase { "ParagraphMarkJoins", { 0, 12 }, { 1, 0 }, "Hello world!Second2/Third2/Fourth2/" },
        TDeletionCase { "StartWithLeadingCodes", { 2, 0 }, { 2, 3 }, "Hello world!2/Second2/rd2/Fourth2/" },
        // A story's last paragraph mark stays, unless the user deletes whole trailing paragraphs.
        TDeletionCase { "WholeEndOfDocument", { 2, 0 }, { 3, 7 }, "Hello world!2/Second2/2/" },
        TDeletionCase { "WholeEndOfDocumentByUser", { 2, 0 }, { 3, 7 }, "Hello world!2/Second2/", dfByUser },
        TDeletionCase { "EverythingButTheLastMark", { 0, 0 }, { 3, 7 }, "2/" }),
    [](const auto& info) { return std::string(info.param.name); });

// A deletion from the middle of a paragraph into the next joins them, and the joined paragraph keeps
// the first paragraph's format; asked not to harmonise, it has the format of the paragraph the
// deletion ended in. Undo gives both paragraphs their own back (the dump compares the format bytes).
TEST_F(InsDelTest, JoinedParagraphKeepsTheFirstParagraphsFormat)
{
    for (const uint32_t flags : { 0u, uint32_t(dfNoJoinFormats) }) {
        BuildRich();
        const std::string before = test::DumpDoc(*doc);
        Delete({ 0, 3 }, { 1, 2 }, flags);
        EXPECT_EQ(Texts(*doc), "Helcond2/Third2/Fourth2/");
        EXPECT_EQ(doc->ParAt(0)->Format.Get(ppLeftIndent), flags ? 720 : 0);
        Undo(*doc);
        EXPECT_EQ(test::DumpDoc(*doc), before);
        EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 720);
    }
}

// Typing at the very place where a bookmark starts puts the text inside it, and it stays so after
// Undo and Redo.
TEST_F(InsDelTest, BookmarkStartingAtTheInsertionPointStaysBeforeTheText)
{
    BuildRich();
    doc->Caret = { 0, 6, 0, 0 };
    const TMemory text = Utf16Block(u"big ");
    CheckUndoRedo([&] { ExecuteCommand<dcTypeText>(*doc, { .Text = &text }); });
    EXPECT_EQ(bookmark->Range.Start, (TTextPos { 0, 6, 0, 0 }));
    EXPECT_EQ(bookmark->Range.End, (TTextPos { 0, 15, 0, 0 }));
    EXPECT_EQ(Text(*doc->ParAt(0)), "Hello big world!2");
}

TEST_F(InsDelTest, TypedParagraphEndsSplitAndUndoJoins)
{
    BuildRich();
    doc->Caret = { 1, 3, 0, 0 };
    const TMemory text = Utf16Block(u"A\rB\rC");
    CheckUndoRedo([&] { ExecuteCommand<dcTypeText>(*doc, { .Text = &text }); });
    EXPECT_EQ(Texts(*doc), "Hello world!2/SecA2/B2/Cond2/Third2/Fourth2/");
    // Both halves of the split paragraph keep its indent.
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(doc->ParAt(3)->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(doc->Caret, (TTextPos { 3, 1, 0, 0 }));
}

// Sections, table rows, shapes and marks leave their lists with the deleted text and come back to the
// same places.
TEST_F(InsDelTest, ObjectsOfTheTextLeaveAndComeBackToTheirPlaces)
{
    TDocBuilder build(*doc);
    auto second = std::make_unique<TSection>(doc.get());
    second->SetDefaults();
    second->SectionFormat.BreakKind = sbOddPage;
    TSection* first = doc->Sections.front().get();
    doc->Sections.insert(doc->Sections.begin() + 1, std::move(second));
    build.Par(u"before");
    build.Par(u"closing", { .end = TParEnd::SectionBreak, .endValue = first->Handle() });
    build.Cell(u"a");
    build.Cell(u"b");
    TTableRow* row = build.RowEnd(2);
    auto shape = std::make_unique<TShape>(doc.get());
    TShape* picture = doc->AddShape(std::move(shape));
    TPar* withShape = &build.Par(u"x");
    withShape->Content.Clear();
    withShape->CharCount = 0;
    withShape->AppendText(u"x");
    withShape->AppendCode(pcShape, picture->Handle());
    withShape->AppendCode(pcSpecialChar, scParEnd);
    build.Par(u"after");
    doc->SetFlag(TModeFlag::SectionRangesStale, true);
    TField* mark = InsertMark(*doc, NewBookmark(u"M"), { { 2, 0 }, { 2, 1 } });
    ASSERT_NE(mark, nullptr);
    const size_t sections = doc->Sections.size();
    const size_t rows = doc->Rows.size();

    CheckUndoRedo([&] { Delete({ 0, 2 }, { 5, 2 }); });
    EXPECT_EQ(doc->Sections.size(), sections - 1);
    EXPECT_EQ(doc->Rows.size(), rows - 1);
    EXPECT_NE(picture->WorkFlags & 4, 0);
    Undo(*doc);
    EXPECT_EQ(doc->Sections.size(), sections);
    EXPECT_EQ(doc->Sections.front().get(), first);
    EXPECT_EQ(doc->Rows.back().get(), row);
    EXPECT_EQ(picture->WorkFlags & 4, 0);
    EXPECT_EQ(doc->Marks.back().get(), mark);
}

// A deletion that is dropped from the history frees the objects its text owns.
TEST_F(InsDelTest, ForgottenDeletionFreesItsObjects)
{
    BuildRich();
    const THandle handle = bookmark->Handle();
    Delete({ 0, 0 }, { 0, 12 });
    EXPECT_EQ(doc->Marks.size(), 0u);
    ASSERT_NE(MarkOfHandle(handle), nullptr);
    ClearUndoHistory(*doc);
    EXPECT_EQ(MarkOfHandle(handle), nullptr);
}

} // namespace
} // namespace vel
