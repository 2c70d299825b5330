/*
 * Checks the queries that find cells, rows and tables from a paragraph index, and those that
 * interpret a selection in a table. A table has no object of its own here: its extent follows from
 * paragraphs flagged as in a table, from cell ends and from row-end paragraphs that lead to a row.
 * The first fixture builds one regular document that its tests share as a layout, so their numbers
 * are the paragraph indexes of the map above it. The second starts with an empty document for
 * irregular tables, story borders and the caches. A cached answer lasts until the caches are
 * reset.
 */
#include "document/tables/TableQueries.h"
#include "document/doc/Doc.h"

#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

// Ranges compared as (start paragraph, start offset, end paragraph, end offset); layout hints ignored.
using TQuad = std::array<int32_t, 4>;
TQuad Q(const TTextRange& r)
{
    return { r.Start.Par, r.Start.Offset, r.End.Par, r.End.Offset };
}
std::vector<TQuad> Qs(std::initializer_list<TTextRange> ranges)
{
    std::vector<TQuad> out;
    for (const TTextRange& r : ranges)
        out.push_back(Q(r));
    return out;
}

// A document of two sections: a title and an introduction, then a three-row table whose middle column
// is merged from row 1 into row 2 and whose first cell has two paragraphs, a paragraph with a
// bookmark, two list paragraphs on levels 0 and 1, and one footnote.
//
//   0  Title                      section 0
//   1  Intro (section break)
//   2  a1      3  a2 |   4  b |   5  c |   6  row 0     section 1
//   7  d |     8  e (merge top) |  9  f [bookmarked] | 10 row 1
//  11  g |    12  (continuation) | 13  h |              14 row 2
//  15  After [bookmark "Mark"]
//  16  One (list level 0)
//  17  Two (list level 1)
//  18  note (footnote story)
class TableQueriesTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        doc = NewDocWithoutForm();
        TDocBuilder build(*doc);
        build.Par(u"Title");
        build.Par(u"Intro", { .end = TParEnd::SectionBreak, .endValue = doc->Sections[0]->Handle() });
        build.Par(u"a1", { .inTable = true });
        build.Cell(u"a2");
        build.Cell(u"b");
        build.Cell(u"c");
        rows[0] = build.RowEnd(3);
        build.Cell(u"d");
        build.Cell(u"e");
        // Left open so that the mark codes can go between the text and the cell end.
        TPar* f = &build.Par(u"f", { .inTable = true, .end = TParEnd::None });
        cellMark = doc->AddMark(NewBookmark(u"InCell"));
        f->AppendCode(pcMarkStart, cellMark->Handle());
        f->AppendCode(pcMarkEnd, cellMark->Handle());
        f->AppendCode(pcCellEnd, 0);
        rows[1] = build.RowEnd(3);
        build.Cell(u"g");
        build.Cell(u"");
        build.Cell(u"h");
        rows[2] = build.RowEnd(3);
        // Merged together with MergeFirst makes the top cell of a vertical merge; Merged alone, as
        // in the row below, makes a continuation.
        rows[1]->Format.Cells[1].Merged = 1;
        rows[1]->Format.Cells[1].MergeFirst = 1;
        rows[2]->Format.Cells[1].Merged = 1;
        rows[2]->Format.Cells[1].Right = 2002; // the same edge within the tolerance

        TPar* after = &build.Par(u"", { .end = TParEnd::None });
        bookmark = doc->AddMark(NewBookmark(u"Mark"));
        after->AppendCode(pcMarkStart, bookmark->Handle());
        after->AppendText(u"After");
        after->AppendCode(pcMarkEnd, bookmark->Handle());
        // The paragraph was built without an end, so its end character is added by hand, behind
        // the end of the bookmark.
        after->AppendCode(pcSpecialChar, scParEnd);

        list = doc->AddList(NewAutoList());
        list->Levels[1].NumberFormat = nfLowerLetter;
        TPar* one = &build.Par(u"One");
        one->Format.SetList(list->Handle());
        one->Format.Set(ppListLevel, 0);
        TPar* two = &build.Par(u"Two");
        two->Format.SetList(list->Handle());
        two->Format.Set(ppListLevel, 1);
        build.Par(u"note", { .story = stFootnotes });

        // The section ranges are set by hand to match the paragraphs built above: 0 to 1 and 2 to
        // 17. Paragraph 18 belongs to the footnotes and lies in neither. Adding or removing a
        // paragraph above means changing these numbers too.
        auto second = std::make_unique<TSection>(doc.get());
        second->SetDefaults();
        doc->Sections[0]->FirstPar = 0;
        doc->Sections[0]->LastPar = 1;
        TSection* s = doc->AddSection(std::move(second));
        s->Index = 1;
        s->FirstPar = 2;
        s->LastPar = 17;
    }
    void TearDown() override
    {
        // The document is freed first, while the base fixture is still set up.
        doc.reset();
        test::EngineTest::TearDown();
    }

    // The first range replaces the old selection and the others are appended, so a test can call
    // this several times.
    void Select(std::initializer_list<TTextRange> ranges)
    {
        bool first = true;
        for (const TTextRange& r : ranges) {
            if (first)
                doc->Selection->SetRange(r);
            else
                doc->Selection->AppendRange(r);
            first = false;
        }
    }
    // The whole cell range of the cell paragraphs first..last.
    TTextRange CellRange(int32_t first, int32_t last) const
    {
        TTextRange r;
        // The end offset is the character count of the last paragraph, so the range includes the
        // cell end character.
        MakeRange(first, 0, last, doc->Pars[size_t(last)]->CharCount, r);
        return r;
    }
    static TTextRange R(int32_t sp, int32_t so, int32_t ep, int32_t eo)
    {
        TTextRange r;
        MakeRange(sp, so, ep, eo, r);
        return r;
    }
    static std::vector<TQuad> Ranges(const TCompoundFragment& f)
    {
        std::vector<TQuad> out;
        for (int32_t i = 0; i < f.Count(); ++i)
            out.push_back(Q(f[i]));
        return out;
    }

    // The document owns the rows, marks and list that the raw pointers below refer to, so these
    // are valid only as long as it lives.
    std::unique_ptr<TDoc> doc;
    TTableRow* rows[3] {};
    TField* bookmark = nullptr;
    TField* cellMark = nullptr;
    TAutoList* list = nullptr;
};

