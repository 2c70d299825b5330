// The test-document builder: what each piece of its markup writes into a paragraph, and the marks and
// positions it keeps while later paragraphs move the others down the document's list.
#include "support/DocBuilder.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vel {
namespace {

using test::TDocBuilder;

// The paragraph's text as GetText answers it, code entries read as their special characters.
std::u16string TextOf(const TPar& par)
{
    TParText text(par);
    // Copied by count and not up to a terminator, so the paragraph's closing code stays in the
    // string. That is why the expected texts below end in \x02 or in the break that replaces it.
    return std::u16string(text.Data(), size_t(par.CharCount));
}

class DocBuilderTest : public test::EngineTest {
protected:
    std::unique_ptr<TDoc> doc = NewDocWithForm();
};

// One markup string with the text it must produce. The caret is an offset into that text, not into
// the markup.
struct TMarkupCase {
    const char* name;
    const char16_t* markup;
    std::u16string text;
    int32_t caret; // -1: no caret marked
};

class DocBuilderMarkup : public DocBuilderTest, public ::testing::WithParamInterface<TMarkupCase> { };

TEST_P(DocBuilderMarkup, WritesTheCodesAndMarksThePositions)
{
    const TMarkupCase& c = GetParam();
    TDocBuilder build(*doc);
    TPar& par = build.Par(c.markup);
    EXPECT_EQ(TextOf(par), c.text);
    // Checked in both directions, so a case with -1 also fails when a caret turns up. As an
    // assertion it ends the test before Caret() is asked for a mark that does not exist.
    ASSERT_EQ(build.Marked("|"), c.caret >= 0);
    if (c.caret >= 0) {
        EXPECT_EQ(build.Caret().Par, 0);
        EXPECT_EQ(build.Caret().Offset, c.caret);
    }
}

// Escapes: a doubled opening bracket gives one bracket, while closing brackets outside a code are
// taken as they stand, so "}}" stays two characters. The text before the caret, "{x}} [y] ", is 9
// characters long. In CellEnd the cell code takes the place of the paragraph end, so no \x02
// follows.
INSTANTIATE_TEST_SUITE_P(Codes, DocBuilderMarkup,
    ::testing::Values(TMarkupCase { "Plain", u"abc", u"abc\x02", -1 },
        TMarkupCase { "Breaks", u"a{tab}b{br}c{page}d{col}e",
            u"a\tb" + std::u16string(1, scLineBreak) + u"c" + std::u16string(1, scPageBreak) + u"d"
                + std::u16string(1, scColumnBreak) + u"e\x02",
            -1 },
        TMarkupCase { "Hyphens", u"a{nbsp}b{nbh}c{-}d",
            u"a" + std::u16string(1, scNoBreakSpace) + u"b" + std::u16string(1, scNoBreakHyphen) + u"c"
                + std::u16string(1, scOptionalHyphen) + u"d\x02",
            -1 },
        // The caret counts the codes before it as characters.
        TMarkupCase { "CaretAfterACode", u"a{tab}[|]b", u"a\tb\x02", 2 },
        TMarkupCase { "Escapes", u"{{x}} [[y] [|]", u"{x}} [y] \x02", 9 },
        TMarkupCase { "CellEnd", u"c{cell}", u"c" + std::u16string(1, scCellEnd), -1 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TBadMarkup {
    const char* name;
    const char16_t* markup;
};

class DocBuilderRejects : public DocBuilderTest, public ::testing::WithParamInterface<TBadMarkup> { };

TEST_P(DocBuilderRejects, MarkupItCannotRead)
{
    TDocBuilder build(*doc);
    EXPECT_THROW(build.Par(GetParam().markup), std::invalid_argument);
}

// An ending such as {cell} must be the last thing in its paragraph, a tab has to be written as
// {tab}, and a closing code needs its opening one.
INSTANTIATE_TEST_SUITE_P(Markup, DocBuilderRejects,
    ::testing::Values(TBadMarkup { "UnknownCode", u"a{tabs}b" }, TBadMarkup { "Unclosed", u"a{tab" },
        TBadMarkup { "TextAfterTheEnding", u"a{cell}b" }, TBadMarkup { "RawTab", u"a\tb" },
        TBadMarkup { "FieldWithoutType", u"{field PAGE}1{/field}" },
        TBadMarkup { "CloseWithoutOpen", u"a{/bookmark}" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocBuilderTest, ParagraphsAndTheCellFlag)
{
    TDocBuilder build(*doc);
    // The last line feed ends the third paragraph without opening a fourth, and the empty line
    // becomes a paragraph that holds nothing but its end code. "three" puts the caret at offset 5.
    build.Pars(u"one\n\nthree[|]\n");
    ASSERT_EQ(doc->ParCount(), 3);
    EXPECT_EQ(TextOf(*doc->ParAt(1)), u"\x02");
    EXPECT_EQ(build.Caret().Par, 2);
    EXPECT_EQ(build.Caret().Offset, 5);
    // The in-table flag belongs to the one paragraph: the plain one added after the cell has it at
    // 0 again.
    EXPECT_EQ(build.Cell(u"x").Format.Get(ppInTable), 1);
    EXPECT_EQ(build.Par(u"y").Format.Get(ppInTable), 0);
}

TEST_F(DocBuilderTest, SectionBreakClosesTheSectionAndOpensANewOne)
{
    TDocBuilder build(*doc);
    TPar& closing = build.Par(u"one{sect}");
    build.Par(u"two");
    ASSERT_EQ(doc->Sections.size(), 2u);
    EXPECT_EQ(TextOf(closing), u"one" + std::u16string(1, scSectionBreak));
    // Called after "two" is finished, so it turns that paragraph's end into a section break. The
    // break kind lands on the section being closed, index 1, and the column count on the one being
    // opened, index 2.
    build.SectionBreak(sbContinuous, 2);
    EXPECT_EQ(doc->Sections[1]->SectionFormat.BreakKind, sbContinuous);
    EXPECT_EQ(doc->Sections[2]->SectionFormat.ColumnCount, 2);
    EXPECT_EQ(TextOf(*doc->ParAt(1)), u"two" + std::u16string(1, scSectionBreak));
}

TEST_F(DocBuilderTest, MarksKeepTheirRangesWhenEarlierStoriesGrow)
{
    TDocBuilder build(*doc);
    // Offsets in the finished text: "See" is 0 to 3, the note reference takes one character, the
    // space another, so the field runs from 5 to 13 ("the site" has 8). After ", " the bookmark
    // starts at 15, "marked" ends at 21 and " text" at 26.
    build.Par(u"See{footnote} {field 88}the site{/field}, {bookmark Here}[a]marked[b] text{/bookmark}");
    TPar& note = build.Note(u"The note[n].");
    build.Par(u"more main text");
    // Mark 0 is the field, 1 the bookmark and 2 the note's text. The reference in the main text is
    // reached through Partner, which ties the two ends of a note together.
    const TField& noteText = build.Mark(2);
    const TField& reference = *noteText.Partner;
    EXPECT_EQ(reference.Kind, uint8_t(mkNoteReference));
    EXPECT_EQ(reference.NoteNumber, 1);
    EXPECT_EQ(TextOf(*doc->ParAt(0)).substr(0, 5), u"See1 ");
    // The note's paragraph moved from index 1 to 2 when the second main paragraph came.
    EXPECT_EQ(doc->ParAt(2), &note);
    EXPECT_EQ(noteText.Range.Start.Par, 2);
    EXPECT_EQ(noteText.Range.End.Offset, note.CharCount);
    EXPECT_EQ(build.Pos("n").Par, 2);
    EXPECT_EQ(build.Pos("n").Offset, 8);
    const TField& field = build.Mark(0);
    EXPECT_EQ(field.FieldType, 88);
    EXPECT_EQ(field.Range.Start.Offset, 5);
    EXPECT_EQ(field.Range.End.Offset, 13);
    const TField& bookmark = build.Mark(1);
    EXPECT_EQ(bookmark.Text, u"Here");
    EXPECT_EQ(bookmark.Range.Start.Offset, build.Pos("a").Offset);
    EXPECT_EQ(bookmark.Range.End.Offset, build.Pos("b").Offset + 5);
}

} // namespace
} // namespace vel
