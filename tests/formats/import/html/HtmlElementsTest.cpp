// Elements of the HTML import: lists, tables with spans and shared-out widths, links, bookmarks,
// quotation marks and rules.
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "formats/import/html/HtmlTestSupport.h"
#include "support/FakeDocServices.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Null stands for a missing paragraph as well as for one outside a list, so a non-null result
// proves both that the paragraph was found and that it has a list.
const TAutoList* ListOf(const TPar* par)
{
    return par ? ListOfHandle(par->Format.List()) : nullptr;
}

// B's list is a "ul" inside a "ul", so B joins A's list one level deeper. C's "ol" is of another
// kind and gets a list of its own.
TEST_F(ImportTest, NestedListsOfOneKindContinueTheListOtherwiseANewOneStarts)
{
    auto loaded = PasteHtml("<ul><li>A<ul><li>B<ol><li>C</li></ol></li></ul></li></ul><li>D</li>");
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const TPar* a = ParWith(doc, u"A");
    const TPar* b = ParWith(doc, u"B");
    const TPar* c = ParWith(doc, u"C");
    ASSERT_NE(ListOf(a), nullptr);
    EXPECT_EQ(ListOf(b), ListOf(a));
    EXPECT_EQ(b->Format.Get(ppListLevel), 1);
    EXPECT_EQ(ListOf(a)->Levels[0].NumberText, u"\u00B7");
    EXPECT_EQ(ListOf(a)->Levels[1].NumberText, u"\u00B0");
    EXPECT_EQ(ListOf(a)->Levels[1].NumberFormat, nfBullet);
    // The level's indents replace the paragraph's: 720 + 360 per level, hanging by 360.
    EXPECT_EQ(b->Format.Get(ppLeftIndent), 1080);
    EXPECT_EQ(b->Format.Get(ppFirstIndent), -360);
    ASSERT_NE(ListOf(c), nullptr);
    EXPECT_NE(ListOf(c), ListOf(a));
    // The new list does not start again at level 0: C is nested three lists deep, so its format is
    // set at level index 2.
    EXPECT_EQ(ListOf(c)->Levels[2].NumberFormat, nfDecimal);
    // An item outside any list is an ordinary paragraph.
    EXPECT_EQ(ListOf(ParWith(doc, u"D")), nullptr);
}

// The number format can come from the list's type attribute, from list-style-type on the list, or
// from the list-style shorthand on the item itself. All three end in level 0 of a list.
TEST_F(ImportTest, ListStylesAndTheStartNumberOfOrderedLists)
{
    auto loaded
        = PasteHtml("<ol type=i start=4><li>A</li></ol><ul style=\"list-style-type: square\"><li>B</li></ul>"
                    "<ol><li style=\"list-style: upper-alpha\">C</li></ol>");
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(ListOf(ParWith(doc, u"A"))->Levels[0].NumberFormat, nfLowerRoman);
    EXPECT_EQ(ListOf(ParWith(doc, u"A"))->Levels[0].StartAt, 4);
    EXPECT_EQ(ListOf(ParWith(doc, u"B"))->Levels[0].NumberText, u"\u00A7");
    EXPECT_EQ(ListOf(ParWith(doc, u"C"))->Levels[0].NumberFormat, nfUpperLetter);
    // The number text is a character of value 0, the level's index, followed by a full stop. The
    // length 2 must be given, because a string built from the bare literal would end at that first
    // character and be empty.
    EXPECT_EQ(ListOf(ParWith(doc, u"C"))->Levels[0].NumberText, std::u16string(u"\0.", 2));
}

TEST_F(ImportTest, ABlockInsideAListItemAfterItsTextIsALineBreak)
{
    auto loaded = PasteHtml("<ul><li>first<p>second</p></li><li></li></ul>");
    ASSERT_TRUE(loaded.ok);
    const std::vector<std::string> pars = MainText(*loaded.doc);
    ASSERT_EQ(pars.size(), 2u);
    // The <7> is the line break that the inner block became, and <2> ends the paragraph, so the
    // item stays one list paragraph instead of splitting in two.
    EXPECT_EQ(pars[0], "first<7>second<2>");
    // An empty item still makes a list paragraph.
    EXPECT_EQ(pars[1], "<2>");
    EXPECT_NE(ListOf(loaded.doc->Pars[1].get()), nullptr);
}