TEST_F(TableQueriesTest, ParagraphTests)
{
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        EXPECT_EQ(doc->IsParInTable(p), p >= 2 && p <= 14) << p;
        EXPECT_EQ(doc->IsRowEndPar(p), p == 6 || p == 10 || p == 14) << p;
    }
    EXPECT_TRUE(doc->IsCellEndPar(9)) << "the last character is read back over the bookmark's codes";
    // An index before the first or past the last paragraph answers false instead of failing.
    EXPECT_FALSE(doc->IsParInTable(-1));
    EXPECT_FALSE(doc->IsParInTable(99));
}

TEST_F(TableQueriesTest, Rows)
{
    TTextRange range;
    // Any paragraph of a row leads to the whole row, which runs from its first cell up to and
    // including the one character of its row-end paragraph.
    doc->GetRowRange(3, range);
    EXPECT_EQ(Q(range), Q(R(2, 0, 6, 1)));
    doc->GetRowRange(10, range);
    EXPECT_EQ(Q(range), Q(R(7, 0, 10, 1)));
    EXPECT_EQ(doc->FirstParOfRow(13), 11);
    EXPECT_EQ(doc->LastParOfRow(11), 14);
    EXPECT_EQ(doc->GetRowOfPar(2), rows[0]);
    EXPECT_EQ(doc->GetRowOfPar(10), rows[1]);
    EXPECT_EQ(doc->GetRowOfPar(12), rows[2]);
    EXPECT_EQ(doc->GetRowOfPar(15), nullptr);
}

