// The RTF reader's document structure: fields, bookmarks, index entries, notes, headers and footers,
// note separators and table rows, read from small RTF strings through the load method.
#include "../ImportTestSupport.h"

#include "document/borders/BorderSet.h"

#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vel {
namespace {

using test::Describe;
using test::DescribeStory;
using test::LoadMemory;

// The marks come in the order of doc.Marks, which is why the tests can index the result (refs[0],
// texts[0]); empty slots in that list are skipped. The pointers are borrowed from the document, so
// they hold only while the loaded document is alive.
std::vector<TField*> MarksOfKind(const TDoc& doc, int kind)
{
    std::vector<TField*> marks;
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == kind)
            marks.push_back(mark.get());
    return marks;
}

// An RTF body (wrapped in "{\rtf1 ...}") and the main story it gives, paragraph by paragraph.
struct StructureCase {
    // Becomes part of the test's name through the lambda at the end of each table, so it must be
    // letters and digits only and unique within that table.
    const char* name;
    std::string body;
    // One string for each paragraph. "[F33" and "]F33" are the start and end codes of a field of
    // type 33, "[B:m" and "]B:m" those of bookmark m. "<2>" ends a paragraph, "<4>" a cell and
    // "<5>" a row. The content follows a code directly, so "[F333]F33" is a field of type 33
    // showing "3".
    std::vector<std::string> main;
};

// ImportTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second fixture base.
class RtfStructureText : public test::ImportTest, public ::testing::WithParamInterface<StructureCase> { };

TEST_P(RtfStructureText, GivesMainStory)
{
    const StructureCase& c = GetParam();
    // The space after \rtf1 ends that control word and is not text, so the story starts with the
    // body itself. With true as the last argument the final paragraph is expected to end in "<2>"
    // even when the body has no \par; the tests that leave it out expect a bare last paragraph,
    // such as "z".
    auto loaded = LoadMemory("{\\rtf1 " + c.body + "}", 0, true);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), c.main);
    // Odd input, such as a bookmark end without a start or an unknown field, must load without a
    // message to the user.
    EXPECT_TRUE(messages.shown.empty());
}