TEST_F(ImportTest, TableWidthsAreSharedOutOverTheRoomForText)
{
    // A paste takes the width for text of the document it goes into: 9000 twips here.
    TFakeDocServices services;
    auto target = NewDocWithoutForm();
    TPageParams& page = target->Sections.front()->PageSetup;
    // The margins are added to the page width so that exactly 9000 twips remain between them,
    // whatever the new document's margins are.
    page.PageWidth = 9000 + page.LeftMargin + page.RightMargin;
    services.activeDoc = target.get();
    auto loaded
        = PasteHtml("<table width=\"50%\"><tr><td>a</td><td>b</td></tr></table>"
                    "<table><tr><td width=1000>c</td><td>d</td><td style=\"width:25%\">e</td></tr></table>");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 2u);
    const TRowFormat& half = loaded.doc->Rows[0]->Format;
    ASSERT_EQ(half.CellCount, 2);
    // Half of 9000 is 4500, shared equally by two cells without widths. Right is an edge and not a
    // width, so the cells end at 2250 and 4500.
    EXPECT_EQ(half.Cells[0].Right, 2250);
    EXPECT_EQ(half.Cells[1].Right, 4500);
    // 1000 pixels (15000 twips) and 25 % (2250) are set; the unset column gets what is left, at
    // least 180 twips.
    const TRowFormat& mixed = loaded.doc->Rows[1]->Format;
    ASSERT_EQ(mixed.CellCount, 3);
    EXPECT_EQ(mixed.Cells[0].Right, 15000);
    EXPECT_EQ(mixed.Cells[1].Right, 15180);
    // The edges add up: 15000 + 180 + 2250 = 17430. The row may run past the 9000 twips of room,
    // since the set widths are kept.
    EXPECT_EQ(mixed.Cells[2].Right, 17430);
    // Two tables in a row stay apart.
    EXPECT_EQ(MainText(*loaded.doc)[3], "<2>");
}

// The second row has one "td" but comes out with two cells: the span puts an empty merged cell
// before C, which keeps C under B. That cell shows as the lone "<4>" in the text.
TEST_F(ImportTest, ARowSpanMakesAMergedCellInTheRowBelow)
{
    auto loaded = PasteHtml("<table><tr><td rowspan=2>A</td><td>B</td></tr><tr><td>C</td></tr></table>");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 2u);
    const TRowFormat& top = loaded.doc->Rows[0]->Format;
    const TRowFormat& below = loaded.doc->Rows[1]->Format;
    EXPECT_EQ(top.Cells[0].MergeFirst, 1);
    ASSERT_EQ(below.CellCount, 2);
    EXPECT_EQ(below.Cells[0].Merged, 1);
    EXPECT_EQ(below.Cells[0].MergeFirst, 0);
    EXPECT_EQ(below.Cells[0].Right, top.Cells[0].Right);
    EXPECT_EQ(
        MainText(*loaded.doc), (std::vector<std::string> { "A<4>", "B<4>", "<5>", "<4>", "C<4>", "<5>" }));
}

// The cells beyond the limit move into a second row, 63 + 7 = 70, so none is lost.
TEST_F(ImportTest, ARowOfSeventyCellsIsSplitAfterTheSixtyThird)
{
    std::string page = "<table><tr>";
    for (int i = 0; i < 70; ++i)
        page += "<td>" + std::to_string(i) + "</td>";
    page += "</tr></table>";
    auto loaded = PasteHtml(page);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 2u);
    EXPECT_EQ(loaded.doc->Rows[0]->Format.CellCount, 63);
    EXPECT_EQ(loaded.doc->Rows[1]->Format.CellCount, 7);
}

// The inner table makes no row of its own. "out" ends as an ordinary paragraph, and "in" becomes
// the last paragraph of the outer cell, closed by that cell's end.
TEST_F(ImportTest, NestedTablesAreFlattenedIntoTheirCell)
{
    auto loaded = PasteHtml("<table><tr><td>out<table><tr><td>in</td></tr></table></td></tr></table>");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 1u);
    EXPECT_EQ(MainText(*loaded.doc), (std::vector<std::string> { "out<2>", "in<4>", "<5>" }));
}

TEST_F(ImportTest, LinksBookmarksQuotesAndRules)
{
    // The id "top" appears twice but may give only one bookmark, the link has no text, and the
    // nested quotation needs the second pair of the "quotes" list.
    auto loaded = PasteHtml("<style>q { quotes: \"\u00AB\" \"\u00BB\" \"<\" \">\" }</style>"
                            "<p id=top>T<a href=\"#sec\"></a></p><p id=top>again</p>"
                            "<p><q>a <q>b</q></q></p><hr width=50% align=left color=red>");
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    int bookmarks = 0;
    for (const auto& mark : doc.Marks) {
        if (mark->Kind == mkBookmark) {
            ++bookmarks;
            EXPECT_EQ(mark->Text, u"top");
        }
        // This check runs only if a field mark exists. The F88 in the first paragraph's text below
        // shows that the link did make one.
        if (mark->Kind == mkField) {
            EXPECT_EQ(mark->Text, u"HYPERLINK \\l \"sec\"");
        }
    }
    EXPECT_EQ(bookmarks, 1);
    const std::vector<std::string> pars = MainText(doc);
    ASSERT_GE(pars.size(), 4u);
    EXPECT_EQ(pars[0], "[B:top]B:topT[F88 ]F88<2>");
    // The outer quotation takes the first pair of marks and the inner one the second. Both close
    // directly after "b".
    EXPECT_EQ(pars[2], "«a <b>»<2>");
    EXPECT_EQ(pars[3], "<pic><2>");
    // The loop keeps the last shape, which is the rule, as nothing else on this page makes a
    // shape.
    const TShape* rule = nullptr;
    for (const auto& shape : doc.Shapes)
        rule = shape.get();
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->IsHorizontalRule());
    // The width is held in tenths of a percent, so 50% is 500.
    EXPECT_EQ(rule->Props.GetProp(spPctHR), 500);
    EXPECT_EQ(rule->Props.GetProp(spAlignHR), 0);
}

} // namespace
} // namespace vel::test