TEST_F(TableQueriesTest, Cells)
{
    TTextRange range;
    // Paragraphs 2 and 3 form one cell, since only the second of them has a cell end.
    doc->GetCellRange(2, range);
    EXPECT_EQ(Q(range), Q(CellRange(2, 3)));
    doc->GetCellRange(9, range);
    EXPECT_EQ(Q(range), Q(CellRange(9, 9)));
    doc->GetCellRange(6, range);
    EXPECT_EQ(range, R(6, 0, 6, 1)) << "a row-end paragraph is a cell of its own";
    EXPECT_EQ(doc->FirstParOfCell(3), 2);
    EXPECT_EQ(doc->LastParOfCell(2), 3);
    EXPECT_TRUE(doc->InSameCell(2, 3));
    EXPECT_FALSE(doc->InSameCell(3, 4));

    // The index counts cells, not paragraphs: 2 and 3 are both in cell 0, so 4 is in cell 1. The
    // row end comes after the three cells as index 3, and counting starts again at 0 in the next
    // row.
    const std::pair<int32_t, int32_t> indexes[] = { { 2, 0 }, { 3, 0 }, { 4, 1 }, { 5, 2 }, { 6, 3 },
        { 7, 0 }, { 9, 2 }, { 10, 3 }, { 12, 1 }, { 14, 3 } };
    for (auto [par, index] : indexes)
        EXPECT_EQ(doc->CellIndexOfPar(par), index) << par;

    doc->GetNthCellRange(2, 0, range);
    EXPECT_EQ(Q(range), Q(CellRange(2, 3)));
    doc->GetNthCellRange(2, 2, range);
    EXPECT_EQ(Q(range), Q(CellRange(5, 5)));
    // The count starts at the cell of the given paragraph, not at the start of the row: from 4 the
    // steps lead to 5, the row end 6, and 7.
    doc->GetNthCellRange(4, 3, range);
    EXPECT_EQ(range, CellRange(7, 7)) << "stepping on over the row end";

    int32_t left;
    int32_t right;
    doc->GetCellBounds(3, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1000);
    // The left edge is the right edge of the cell before it in the same row, so 2002 is returned
    // as stored, not evened out to 2000. A row end has no edges, which the constant reports.
    doc->GetCellBounds(13, left, right);
    EXPECT_EQ(left, 2002);
    EXPECT_EQ(right, 3000);
    doc->GetCellBounds(10, left, right);
    EXPECT_EQ(left, kNoCellEdge);
    EXPECT_EQ(right, kNoCellEdge);

    doc->GetCellRange(12, range);
    // The continuation cell holds nothing but its cell end and counts as empty.
    EXPECT_TRUE(IsEmptyCellRange(range));
    doc->GetCellRange(13, range);
    EXPECT_FALSE(IsEmptyCellRange(range));
}

TEST_F(TableQueriesTest, VerticalMerges)
{
    EXPECT_TRUE(doc->IsInMergedCell(12));
    EXPECT_FALSE(doc->IsInMergedCell(8)) << "the top cell is not a continuation";
    EXPECT_FALSE(doc->IsInMergedCell(11));
    // From a continuation the way leads up to the top cell of the merge; a cell that is no
    // continuation is its own start.
    EXPECT_EQ(doc->MergedCellStartPar(12), 8);
    EXPECT_EQ(doc->MergedCellStartPar(11), 11);
    EXPECT_EQ(doc->ContinuationCellsBelow(8), std::vector<int32_t> { 1 });
    EXPECT_TRUE(doc->ContinuationCellsBelow(7).empty());
    // The cell is itself part of the merge, but no continuation lies below it.
    EXPECT_TRUE(doc->ContinuationCellsBelow(12).empty());

    // A continuation whose cell above is not merged leads nowhere.
    rows[1]->Format.Cells[1].Merged = 0;
    rows[1]->Format.Cells[1].MergeFirst = 0;
    EXPECT_EQ(doc->MergedCellStartPar(12), 12);
}

