// The rules of deleting around tables and links, and of the marks a user puts over text by hand
// (index entries, locked ranges), on documents built in code; every edit goes through the executor
// and is checked to undo and redo exactly.
#include "editing/EditTestSupport.h"

#include "document/doc/ModeFlags.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/typing/TypingCommands.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

class MarkRulesTest : public test::EditTest {
protected:
    std::string ParText(int32_t par)
    {
        const TPar* p = doc->ParAt(par);
        return Utf16ToUtf8(GetRangeTextInPar(*doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
    }
    void Delete(TTextPos start, TTextPos end)
    {
        ExecuteCommand<dcDeleteText>(*doc, { .Start = &start, .End = &end });
    }
    int CountMarks(uint8_t kind, uint8_t code = kAnyFieldCode)
    {
        int count = 0;
        for (TField* mark : MarkList(*doc))
            count += mark->Kind == kind && (code == kAnyFieldCode || mark->FieldType == code);
        return count;
    }
};

// "art" is marked where it stands as a word, not inside "party"; marking again adds nothing.
TEST_F(MarkRulesTest, IndexEntriesMarkWholeWordsOnce)
{
    test::BuildMarked(*doc, u"an art class and art[|]\nparty time\n");
    const std::vector<std::u16string> texts { u"art" }, instructions { u"art" };
    CheckUndoRedo([&] {
        ExecuteCommand<dcMarkAllIndexEntries>(*doc, { .Texts = &texts, .Instructions = &instructions });
    });
    ASSERT_EQ(CountMarks(mkField, ftIndexEntry), 1);
    EXPECT_TRUE(PositionsEqual(MarkList(*doc)[0]->Range.Start, TTextPos { 0, 3, 0, 0 }));
    ExecuteCommand<dcMarkAllIndexEntries>(*doc, { .Texts = &texts, .Instructions = &instructions });
    EXPECT_EQ(CountMarks(mkField, ftIndexEntry), 1);
}

// Locking a range that is exactly a locked range adds none; a range that only overlaps one is locked
// as a range of its own.
TEST_F(MarkRulesTest, LockedRangesAreNotDoubled)
{
    test::BuildMarked(*doc, u"one two three[|]\n");
    doc->Selection->SetRange(TTextRange { { 0, 0, 0, 0 }, { 0, 7, 0, 0 } });
    CheckUndoRedo([&] { ExecuteCommand<dcLockSelection>(*doc, {}); });
    doc->Selection->SetRange(TTextRange { { 0, 0, 0, 0 }, { 0, 7, 0, 0 } });
    ExecuteCommand<dcLockSelection>(*doc, {});
    EXPECT_EQ(CountMarks(mkLocked), 1);
    doc->Selection->SetRange(TTextRange { { 0, 4, 0, 0 }, { 0, 13, 0, 0 } });
    ExecuteCommand<dcLockSelection>(*doc, {});
    EXPECT_EQ(CountMarks(mkLocked), 2);
}

// Deleting exactly a link's text deletes the link; deleting a part of it (at its start or in its
// middle) keeps the link over the text that is left.
TEST_F(MarkRulesTest, LinksGoWithTheirText)
{
    struct TCase {
        int32_t from, to;
        int links;
    };
    for (const TCase c : { TCase { 4, 11, 0 }, TCase { 4, 6, 1 }, TCase { 6, 8, 1 } }) {
        test::BuildMarked(*doc, u"see example[|] now\n");
        doc->Selection->SetRange(TTextRange { { 0, 4, 0, 0 }, { 0, 11, 0, 0 } });
        const std::u16string instruction = u"HYPERLINK \"http://example.org\"";
        ExecuteCommand<dcInsertHyperlink>(*doc, { .Instruction = &instruction });
        ASSERT_EQ(CountMarks(mkField, ftHyperlink), 1);
        ResetFragment(*doc->Selection);
        CheckUndoRedo([&] { Delete({ 0, c.from, 0, 0 }, { 0, c.to, 0, 0 }); });
        EXPECT_EQ(CountMarks(mkField, ftHyperlink), c.links) << c.from << "-" << c.to;
    }
}

// In a table: a range of whole cells, with the flag that asks for it, empties the cells and keeps
// them; a range that would take only a cell's end mark deletes nothing.
TEST_F(MarkRulesTest, CellsAreEmptiedNotRemoved)
{
    test::TDocBuilder build(*doc);
    build.Par(u"before");
    build.Cell(u"one");
    build.Cell(u"two");
    build.RowEnd(2);
    build.Par(u"after");
    const int32_t pars = doc->ParCount();
    const std::string before = test::DumpDoc(*doc);
    Delete({ 1, 3, 0, 0 }, { 2, 0, 0, 0 });
    EXPECT_EQ(test::DumpDoc(*doc), before);

    TTextRange cells { { 1, 0, 0, 0 }, { 2, 4, 0, 0 } };
    doc->PushFlagSet(TModeFlag::DeletingShapes);
    CheckUndoRedo([&] { Delete(cells.Start, cells.End); });
    doc->PopFlag();
    EXPECT_EQ(doc->ParCount(), pars);
    EXPECT_EQ(ParText(1), "");
    EXPECT_EQ(ParText(2), "");
    EXPECT_TRUE(doc->IsParInTable(1));
    EXPECT_TRUE(doc->IsParInTable(2));
}

} // namespace
} // namespace vel