// What an empty result gives depends on the field: PAGE shows "?", XE keeps its empty pair of
// codes, and PRIVATE or a HYPERLINK without a picture goes away altogether. An unknown field loses
// its codes but not its result. A field inside an instruction adds nothing to the story, so of the
// IF example only the outer pair, type 7, remains. When a result ends with \par, the end code goes
// behind that mark and not to the start of the next paragraph.
INSTANTIATE_TEST_SUITE_P(Fields, RtfStructureText,
    ::testing::Values(StructureCase { "ResultIsTheFieldContent",
                          "a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b", { "a[F333]F33b<2>" } },
        StructureCase { "EmptyPageResultIsAQuestionMark", "a{\\field{\\*\\fldinst PAGE}{\\fldrslt }}b",
            { "a[F33?]F33b<2>" } },
        StructureCase {
            "MissingResultIsAQuestionMark", "a{\\field{\\*\\fldinst  page }}b", { "a[F33?]F33b<2>" } },
        StructureCase { "UnknownFieldKeepsItsResultAsText",
            "a{\\field{\\*\\fldinst NOSUCHFIELD}{\\fldrslt r}}b", { "arb<2>" } },
        StructureCase {
            "EmptyPrivateFieldIsRemoved", "a{\\field{\\*\\fldinst PRIVATE data}{\\fldrslt }}b", { "ab<2>" } },
        StructureCase { "EmptyHyperlinkWithoutPictureIsRemoved",
            "a{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt }}b", { "ab<2>" } },
        StructureCase { "EmptyIndexEntryStaysEmpty", "a{\\field{\\*\\fldinst XE \"k\"}{\\fldrslt }}b",
            { "a[F4]F4b<2>" } },
        StructureCase { "NestedFields",
            "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b}}",
            { "[F88a[F333]F33b]F88<2>" } },
        StructureCase { "FieldInAnInstructionStaysInIt",
            "{\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} = 1 \"x\"}{\\fldrslt y}}",
            { "[F7y]F7<2>" } },
        StructureCase { "ResultEndingWithAParagraphMarkEndsInThatParagraph",
            "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a\\par}}b", { "[F88a<2>]F88", "b<2>" } },
        StructureCase { "ResultOverTwoParagraphs",
            "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a\\par b}}c", { "[F88a<2>", "b]F88c<2>" } },
        StructureCase { "FieldInSkippedTextIsSkipped",
            "a{\\deleted {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}b", { "ab<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Starts and ends are paired by name and not by nesting, so ranges may overlap: x covers "ab" and
// y covers "bc". Names match without regard to case, so M counts as a second m: its codes are
// dropped and its text stays. An end at the start of a paragraph moves back behind the previous
// mark only when the bookmark began earlier; an empty bookmark stays where it is.
INSTANTIATE_TEST_SUITE_P(Bookmarks, RtfStructureText,
    ::testing::Values(
        StructureCase { "Range", "a{\\*\\bkmkstart m}b{\\*\\bkmkend m}c", { "a[B:mb]B:mc<2>" } },
        StructureCase { "EndAtTheNextParagraphStartMovesBack", "{\\*\\bkmkstart m}a\\par {\\*\\bkmkend m}b",
            { "[B:ma<2>]B:m", "b<2>" } },
        StructureCase { "EmptyBookmarkInAnEmptyParagraphStays", "a\\par {\\*\\bkmkstart m}{\\*\\bkmkend m}b",
            { "a<2>", "[B:m]B:mb<2>" } },
        StructureCase { "SecondBookmarkOfTheSameNameIsNotMade",
            "{\\*\\bkmkstart m}a{\\*\\bkmkend m}{\\*\\bkmkstart M}b{\\*\\bkmkend M}", { "[B:ma]B:mb<2>" } },
        StructureCase { "EndWithoutStartIsIgnored", "a{\\*\\bkmkend m}b", { "ab<2>" } },
        StructureCase { "EndsMatchTheirOwnStarts",
            "{\\*\\bkmkstart x}a{\\*\\bkmkstart y}b{\\*\\bkmkend x}c{\\*\\bkmkend y}",
            { "[B:xa[B:yb]B:xc]B:y<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// A row end is a paragraph of its own, "<5>", after the cells. The row is filled up to its
// definitions: three \cellx with two \cell give an extra empty "<4>". Text still open at \row
// becomes the last cell instead of being lost, and a row with no cells at all leaves no "<5>"
// behind.
INSTANTIATE_TEST_SUITE_P(Tables, RtfStructureText,
    ::testing::Values(
        StructureCase { "TwoCells", "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard c",
            { "a<4>", "b<4>", "<5>", "c<2>" } },
        StructureCase { "MissingCellEndIsAdded",
            "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row\\pard c",
            { "a<4>", "b<4>", "<4>", "<5>", "c<2>" } },
        StructureCase { "TextBeforeTheRowEndIsACell",
            "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\row\\pard c",
            { "a<4>", "b<4>", "<5>", "c<2>" } },
        StructureCase { "RowWithoutCellsClosesNothing", "\\trowd\\row a", { "a<2>" } },
        // A table nested in a cell keeps each of its cells as a paragraph of the outer cell, and the
        // text written for readers without nested tables is not shown as well.
        StructureCase { "NestedCellsBecomeParagraphsOfTheOuterCell",
            "\\trowd\\cellx5000\\pard\\intbl\\itap2 A\\nestcell B\\nestcell"
            "{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables FALLBACK\\par}"
            "\\pard\\intbl\\itap1 C\\cell\\row\\pard d",
            { "A<2>", "B<2>", "C<4>", "<5>", "d<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// For tests that look past the story text, at marks, formats, rows and sections; they need no
// table of cases.
class RtfStructure : public test::ImportTest { };

TEST_F(RtfStructure, FieldInstructionIsCleanedAndStored)
{
    // The doubled backslash in the RTF is an escaped one, so the instruction holds a single "\*".
    // Leading blanks go and the field name is put in capitals. The space after \tab only ends that
    // word, so the stored text ends with the tab itself.
    auto loaded = LoadMemory("{\\rtf1 {\\field{\\*\\fldinst { page \\\\* roman\\tab }}{\\fldrslt ii}}}", 0);
    ASSERT_TRUE(loaded.ok);
    const auto fields = MarksOfKind(*loaded.doc, mkField);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->FieldType, ftPage);
    EXPECT_EQ(fields[0]->Text, u"PAGE \\* roman\t");
}

TEST_F(RtfStructure, SymbolWithoutResultShowsItsCharacterInItsFont)
{
    // With no result to show, the field makes its own content from the instruction: code 183 is
    // U+00B7, and \f names the font it is set in.
    auto loaded = LoadMemory(
        "{\\rtf1 a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt }}b}", 0);
    ASSERT_TRUE(loaded.ok);
    const TPar& par = *loaded.doc->Pars[0];
    EXPECT_EQ(Describe(par), "a[F57\u00b7]F57b");
    const THandle symbol = FontManager()->FindOrAddFont(u"Symbol", kDefaultCharSet).Handle;
    // Codes take no room in character offsets: "a" is 0, the symbol 1 and "b" 2. The next check
    // makes sure the symbol's font does not run on into the text after the field.
    EXPECT_EQ(par.CharFormatAt(1)[csFont], int32_t(symbol));
    EXPECT_EQ(par.CharFormatAt(2)[csFont], par.CharFormatAt(0)[csFont]);
}

// Text that names no font, and text after \plain, is in the font the header's \deff names (files of
// other programs often make a sans font the default and never name it again).
TEST_F(RtfStructure, TextWithoutAFontIsInTheDefaultFont)
{
    const auto file = temp / "deff.rtf";
    // \deff may stand before the font table or after it. In the first header, font 1 is not yet
    // known when \deff1 is read, so the number has to be matched with the table later.
    for (const char* header :
        { "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\\deff1" }) {
        test::WriteBytes(file, std::string(header) + "plain {\\f0 serif} {\\b\\plain again}\\par}");
        auto loaded = test::LoadFile(file);
        ASSERT_TRUE(loaded.ok) << header;
        const TPar& par = *loaded.doc->Pars[0];
        const THandle arial = FontManager()->FindOrAddFont(u"Arial", kAnsiCharSet).Handle;
        const THandle times = FontManager()->FindOrAddFont(u"Times New Roman", kAnsiCharSet).Handle;
        // Offsets in "plain serif again": 0 to 5 are "plain " without a font, 6 to 10 "serif" in
        // \f0, and 12 to 16 "again" after \plain. So 0, 7 and 13 each fall inside a different run.
        EXPECT_EQ(par.CharFormatAt(0)[csFont], int32_t(arial)) << header;
        EXPECT_EQ(par.CharFormatAt(7)[csFont], int32_t(times)) << header;
        EXPECT_EQ(par.CharFormatAt(13)[csFont], int32_t(arial)) << header;
    }
}

// "\\box" gives a paragraph four equal sides; a side with words of its own keeps them.
TEST_F(RtfStructure, BoxBorderGivesFourSides)
{
    const auto file = temp / "box.rtf";
    // Border words after \box apply to all four sides until a word such as \brdrb picks one. In
    // the second paragraph \brdrw10 sets every side and the later \brdrw30 only the bottom, which
    // gives 10 on the left and 30 below.
    test::WriteBytes(file,
        "{\\rtf1\\ansi a\\par\\pard\\box\\brdrs\\brdrw10\\brsp20 boxed\\par"
        "\\pard\\box\\brdrs\\brdrw10\\brdrb\\brdrdb\\brdrw30 bottom\\par\\pard plain\\par}");
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const TBorderSet& boxed = GetBorderSet(loaded.doc->Pars[1]->Format.Get(ppBorders));
    for (int side : { bsLeft, bsTop, bsRight, bsBottom }) {
        EXPECT_NE(boxed.Sides[side].Style, kNoBorderStyle) << side;
        EXPECT_EQ(boxed.Sides[side].Width, 10) << side;
        EXPECT_EQ(boxed.Sides[side].Spacing, 20) << side;
    }
    // The line between paragraphs of equal borders is not a side of the box, so \box must leave it
    // unset.
    EXPECT_EQ(boxed.Sides[bsBetween].Style, kNoBorderStyle);
    const TBorderSet& mixed = GetBorderSet(loaded.doc->Pars[2]->Format.Get(ppBorders));
    EXPECT_EQ(mixed.Sides[bsLeft].Width, 10);
    EXPECT_EQ(mixed.Sides[bsBottom].Width, 30);
    // \pard clears the borders; without that the box would carry on into the plain paragraph.
    EXPECT_EQ(GetBorderSet(loaded.doc->Pars[3]->Format.Get(ppBorders)).Sides[bsTop].Style, kNoBorderStyle);
}

TEST_F(RtfStructure, LinkedPictureWithoutResultGetsAWhitePlaceholder)
{
    // Unlike an empty HYPERLINK, this field is kept: a picture is put between its codes, so the
    // link still has something visible to stand on.
    auto loaded = LoadMemory("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}{\\fldrslt }}}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Describe(*loaded.doc->Pars[0]), "[F67<pic>]F67");
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    TShape& shape = *loaded.doc->Shapes[0];
    EXPECT_EQ(shape.Props.NaturalWidth, 1440);
    EXPECT_EQ(shape.Props.NaturalHeight, 1440);
    EXPECT_TRUE(IsBlankPlaceholderPicture(shape));
}

TEST_F(RtfStructure, ContentsAndIndexFieldsAreNotMadeInHeaders)
{
    // The TOC field leaves its result "t" as plain text, while PAGE is still made, so "[F331]F33"
    // is a page field showing "1". The bookmark codes are dropped in the header as well, and only
    // the text x between them remains.
    auto loaded = LoadMemory("{\\rtf1 {\\header {\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt "
                             "t}}{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"
                             "{\\*\\bkmkstart h}x{\\*\\bkmkend h}\\par}body}",
        0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(
        DescribeStory(*loaded.doc, stHeadersFooters), std::vector<std::string>({ "[Ht[F331]F33x<2>]H" }));
}

TEST_F(RtfStructure, IndexEntryBecomesAnEmptyXeField)
{
    // The entry is rebuilt as an XE instruction. "\:" turns into a plain colon, and quotes inside
    // the entry get a backslash so that they do not end the quoted text. The switches come in the
    // writer's order and not the file's: \txe stands before \rxe here, yet \r is written before
    // \t. The empty \yxe gives no \y switch.
    auto loaded = LoadMemory(
        "{\\rtf1 a{\\xe {\\v Main\\:sub \"q\"}{\\txe see x}{\\rxe range}{\\yxe}\\bxe\\ixe}b}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Describe(*loaded.doc->Pars[0]), "a[F4]F4b");
    const auto fields = MarksOfKind(*loaded.doc, mkField);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->Text, u"XE \"Main:sub \\\"q\\\"\" \\r \"range\" \\t \"see x\" \\b \\i");
}

TEST_F(RtfStructure, IndexEntryWithReading)
{
    // Here \yxe stands outside a group and its reading is in the hidden group that follows, so
    // that second \v text must go to \y and not be joined to the entry.
    auto loaded = LoadMemory("{\\rtf1 {\\xe {\\v Entry}\\yxe {\\v reading}}}", 0);
    ASSERT_TRUE(loaded.ok);
    const auto fields = MarksOfKind(*loaded.doc, mkField);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->Text, u"XE \"Entry\" \\y \"reading\"");
}

TEST_F(RtfStructure, FootnoteGoesToItsStoryWithLinkedMarks)
{
    // The note is nested inside the superscript group of its own number. The reader has to leave
    // the main story, read the note into another one, and return to the middle of that group with
    // the formats it had.
    auto loaded = LoadMemory(
        "{\\rtf1 a{\\super\\chftn{\\footnote \\pard\\plain {\\super\\chftn} Note\\par second}}b\\par}", 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(DescribeStory(doc, stMain), std::vector<std::string>({ "a[R<16>]Rb<2>" }));
    // One pair of note codes covers both paragraphs. "second" has no \par in the file and is given
    // its mark when the note's group ends.
    EXPECT_EQ(DescribeStory(doc, stFootnotes), std::vector<std::string>({ "[N<16> Note<2>", "second<2>]N" }));
    EXPECT_EQ(doc.StoryCounts[stEndnotes], 0);
    const auto refs = MarksOfKind(doc, mkNoteReference);
    const auto texts = MarksOfKind(doc, mkNoteText);
    ASSERT_EQ(refs.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    // The link must go both ways, so that the text can be reached from the reference and the
    // reference from the text.
    EXPECT_EQ(refs[0]->Partner, texts[0]);
    EXPECT_EQ(texts[0]->Partner, refs[0]);
    EXPECT_TRUE(refs[0]->MarkFlags & mfAutoNumbered);
    EXPECT_EQ(texts[0]->NoteFlags, 0);
    // The ranges follow the codes: the reference covers its number, the note text its paragraphs.
    EXPECT_EQ(refs[0]->Range.Start.Par, 0);
    // Offset 0 is "a" and offset 1 the automatic number, so the reference runs from 1 to 2; the
    // codes themselves count for nothing.
    EXPECT_EQ(refs[0]->Range.Start.Offset, 1);
    EXPECT_EQ(refs[0]->Range.End.Offset, 2);
    EXPECT_EQ(texts[0]->Range.Start.Par, doc.FirstParOfStory(stFootnotes));
    EXPECT_EQ(texts[0]->Range.End.Par, doc.FirstParOfStory(stFootnotes) + 1);
    // The text after the note is not superscript: the note's group gave the formats back.
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(2)[csVertPos], 0);
}

TEST_F(RtfStructure, EndnotesAndCustomMarks)
{
    // A note without \chftn takes the character before it as a custom mark: "*" for the second
    // note and "+" for the third. The first has no character before it, so an automatic number is
    // made for it.
    auto loaded
        = LoadMemory("{\\rtf1 {\\footnote\\ftnalt end}x*{\\footnote foot}y+{\\footnote\\ftnalt end2}}", 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(DescribeStory(doc, stMain), std::vector<std::string>({ "[R<16>]Rx[R*]Ry[R+]R" }));
    EXPECT_EQ(DescribeStory(doc, stFootnotes), std::vector<std::string>({ "[Nfoot<2>]N" }));
    EXPECT_EQ(DescribeStory(doc, stEndnotes), std::vector<std::string>({ "[Nend<2>]N", "[Nend2<2>]N" }));
    const auto refs = MarksOfKind(doc, mkNoteReference);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_TRUE(refs[0]->MarkFlags & mfAutoNumbered);
    EXPECT_FALSE(refs[1]->MarkFlags & mfAutoNumbered);
    // \ftnalt sets this to 1 and sends the text to the endnote story; a plain footnote has 0. The
    // reference itself looks the same for both kinds.
    EXPECT_EQ(refs[0]->Partner->NoteFlags, 1);
    EXPECT_EQ(refs[1]->Partner->NoteFlags, 0);
}

TEST_F(RtfStructure, NoteReadsItsOwnTable)
{
    // The note opens while a cell of the outer row is still unfinished. The outer row's
    // definitions and cells must be put aside and brought back, or the note's \trowd would replace
    // them.
    auto loaded
        = LoadMemory("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a{\\footnote \\trowd\\cellx500\\cellx900"
                     "\\pard\\intbl n\\cell\\row\\pard x}\\cell\\row\\pard z}",
            0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The note's reference is the character before it, a custom mark.
    EXPECT_EQ(DescribeStory(doc, stMain), std::vector<std::string>({ "[Ra]R<4>", "<5>", "z" }));
    // The note's row defines two cells but marks only one, so the missing cell is added here too.
    EXPECT_EQ(
        DescribeStory(doc, stFootnotes), std::vector<std::string>({ "[Nn<4>", "<4>", "<5>", "x<2>]N" }));
    // Rows are listed in the order in which they end. The note's row ends first and is number 0,
    // and the outer row, which began earlier, is number 1 with its single edge at 1000.
    ASSERT_EQ(doc.Rows.size(), 2u);
    EXPECT_EQ(doc.Rows[0]->Format.CellCount, 2);
    EXPECT_EQ(doc.Rows[1]->Format.CellCount, 1);
    EXPECT_EQ(doc.Rows[1]->Format.Cells[0].Right, 1000);
}

TEST_F(RtfStructure, FootnoteInAHeaderIsSkipped)
{
    // Both halves of the note must go, its text and its reference; the "h" before it stays
    // ordinary text and does not become a custom mark.
    auto loaded = LoadMemory("{\\rtf1 {\\header h{\\footnote x}\\par}body}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stHeadersFooters), std::vector<std::string>({ "[Hh<2>]H" }));
    EXPECT_EQ(loaded.doc->StoryCounts[stFootnotes], 0);
    EXPECT_TRUE(MarksOfKind(*loaded.doc, mkNoteReference).empty());
}

struct HeaderCase {
    // The control word without its backslash; it also serves as the test's name.
    const char* word;
    // A pointer to a member of TSection: it names the slot the word must fill, and is applied to
    // the loaded section with ".*".
    TField* TSection::*slot;
};

// A bookmark's range is found from its codes wherever they stand in a paragraph: at its start, in
// the middle of long text, at its very end, and in a paragraph after others without marks.
TEST_F(RtfStructure, BookmarkRangesFollowTheirCodesAnywhereInTheParagraph)
{
    // Covers 27 documents. With 5 before and 3 inside, the range must run from offset 5 to 8. With
    // nothing inside, start and end are equal and the bookmark still exists. The paragraph is
    // number 1 because "plain" comes first.
    for (int before : { 0, 5, 40 }) {
        for (int inside : { 0, 3, 33 }) {
            for (int after : { 0, 1, 21 }) {
                const std::string rtf = "{\\rtf1 plain\\par " + std::string(size_t(before), 'a')
                    + "{\\*\\bkmkstart m}" + std::string(size_t(inside), 'b') + "{\\*\\bkmkend m}"
                    + std::string(size_t(after), 'c') + "\\par end}";
                auto loaded = LoadMemory(rtf, 0);
                ASSERT_TRUE(loaded.ok);
                const auto marks = MarksOfKind(*loaded.doc, mkBookmark);
                ASSERT_EQ(marks.size(), 1u) << rtf;
                EXPECT_EQ(marks[0]->Range.Start.Par, 1) << rtf;
                EXPECT_EQ(marks[0]->Range.Start.Offset, before) << rtf;
                EXPECT_EQ(marks[0]->Range.End.Par, 1) << rtf;
                EXPECT_EQ(marks[0]->Range.End.Offset, before + inside) << rtf;
            }
        }
    }
}

class RtfHeaderSlots : public test::ImportTest, public ::testing::WithParamInterface<HeaderCase> { };

TEST_P(RtfHeaderSlots, HeaderGoesToItsSlotAndStory)
{
    const HeaderCase& c = GetParam();
    auto loaded = LoadMemory(std::string("{\\rtf1 {\\") + c.word + " Head\\par}body\\par}", 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The paragraph mark that ends the header leaves no empty paragraph behind.
    EXPECT_EQ(DescribeStory(doc, stHeadersFooters), std::vector<std::string>({ "[HHead<2>]H" }));
    EXPECT_EQ(DescribeStory(doc, stMain), std::vector<std::string>({ "body<2>" }));
    const auto marks = MarksOfKind(doc, mkHeaderFooter);
    ASSERT_EQ(marks.size(), 1u);
    const TSection& section = *doc.Sections.front();
    EXPECT_EQ(section.*c.slot, marks[0]);
    // Counting the filled slots shows that the header went to its own slot and to no other; the
    // check above alone would not notice a second copy.
    int filled = 0;
    for (TField* TSection::*slot : { &TSection::EvenHeader, &TSection::Header, &TSection::EvenFooter,
             &TSection::Footer, &TSection::FirstHeader, &TSection::FirstFooter })
        filled += section.*slot != nullptr;
    EXPECT_EQ(filled, 1);
}

// Eight words share six slots. The left-page words fill the even slots, the plain and right-page
// words both fill the ordinary one, and the words ending in f fill those of the first page.
INSTANTIATE_TEST_SUITE_P(Words, RtfHeaderSlots,
    ::testing::Values(HeaderCase { "headerl", &TSection::EvenHeader },
        HeaderCase { "header", &TSection::Header }, HeaderCase { "headerr", &TSection::Header },
        HeaderCase { "footerl", &TSection::EvenFooter }, HeaderCase { "footer", &TSection::Footer },
        HeaderCase { "footerr", &TSection::Footer }, HeaderCase { "headerf", &TSection::FirstHeader },
        HeaderCase { "footerf", &TSection::FirstFooter }),
    [](const auto& info) { return std::string(info.param.word); });

TEST_F(RtfStructure, HeaderWithoutFinalMarkGetsOneAndKeepsItsText)
{
    // "two" has no \par, so the group's end has to close that paragraph before the end code is
    // placed. A header that already ends with \par gets no second mark.
    auto loaded = LoadMemory("{\\rtf1 {\\footer one\\par two}body}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(
        DescribeStory(*loaded.doc, stHeadersFooters), std::vector<std::string>({ "[Hone<2>", "two<2>]H" }));
}

TEST_F(RtfStructure, HeadersOfTheSecondSectionBelongToIt)
{
    // A header belongs to the section being read when it appears. The first stands before \sect
    // and the second after it, so neither may replace the other.
    auto loaded = LoadMemory("{\\rtf1 {\\header one\\par}a\\sect {\\header two\\par}b}", 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Sections.size(), 2u);
    ASSERT_NE(doc.Sections[0]->Header, nullptr);
    ASSERT_NE(doc.Sections[1]->Header, nullptr);
    // Range.Start.Par is an index into the paragraphs of the whole document, not of the header
    // story, so it can be used on doc.Pars directly.
    EXPECT_EQ(Describe(*doc.Pars[size_t(doc.Sections[0]->Header->Range.Start.Par)]), "[Hone<2>]H");
    EXPECT_EQ(Describe(*doc.Pars[size_t(doc.Sections[1]->Header->Range.Start.Par)]), "[Htwo<2>]H");
}

TEST_F(RtfStructure, SeparatorsWithoutTheirCharacterAreHidden)
{
    // Either separator character will do, \chftnsep or \chftnsepc, and it may stand in a group
    // inside the separator. Both separators have one here, which gives 3; in the second document
    // neither has, which gives 0.
    auto kept = LoadMemory("{\\rtf1 {\\*\\ftnsep \\chftnsep\\par}{\\*\\aftnsep {\\chftnsepc}}x}", 0);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(DocLoadInfo(*kept.doc).NoteSeparators, 3);
    auto hidden = LoadMemory("{\\rtf1 {\\*\\ftnsep \\par}{\\*\\aftnsep {x}}x}", 0);
    ASSERT_TRUE(hidden.ok);
    EXPECT_EQ(DocLoadInfo(*hidden.doc).NoteSeparators, 0);
    // The hidden separator holds an x of its own. A single "x" in the main story shows that this
    // text did not slip into the body.
    EXPECT_EQ(DescribeStory(*hidden.doc, stMain), std::vector<std::string>({ "x" }));
}

TEST_F(RtfStructure, OneCellDefinitionForThreeCells)
{
    // Cells without a definition are placed 720 apart from the last defined edge: 2000, then 2720,
    // then 3440.
    auto loaded
        = LoadMemory("{\\rtf1 \\trowd\\cellx2000\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard x}", 0);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 1u);
    const TRowFormat& row = loaded.doc->Rows[0]->Format;
    ASSERT_EQ(row.CellCount, 3);
    EXPECT_EQ(row.Cells[0].Right, 2000);
    EXPECT_EQ(row.Cells[1].Right, 2720);
    EXPECT_EQ(row.Cells[2].Right, 3440);
}

TEST_F(RtfStructure, OneWideCellDefinitionIsSharedByTheCellsWithout)
{
    // Converters write one definition for a whole row of cells; cells 720 twips apart beyond its
    // right edge would stand beside the page, so the cells share the defined width.
    auto loaded = LoadMemory("{\\rtf1 \\trowd\\cellx1000\\cellx9000\\pard\\intbl a\\cell b\\cell c\\cell "
                             "d\\cell e\\cell\\row\\pard x}",
        0);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Rows.size(), 1u);
    const TRowFormat& row = loaded.doc->Rows[0]->Format;
    ASSERT_EQ(row.CellCount, 5);
    // The first cell keeps its edge at 1000. The last definition spans 1000 to 9000, and the four
    // cells left share those 8000, so each is 2000 wide and the last one ends exactly at 9000.
    const int32_t rights[] = { 1000, 3000, 5000, 7000, 9000 };
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(row.Cells[i].Right, rights[i]) << i;
}

TEST_F(RtfStructure, AtMostSixtyThreeCells)
{
    std::string rtf = "{\\rtf1 \\trowd";
    // One definition and one cell more than a row can hold, with edges at 100, 200 and so on up to
    // 6400, so a cell's number can be read from its edge.
    for (int i = 1; i <= 64; ++i)
        rtf += "\\cellx" + std::to_string(i * 100);
    rtf += "\\pard\\intbl ";
    for (int i = 1; i <= 64; ++i)
        rtf += "c" + std::to_string(i) + "\\cell ";
    rtf += "\\row\\pard x}";
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Rows.size(), 1u);
    EXPECT_EQ(doc.Rows[0]->Format.CellCount, 63);
    // Index 62 is the 63rd cell, with its edge at 63 * 100. The definition at 6400 is dropped and
    // does not overwrite the last one kept.
    EXPECT_EQ(doc.Rows[0]->Format.Cells[62].Right, 6300);
    const auto main = DescribeStory(doc, stMain);
    // 63 cells, the paragraph of the 64th, the row end and the final "x" make 66.
    ASSERT_EQ(main.size(), 66u);
    EXPECT_EQ(main[62], "c63<4>");
    // The 64th cell mark ends a plain paragraph, which the row then closes as a table paragraph.
    EXPECT_EQ(main[63], "c64<2>");
    EXPECT_EQ(main[64], "<5>");
}

TEST_F(RtfStructure, RowAndCellProperties)
{
    // The colour table starts with an empty entry, so index 1 is red and index 2 blue. Colours are
    // stored with red in the lowest byte, which makes red 0x0000FF and blue 0xFF0000 in the checks
    // below.
    auto loaded
        = LoadMemory("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                     "\\trowd\\trqc\\trleft-108\\trrh-400\\trgaph90\\trpaddt20\\trpaddb30\\trhdr\\trkeep"
                     "\\trftsWidth2\\trwWidth2500\\trcbpat2"
                     "\\clvmgf\\clvertalc\\clcbpat1\\clpadl15\\clbrdrt\\brdrs\\brdrw15\\brdrcf2\\clbrdrb\\brd"
                     "rnone\\cellx1500"
                     "\\clvmrg\\clshdng5000\\clrltvwdth\\clpadt108\\cellx3000"
                     "\\pard\\intbl a\\cell b\\cell\\row"
                     "\\pard\\intbl c\\cell d\\cell\\row\\pard e}",
            0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Rows.size(), 2u);
    const TRowFormat& row = doc.Rows[0]->Format;
    EXPECT_EQ(row.Align, 1);
    EXPECT_EQ(row.Left, -108);
    // The sign must survive: in RTF a negative row height means exactly this height, and a
    // positive one at least this height.
    EXPECT_EQ(row.Height, -400);
    // The order is left, top, right, bottom. \trgaph90 gives both left and right, while \trpaddt
    // and \trpaddb set the other two.
    EXPECT_EQ(row.Margins[0], 90);
    EXPECT_EQ(row.Margins[1], 20);
    EXPECT_EQ(row.Margins[2], 90);
    EXPECT_EQ(row.Margins[3], 30);
    EXPECT_EQ(row.HeaderRow, 1);
    EXPECT_EQ(row.CantSplit, 1);
    // \trftsWidth2 makes the width a share of the page, in fiftieths of a percent, so 2500 is 50%.
    EXPECT_EQ(row.WidthPct, 2500);
    EXPECT_EQ(row.BackColor, 0xFF0000);
    const TCellFormat& first = row.Cells[0];
    EXPECT_EQ(first.Right, 1500);
    EXPECT_EQ(first.MergeFirst, 1);
    // The first cell of a merged run carries both flags and the cells after it only Merged, so
    // Merged alone does not tell where a run starts.
    EXPECT_EQ(first.Merged, 1);
    EXPECT_EQ(first.VAlign, 1);
    EXPECT_EQ(first.BackColor, 0x0000FF);
    EXPECT_EQ(first.Padding[1], 15);
    // A padding the file does not give stays marked as unset, which is different from a padding of
    // zero.
    EXPECT_EQ(first.Padding[0], kUnset32);
    EXPECT_EQ(first.Borders[bsTop].Style, 1);
    EXPECT_EQ(first.Borders[bsTop].Width, 15);
    EXPECT_EQ(first.Borders[bsTop].Colour, 0xFF0000);
    EXPECT_EQ(first.Borders[bsBottom].Style, kNoBorderStyle);
    const TCellFormat& second = row.Cells[1];
    EXPECT_EQ(second.Right, 3000);
    EXPECT_EQ(second.MergeFirst, 0);
    EXPECT_EQ(second.Merged, 1);
    EXPECT_EQ(second.ShadingPct, 5000);
    EXPECT_EQ(second.RelWidth, 1);
    // The padding words are swapped in files: "clpadl" is the top, "clpadt" the left padding.
    EXPECT_EQ(second.Padding[0], 108);
    EXPECT_EQ(second.Padding[1], kUnset32);
    // The second row has no definition of its own: it takes the first row's.
    EXPECT_TRUE(RowFormatsEqual(doc.Rows[1]->Format, row));
}

// True when every cell slot past the row's cells is zero, as in a row record made new, and the row
// holds no more cells than it has.
bool SpareSlotsAreZero(const TRowFormat& row)
{
    // Compares the spare cells byte by byte, so a leftover in any field is found, not only in
    // those a format comparison looks at.
    for (int32_t k = row.CellCount; k < kCellSlots; ++k)
        if (std::memcmp(&row.Cells[k], &TRowCells::ZeroCell(), sizeof(TCellFormat)) != 0)
            return false;
    // Slots that are not held can still be read and give zero, so the loop alone would not notice
    // a row that stores needless empty cells.
    return row.Cells.Held() <= row.CellCount;
}

TEST_F(RtfStructure, RowRecordsKeepNothingOfWiderRowsOrOfANotesTable)
{
    // A wide shaded row, a narrower row, then that row again with a note holding a wider table of
    // its own: no row may keep cells of the row before, nor of the note's table.
    auto loaded
        = LoadMemory("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                     "\\trowd\\clcbpat1\\cellx1000\\clcbpat1\\cellx2000\\cellx3000\\cellx4000"
                     "\\pard\\intbl a\\cell b\\cell c\\cell d\\cell\\row"
                     "\\trowd\\cellx1500\\cellx3000\\pard\\intbl e\\cell f\\cell\\row"
                     "\\trowd\\cellx1500\\cellx3000\\pard\\intbl g{\\footnote \\trowd\\cellx500\\cellx900"
                     "\\cellx1300\\pard\\intbl n\\cell o\\cell p\\cell\\row\\pard x}\\cell h\\cell\\row"
                     "\\pard z}",
            0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The note's row is added when the note is read, before the row holding the note ends.
    ASSERT_EQ(doc.Rows.size(), 4u);
    const TRowFormat& wide = doc.Rows[0]->Format;
    const TRowFormat& narrow = doc.Rows[1]->Format;
    const TRowFormat& noteRow = doc.Rows[2]->Format;
    const TRowFormat& withNote = doc.Rows[3]->Format;
    EXPECT_EQ(wide.CellCount, 4);
    EXPECT_EQ(wide.Cells[1].BackColor, 0x0000FF);
    EXPECT_EQ(narrow.CellCount, 2);
    EXPECT_EQ(narrow.Cells[1].Right, 3000);
    // The note's row is wider than the row around it, so cells left over from it would show in the
    // third slot of the outer row, which must be empty.
    EXPECT_EQ(noteRow.CellCount, 3);
    EXPECT_EQ(noteRow.Cells[2].Right, 1300);
    for (const auto& row : doc.Rows)
        EXPECT_TRUE(SpareSlotsAreZero(row->Format)) << "row " << row->Format.CellCount;
    EXPECT_TRUE(RowFormatsEqual(withNote, narrow));
}

TEST_F(RtfStructure, TableInAHeaderKeepsTheParagraphAfterIt)
{
    // The paragraph after the table is empty but must stay. The rule that a header's last \par
    // leaves no empty paragraph applies to text, not to a mark that follows a row end.
    auto loaded
        = LoadMemory("{\\rtf1 {\\header \\trowd\\cellx1000\\pard\\intbl h\\cell\\row\\pard\\par}body}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(
        DescribeStory(*loaded.doc, stHeadersFooters), std::vector<std::string>({ "[Hh<4>", "<5>", "<2>]H" }));
}

} // namespace
} // namespace vel