TEST_F(TableQueriesTest, Tables)
{
    TTextRange range;
    doc->GetTableRange(8, range);
    EXPECT_EQ(Q(range), Q(R(2, 0, 14, 1)));
    std::vector<TTableRow*> tableRows;
    doc->GetTableRows(14, tableRows, range);
    EXPECT_EQ(tableRows, (std::vector<TTableRow*> { rows[0], rows[1], rows[2] }));
    EXPECT_EQ(doc->FirstParOfTable(14), 2);
    EXPECT_EQ(doc->LastParOfTable(2), 14);
    EXPECT_TRUE(doc->InSameTable(2, 14));
    EXPECT_FALSE(doc->InSameTable(2, 15));
    EXPECT_EQ(doc->TableCacheSize(), 1u) << "every look-up of the one table is served by one entry";

    doc->Caret.Par = 9;
    // Emptied so that the three rows counted next can come only from this call, which works from
    // the caret when nothing is selected.
    tableRows.clear();
    doc->GetSelTableRows(tableRows, range);
    EXPECT_EQ(tableRows.size(), 3u);

    // The flag chooses between every edge as it is stored and near edges folded into one. When
    // folded, the value used by more rows stays.
    EXPECT_EQ(doc->GetTableColumnEdges(3, false), (std::vector<int32_t> { 0, 1000, 2000, 2002, 3000 }));
    EXPECT_EQ(doc->GetTableColumnEdges(3, true), (std::vector<int32_t> { 0, 1000, 2000, 3000 }))
        << "2002 is used once, 2000 twice";
}

TEST_F(TableQueriesTest, RowsOfTheSelection)
{
    doc->Caret.Par = 12;
    auto selected = doc->GetRowsOfSelection();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], rows[2]);
    // The call also fills in the Range of the rows it returns, which the check of row 1 further
    // down relies on too.
    EXPECT_EQ(Q(rows[2]->Range), Q(R(11, 0, 14, 1)));

    rows[0]->Format.HeaderRow = 1;
    EXPECT_EQ(doc->GetSelectedRows(), (std::vector<TTableRow*> { rows[1], rows[2] }))
        << "without a selection: the caret's table without its header rows";

    // The first range crosses from row 0 into row 1. The other two both lie in row 2, which must
    // still be listed only once.
    Select({ R(3, 1, 8, 0), R(12, 0, 12, 0), R(13, 0, 13, 1) });
    EXPECT_EQ(doc->GetRowsOfSelection(), (std::vector<TTableRow*> { rows[0], rows[1], rows[2] }));
    EXPECT_EQ(Q(rows[1]->Range), Q(R(7, 0, 10, 1)));
    // Row 0 is touched by the selection as well but is left out as a header row.
    EXPECT_EQ(doc->GetSelectedRows(), (std::vector<TTableRow*> { rows[1], rows[2] }));
}

TEST_F(TableQueriesTest, SplittingASelectionAtRows)
{
    TFragmentPtr whole = FragmentFromRange(R(2, 0, 14, 1));
    auto split = doc->SplitFragmentAtRows(*whole);
    // There is one piece for each row, and the row-end paragraphs 6, 10 and 14 belong to none of
    // them.
    EXPECT_EQ(Ranges(*split), Qs({ CellRange(2, 5), CellRange(7, 9), CellRange(11, 13) }));

    // The outer ends stay where they were, at 4,1 and 8,1. Only the inner ones are moved, to the
    // end of cell c and to the start of the next row.
    TFragmentPtr across = FragmentFromRange(R(4, 1, 8, 1));
    split = doc->SplitFragmentAtRows(*across);
    EXPECT_EQ(Ranges(*split), Qs({ R(4, 1, 5, 2), R(7, 0, 8, 1) }));

    TFragmentPtr outOfTable = FragmentFromRange(R(12, 0, 16, 2));
    split = doc->SplitFragmentAtRows(*outOfTable);
    // Text behind the table becomes a piece of its own, starting at paragraph 15 because the row
    // end 14 is skipped.
    EXPECT_EQ(Ranges(*split), Qs({ R(12, 0, 13, 2), R(15, 0, 16, 2) }));

    TFragmentPtr plain = FragmentFromRange(R(0, 1, 1, 2));
    split = doc->SplitFragmentAtRows(*plain);
    EXPECT_EQ(Ranges(*split), Qs({ R(0, 1, 1, 2) }));
}

TEST_F(TableQueriesTest, ExpandingToCells)
{
    Select({ R(3, 1, 4, 0), R(4, 0, 4, 1), R(8, 0, 8, 1) });
    // The fragment is changed in place, here the document's own selection.
    doc->ExpandFragmentToCells(*doc->Selection);
    EXPECT_EQ(Ranges(*doc->Selection), Qs({ CellRange(2, 3), CellRange(4, 4), CellRange(8, 8) }))
        << "the second range starts in the cell the first ended in and is merged into it";

    Select({ R(0, 1, 0, 3), R(12, 0, 13, 1) });
    doc->ExpandFragmentToCells(*doc->Selection);
    EXPECT_EQ(Ranges(*doc->Selection), Qs({ R(0, 1, 0, 3), CellRange(12, 12), CellRange(13, 13) }))
        << "text outside the table stays as it was; a range over two cells becomes both";
}

TEST_F(TableQueriesTest, CellsOfAColumnBand)
{
    TTextRange table;
    doc->GetTableRange(2, table);
    // The two unset values put no limit on the rows. Cell c of row 0 runs from 2000 to 3000 and
    // only touches the band at 2000, which is not enough to include it.
    auto cells = doc->CellsInColumnBand(table, kUnset32, kUnset32, 1000, 2000);
    EXPECT_EQ(Ranges(*cells), Qs({ CellRange(4, 4), CellRange(8, 8), CellRange(12, 12) }));
    // Limits the search to rows 1 and 2. The band from 1500 to 2500 overlaps the middle and the
    // last column, which gives two cells in each row.
    cells = doc->CellsInColumnBand(table, 1, 2, 1500, 2500);
    EXPECT_EQ(Ranges(*cells), Qs({ CellRange(8, 8), CellRange(9, 9), CellRange(12, 12), CellRange(13, 13) }));
    // Row ends have no edges, so asking for the missing edge finds exactly them.
    cells = doc->CellsInColumnBand(table, kUnset32, kUnset32, kNoCellEdge, kNoCellEdge);
    EXPECT_EQ(Ranges(*cells), Qs({ R(6, 0, 6, 1), R(10, 0, 10, 1), R(14, 0, 14, 1) }));
    // A band to the right of every cell gives an empty fragment.
    cells = doc->CellsInColumnBand(table, kUnset32, kUnset32, 5000, 6000);
    EXPECT_TRUE(IsFragmentEmpty(cells.get()));
}

TEST_F(TableQueriesTest, SelectedCellStarts)
{
    doc->Caret.Par = 3;
    EXPECT_EQ(doc->SelectedCellStarts(), std::vector<int32_t> { 2 });
    Select({ R(3, 0, 8, 1), R(13, 0, 13, 1) });
    // Each cell is given by its first paragraph: the range starts in 3 but the list starts with 2,
    // and the row end 6 between 5 and 7 is passed over.
    EXPECT_EQ(doc->SelectedCellStarts(), (std::vector<int32_t> { 2, 4, 5, 7, 8, 13 }));
}

struct TSelectionCase {
    const char* name;
    std::vector<std::array<int32_t, 4>> ranges; // empty: the caret at paragraph 3
    // The expected type: 0 when no whole unit is selected, 1 for whole columns, 2 for whole rows,
    // 3 for the whole table.
    int want;
};

class TableSelectionTypeTest : public TableQueriesTest,
                               public ::testing::WithParamInterface<TSelectionCase> { };

TEST_P(TableSelectionTypeTest, Classifies)
{
    // Set in every case, but it decides the answer only when no range is selected.
    doc->Caret.Par = 3;
    bool first = true;
    for (const auto& r : GetParam().ranges) {
        const TTextRange range = R(r[0], r[1], r[2], r[3]);
        if (first)
            doc->Selection->SetRange(range);
        else
            doc->Selection->AppendRange(range);
        first = false;
    }
    EXPECT_EQ(doc->TableSelectionType(), GetParam().want);
}

// A cell counts as selected up to and including its cell end, hence the offset 2 after one letter
// and 1 in the empty cell 12. Columns need a piece in every row, so the part without row 2 gives
// 0. Whether the cells of a row come as one range or one by one makes no difference, and a row
// counts as whole with or without its row end.
INSTANTIATE_TEST_SUITE_P(Cases, TableSelectionTypeTest,
    ::testing::Values(TSelectionCase { "CaretInAThreeCellRow", {}, 0 },
        TSelectionCase { "TextInOneCell", { { 2, 0, 2, 1 } }, 0 },
        TSelectionCase { "OneWholeRow", { { 2, 0, 5, 2 } }, 2 },
        TSelectionCase { "OneRowWithItsEnd", { { 2, 0, 6, 1 } }, 2 },
        TSelectionCase { "TwoWholeRows", { { 2, 0, 10, 1 } }, 2 },
        TSelectionCase { "WholeTable", { { 2, 0, 14, 1 } }, 3 },
        TSelectionCase { "FirstTwoColumns", { { 2, 0, 4, 2 }, { 7, 0, 8, 2 }, { 11, 0, 12, 1 } }, 1 },
        TSelectionCase { "FirstTwoColumnsCellByCell",
            { { 2, 0, 3, 3 }, { 4, 0, 4, 2 }, { 7, 0, 7, 2 }, { 8, 0, 8, 2 }, { 11, 0, 11, 2 },
                { 12, 0, 12, 1 } },
            1 },
        TSelectionCase { "MergedColumn", { { 4, 0, 4, 2 }, { 8, 0, 8, 2 }, { 12, 0, 12, 1 } }, 1 },
        TSelectionCase { "TwoColumns", { { 4, 0, 5, 2 }, { 8, 0, 9, 2 }, { 12, 0, 13, 2 } }, 1 },
        TSelectionCase { "PartOfAColumn", { { 2, 0, 3, 3 }, { 7, 0, 7, 2 } }, 0 },
        TSelectionCase { "OutsideTheTable", { { 15, 0, 15, 3 } }, 0 },
        TSelectionCase { "LeavingTheTable", { { 13, 0, 15, 2 } }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableQueriesTest, TheBookmarkAndTheListDoNotDisturbTheTable)
{
    // "After" has five characters and the paragraph end is the sixth; the codes of the bookmark
    // are not counted. In the same way paragraph 9 has two, the letter and the cell end.
    EXPECT_EQ(doc->Pars[15]->CharCount, 6);
    EXPECT_EQ(doc->Pars[9]->CharCount, 2);
    EXPECT_TRUE(doc->IsNumberedListLevel(doc->Pars[16]->Format.List(), 0));
    EXPECT_EQ(doc->Pars[17]->Format.Get(ppListLevel), 1);
    EXPECT_EQ(MarkOfHandle(bookmark->Handle()), bookmark);
    EXPECT_EQ(doc->StoryOfPar(18), stFootnotes);
    TTextRange range;
    doc->GetTableRange(14, range);
    EXPECT_EQ(range.End.Par, 14) << "the scan stops before the bookmarked paragraph";
}

// Documents that bend the rules: tables at story edges, long cells, and a table without its row end.
class TableEdgeTest : public test::EngineTest {
protected:
    void TearDown() override
    {
        doc.reset();
        test::EngineTest::TearDown();
    }
    std::unique_ptr<TDoc> doc = NewDocWithoutForm();
};

TEST_F(TableEdgeTest, CellsOfMoreThanSixtyFourParagraphsAreCached)
{
    TDocBuilder build(*doc);
    // The first cell takes paragraphs 0 to 64, the second 65 to 128 and the row end is 129. The
    // sizes lie on either side of the limit: 65 paragraphs are cached, 64 are not.
    build.LongCell(65);
    build.LongCell(64);
    build.RowEnd(2);
    TTextRange range;
    doc->GetCellRange(30, range);
    EXPECT_EQ(range.Start.Par, 0);
    EXPECT_EQ(range.End.Par, 64);
    EXPECT_EQ(doc->CellCacheSize(), 1u);
    EXPECT_EQ(doc->CellIndexOfPar(10), 0);
    doc->GetCellRange(100, range);
    EXPECT_EQ(range.Start.Par, 65);
    EXPECT_EQ(range.End.Par, 128);
    EXPECT_EQ(doc->CellCacheSize(), 1u) << "a cell of 64 paragraphs is not cached";
    EXPECT_EQ(doc->CellIndexOfPar(100), 1);

    // Answers come from the cache: a structural change that bypasses the reset is not seen...
    doc->Pars[64]->Format.Set(ppInTable, 0);
    // Paragraph 64 no longer counts as in the table, so a fresh scan could not end there; the old
    // answer shows that the cache was used.
    doc->GetCellRange(30, range);
    EXPECT_EQ(range.End.Par, 64);
    // ...until the caches are reset.
    doc->ResetTableCaches();
    EXPECT_EQ(doc->CellCacheSize(), 0u);
    // Puts the flag back, as the row queried next is expected to run unbroken from paragraph 0 to
    // 129.
    doc->Pars[64]->Format.Set(ppInTable, 1);

    doc->GetRowRange(3, range);
    EXPECT_EQ(Q(range), Q((TTextRange { { 0, 0 }, { 129, 1 } })));
    EXPECT_EQ(doc->RowCacheSize(), 1u);
}

TEST_F(TableEdgeTest, ATableAtTheStartOfAStoryAndTwoTablesApart)
{
    TDocBuilder build(*doc);
    // This gives the layout 0 main text, 1 x, 2 row end, 3 between, 4 y, 5 row end. Paragraph 0 is
    // the only one outside the footnotes, so it and 1 are neighbours in the document but not in
    // the same table.
    build.Par(u"main", { .inTable = true }); // flagged as in a table, but in another story
    build.Cell(u"x", stFootnotes);
    build.RowEnd(1, 1000, stFootnotes);
    build.Par(u"between", { .story = stFootnotes });
    build.Cell(u"y", stFootnotes);
    build.RowEnd(1, 1000, stFootnotes);
    TTextRange range;
    doc->GetCellRange(1, range);
    EXPECT_EQ(range, (TTextRange { { 1, 0 }, { 1, 2 } }))
        << "the backward scan stops at the story's first paragraph";
    doc->GetTableRange(1, range);
    EXPECT_EQ(Q(range), Q((TTextRange { { 1, 0 }, { 2, 1 } })));
    EXPECT_EQ(doc->FirstParOfRow(2), 1);
    EXPECT_EQ(doc->CellIndexOfPar(1), 0);
    EXPECT_FALSE(doc->InSameTable(1, 4)) << "one ordinary paragraph separates two tables";
    EXPECT_TRUE(doc->InSameTable(4, 5));
    // The paragraph has neither a cell end nor a row end, so its table is just its own text: four
    // letters and the paragraph end, offset 5.
    doc->GetTableRange(0, range);
    EXPECT_EQ(range, (TTextRange { { 0, 0 }, { 0, 5 } }))
        << "the forward scan stops at the story's last paragraph";

    doc->Caret.Par = 4;
    EXPECT_EQ(doc->TableSelectionType(), 3) << "the caret in the only cell of a one-row table";
}

TEST_F(TableEdgeTest, CaretInAOneCellRowOfALongerTable)
{
    TDocBuilder build(*doc);
    build.Cell(u"x");
    build.RowEnd(1);
    build.Cell(u"y");
    build.RowEnd(1);
    // The caret is in the only cell of its row, so the row counts as selected. It is not the whole
    // table, since another row comes before it.
    doc->Caret.Par = 2;
    EXPECT_EQ(doc->TableSelectionType(), 2);
    doc->Selection->SetRange(TTextRange { { 2, 0 }, { 2, 2 } });
    EXPECT_EQ(doc->TableSelectionType(), 2) << "the whole only cell of a row is the row";
}

TEST_F(TableEdgeTest, ATableWithoutItsRowEndEndsAtItsLastParagraph)
{
    TDocBuilder build(*doc);
    build.Cell(u"c1");
    build.Par(u"c2", { .inTable = true }); // the file ended the table here
    build.Par(u"after");
    // A cell end and a row end that are not flagged as in a table. The scan from paragraph 0 has
    // to stop before the plain paragraph 2 and must not run on to this row end.
    build.Par(u"x", { .end = TParEnd::CellEnd });
    build.Par(u"", { .end = TParEnd::RowEnd });
    TTextRange range;
    doc->GetRowRange(0, range);
    // Without a row end the row closes after the last flagged paragraph, whose two letters and end
    // make offset 3.
    EXPECT_EQ(Q(range), Q((TTextRange { { 0, 0 }, { 1, 3 } })));
    doc->GetCellRange(1, range);
    EXPECT_EQ(Q(range), Q((TTextRange { { 1, 0 }, { 1, 3 } })));
    // The row is reached through the row-end paragraph, so without one there is none. The checks
    // below follow from that: no cell edges, no merges and an empty list of rows.
    EXPECT_EQ(doc->GetRowOfPar(0), nullptr);
    int32_t left;
    int32_t right;
    doc->GetCellBounds(1, left, right);
    EXPECT_EQ(left, kNoCellEdge);
    EXPECT_FALSE(doc->IsInMergedCell(1));
    EXPECT_TRUE(doc->ContinuationCellsBelow(0).empty());
    doc->GetTableRange(1, range);
    EXPECT_EQ(range.End.Par, 1);
    std::vector<TTableRow*> rows;
    doc->GetTableRows(0, rows, range);
    EXPECT_TRUE(rows.empty());

    // At the very end of the document the scans stop too.
    TDocBuilder again(*doc);
    // The second builder starts the document over, so "b" becomes paragraph 1 and also the last
    // one.
    again.Par(u"a");
    again.Par(u"b", { .inTable = true });
    doc->GetRowRange(1, range);
    EXPECT_EQ(Q(range), Q((TTextRange { { 1, 0 }, { 1, 2 } })));
    EXPECT_EQ(doc->LastParOfCell(1), 1);
}

TEST_F(TableEdgeTest, RowsMadeOfTheirRowEndAloneAreSplitSafely)
{
    TDocBuilder build(*doc);
    build.Par(u"text");
    // Paragraph 1 is therefore a row end with no cell before it. Cutting the row end off such a
    // row leaves nothing, which is where a piece could end before it starts.
    build.RowEnd(1); // a row without cells, as a damaged file may leave it
    build.Cell(u"x");
    build.RowEnd(1);
    TFragmentPtr all = FragmentFromRange(TTextRange { { 0, 0 }, { 3, 1 } });
    TFragmentPtr split = doc->SplitFragmentAtRows(*all);
    for (int32_t i = 0; i < split->Count(); ++i) {
        const TTextRange& r = (*split)[i];
        EXPECT_LE(ComparePositions(r.Start, r.End), 0) << "no range runs backwards";
    }
    // The last piece is the cell x of the second row, again without its row end.
    EXPECT_EQ(Q(split->Last()), Q(TTextRange { { 2, 0 }, { 2, 2 } }));
    doc->Selection->SetRange(TTextRange { { 1, 0 }, { 1, 1 } });
    EXPECT_EQ(doc->TableSelectionType(), 2) << "a selection of row ends only counts as rows";
}

TEST_F(TableEdgeTest, ARowEndWithAStaleHandleHasNoRow)
{
    TDocBuilder build(*doc);
    build.Cell(u"x");
    TTableRow* row = build.RowEnd(1);
    // DetachRow hands over ownership and the reset frees the row, while the handle stays in the
    // row-end paragraph and no longer leads to anything.
    doc->DetachRow(row).reset(); // freed while its paragraph still names it
    EXPECT_EQ(doc->GetRowOfPar(0), nullptr);
    doc->Caret.Par = 0;
    // With its row in place, the caret in the only cell of a one-row table would give 3; without
    // the row the answer falls back to 0.
    EXPECT_EQ(doc->TableSelectionType(), 0);
}

} // namespace
} // namespace vel
