// The DOCX reader through the load method: small packages written as files, read as the program
// reads them, and the document they give: text, fields, bookmarks, notes, sections, headers,
// styles, lists and settings.
#include "../ImportTestSupport.h"
#include "DocxTestSupport.h"

#include "containers/xml/Xml.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"

#include <tuple>

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::DescribeStory;
using test::TDocxPackage;
using test::WmlPart;

// Fixture for the reader tests: a package is written to a file and read back through the load
// method, with the formats and messages that the base fixture sets up. The classes for bodies and
// for tab widths derive from it to share Load.
class DocxTest : public test::ImportTest {
protected:
    // The package goes to the file as it is given, with nothing added. A failed write is noted
    // with EXPECT, since a function that returns a value can't use ASSERT, and the load then fails
    // in the test that called.
    test::TLoaded Load(const TDocxPackage& package)
    {
        const auto file = temp / "test.docx";
        EXPECT_TRUE(test::WriteDocx(file, package));
        return test::LoadFile(file);
    }

    // Collects the marks of one kind in the order the document holds them. Empty places in the
    // list are passed over. The pointers belong to the document, so they must not be used once it
    // is gone.
    std::vector<TField*> Marks(const TDoc& doc, int kind)
    {
        std::vector<TField*> marks;
        for (const auto& mark : doc.Marks)
            if (mark && mark->Kind == kind)
                marks.push_back(mark.get());
        return marks;
    }
};

// A body and the main story it gives, paragraph by paragraph.
struct BodyCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores and has to
    // be unique within its suite.
    const char* name;
    std::string body;
    std::vector<std::string> main;
};

// One test body for all the suites below, which differ in the part of the format that their cases
// write.
class DocxBody : public DocxTest, public ::testing::WithParamInterface<BodyCase> { };

// Besides the text it checks that reading was quiet: no case, however odd its XML, may show a
// message.
TEST_P(DocxBody, GivesMainStory)
{
    const BodyCase& c = GetParam();
    auto loaded = Load({ .body = c.body });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), c.main);
    EXPECT_TRUE(messages.shown.empty());
}

// P, R and T nest to a paragraph with a run with text. Properties can be put in front of the
// content by hand, as w:pPr inside P or w:rPr inside R.
std::string P(const std::string& runs)
{
    return "<w:p>" + runs + "</w:p>";
}

std::string R(const std::string& content)
{
    return "<w:r>" + content + "</w:r>";
}

// Spaces are preserved so that a case can test them; a case about trimming has to write its own
// w:t element. The text is not escaped.
std::string T(const std::string& text)
{
    return "<w:t xml:space=\"preserve\">" + text + "</w:t>";
}

// One of the three characters that frame a complex field: begin, separate or end. Each stands in a
// run of its own, so a field can be spread over runs and paragraphs.
std::string Char(const std::string& type)
{
    return R("<w:fldChar w:fldCharType=\"" + type + "\"/>");
}

// A piece of a field's instruction. Its spaces are preserved, and several pieces in a row make up
// one instruction.
std::string Instr(const std::string& text)
{
    return R("<w:instrText xml:space=\"preserve\">" + text + "</w:instrText>");
}

// Special characters appear as codes in angle brackets: tab is 9, the no-break space 11, the
// no-break hyphen 12, the soft hyphen 15, a line break 7, a page break 8, a column break 6. The
// literal with the no-break space is split in two, because the c after it would otherwise be read
// as another digit of the hex escape. In the trimming case the plain element loses both its spaces
// and the preserved one keeps them, which gives a, space, b, space. The symbol F04A appears as its
// three UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(Text, DocxBody,
    ::testing::Values(BodyCase { "TwoParagraphs", P(R(T("a"))) + P(R(T("b"))), { "a<2>", "b<2>" } },
        // A document some writers split into several bodies is read whole.
        BodyCase { "SeveralBodiesAreReadOneAfterAnother",
            P(R(T("a"))) + "</w:body><w:body>" + P(R(T("b"))) + "</w:body><w:body>" + P(R(T("c"))),
            { "a<2>", "b<2>", "c<2>" } },
        BodyCase { "TabAndNoBreakSpaceInTextAreSpecial",
            P(R(T("a\tb\xC2\xA0"
                  "c"))),
            { "a<9>b<11>c<2>" } },
        BodyCase { "RunElementsAreSpecial",
            P(R(T("a") + "<w:tab/><w:noBreakHyphen/><w:softHyphen/><w:cr/>" + T("b"))),
            { "a<9><12><15><7>b<2>" } },
        BodyCase { "TextIsTrimmedUnlessPreserved", P(R("<w:t> a </w:t>") + R(T(" b "))), { "a b <2>" } },
        BodyCase { "PageAndColumnBreaks",
            P(R(T("a") + "<w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br/>")), { "a<8><6><7><2>" } },
        BodyCase { "SymbolIsItsCharacter", P(R("<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>")),
            { "\xEF\x81\x8A<2>" } },
        BodyCase { "DeletedTextIsNotRead",
            P(R(T("a")) + "<w:del w:id=\"1\"><w:r><w:delText>x</w:delText></w:r></w:del>"
                + "<w:ins w:id=\"2\">" + R(T("b")) + "</w:ins>"),
            { "ab<2>" } },
        BodyCase { "ContentControlsPassTheirContent",
            "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + P(R(T("a")))
                + "</w:sdtContent></w:sdt>",
            { "a<2>" } },
        BodyCase { "OnlyTheFirstAlternativeIsRead",
            P("<mc:AlternateContent><mc:Choice Requires=\"wps\">" + R(T("a")) + "</mc:Choice><mc:Fallback>"
                + R(T("b")) + "</mc:Fallback></mc:AlternateContent>"),
            { "a<2>" } },
        BodyCase { "RubyTextIsLeftOutAboveItsBase",
            P(R("<w:ruby><w:rubyPr/><w:rt>" + R(T("top")) + "</w:rt><w:rubyBase>" + R(T("base"))
                + "</w:rubyBase></w:ruby>")),
            { "base<2>" } },
        BodyCase { "ParagraphInParagraphIsLeftOut", P(R(T("a")) + P(R(T("b")))), { "a<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// The w:del element stands in the run properties of the paragraph's own mark, so it deletes the
// mark alone; the runs passed in stay unless they are wrapped in Deleted as well.
std::string DeletedMark(const std::string& runs)
{
    return "<w:p><w:pPr><w:rPr><w:del w:id=\"7\" w:author=\"A\" "
           "w:date=\"2020-01-01T00:00:00Z\"/></w:rPr></w:pPr>"
        + runs + "</w:p>";
}

// Deleted text is written in w:delText within w:del, as a tracked deletion stores it. The
// paragraph around it is not affected, which lets the cases delete text and mark separately.
std::string Deleted(const std::string& text)
{
    return "<w:del w:id=\"8\" w:author=\"A\"><w:r><w:delText xml:space=\"preserve\">" + text
        + "</w:delText></w:r></w:del>";
}

// A deleted paragraph mark goes with the deleted text: its paragraph joins the next one, and the
// paragraphs after it are read as they stand. A mark before a table, at the end of a cell or of the
// body stays.
INSTANTIATE_TEST_SUITE_P(TrackedDeletions, DocxBody,
    ::testing::Values(BodyCase { "DeletedParagraphGoesWhole",
                          P(R(T("one"))) + DeletedMark(Deleted("gone")) + P(R(T("two"))) + P(R(T("three"))),
                          { "one<2>", "two<2>", "three<2>" } },
        BodyCase { "DeletedMarkJoinsTwoParagraphs",
            DeletedMark(R(T("kept ")) + Deleted("cut")) + P(Deleted("cut ") + R(T("joined")))
                + P(R(T("after"))),
            { "kept joined<2>", "after<2>" } },
        BodyCase { "MarksDeletedOneAfterAnother",
            DeletedMark(R(T("a"))) + DeletedMark(R(T("b"))) + P(R(T("c"))), { "abc<2>" } },
        BodyCase { "DeletedMarkBeforeATableStays",
            DeletedMark(R(T("a"))) + "<w:tbl><w:tr><w:tc>" + P(R(T("x"))) + "</w:tc></w:tr></w:tbl>"
                + P(R(T("b"))),
            { "a<2>", "x<4>", "<5>", "b<2>" } },
        BodyCase { "DeletedMarkAtTheEndOfACellStays",
            "<w:tbl><w:tr><w:tc>" + DeletedMark(R(T("x"))) + "</w:tc><w:tc>" + P(R(T("y")))
                + "</w:tc></w:tr></w:tbl>" + P(R(T("b"))),
            { "x<4>", "y<4>", "<5>", "b<2>" } },
        BodyCase {
            "DeletedMarkOfTheLastParagraphStays", P(R(T("a"))) + DeletedMark(R(T("b"))), { "a<2>", "b<2>" } },
        // Moved text stands twice in the file: where it was (moveFrom) and where it went (moveTo).
        BodyCase { "MovedTextIsReadOnlyWhereItWent",
            P("<w:moveFrom w:id=\"1\" w:author=\"A\">" + R(T("moved ")) + "</w:moveFrom>" + R(T("stays "))
                + "<w:moveTo w:id=\"2\" w:author=\"A\">" + R(T("moved")) + "</w:moveTo>"),
            { "stays moved<2>" } },
        BodyCase { "ParagraphMovedAwayGoesWhole",
            P(R(T("one")))
                + "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"3\" w:author=\"A\"/></w:rPr></w:pPr>"
                  "<w:moveFrom w:id=\"4\" w:author=\"A\">"
                + R(T("gone")) + "</w:moveFrom></w:p>" + P(R(T("two"))) + P(R(T("gone"))),
            { "one<2>", "two<2>", "gone<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// A field is written as F and its type number, then its result, then the closing mark: F333 is
// type 33, PAGE, with the result 3. HYPERLINK is 88, IF 7 and TOC 13. An empty result is filled
// with a space, with or without a separate character. When the end stands before any text of its
// paragraph, the field closes after the previous paragraph's mark, so the next paragraph stays
// outside it. An unknown name leaves its result as plain text.
INSTANTIATE_TEST_SUITE_P(Fields, DocxBody,
    ::testing::Values(
        BodyCase { "Simple", P("<w:fldSimple w:instr=\" page \">" + R(T("3")) + "</w:fldSimple>"),
            { "[F333]F33<2>" } },
        BodyCase {
            "SimpleWithEmptyResultGetsASpace", P("<w:fldSimple w:instr=\"PAGE\"/>"), { "[F33 ]F33<2>" } },
        BodyCase { "Complex", P(Char("begin") + Instr(" PAGE ") + Char("separate") + R(T("3")) + Char("end")),
            { "[F333]F33<2>" } },
        BodyCase { "ComplexWithoutSeparateIsMadeAtItsEnd",
            P(R(T("a")) + Char("begin") + Instr("PAGE") + Char("end")), { "a[F33 ]F33<2>" } },
        BodyCase { "Nested",
            P(Char("begin") + Instr("HYPERLINK \"x\"") + Char("separate") + R(T("a")) + Char("begin")
                + Instr("PAGE") + Char("separate") + R(T("3")) + Char("end") + Char("end")),
            { "[F88a[F333]F33]F88<2>" } },
        // The nested field stays in the outer instruction (its result is no text of the document).
        BodyCase { "FieldInAnInstructionStaysInIt",
            P(Char("begin") + Instr("IF ") + Char("begin") + Instr("PAGE") + Char("separate") + R(T("1"))
                + Char("end") + Instr(" = 1 \"x\"") + Char("separate") + R(T("y")) + Char("end")),
            { "[F7y]F7<2>" } },
        BodyCase { "ResultOverTwoParagraphs",
            P(Char("begin") + Instr("TOC") + Char("separate") + R(T("a"))) + P(R(T("b")) + Char("end")),
            { "[F13a<2>", "b]F13<2>" } },
        BodyCase { "EndAtTheStartOfAParagraphEndsThePreviousOne",
            P(Char("begin") + Instr("TOC") + Char("separate") + R(T("a"))) + P(Char("end") + R(T("b"))),
            { "[F13a<2>]F13", "b<2>" } },
        BodyCase { "UnknownFieldKeepsItsResultAsText",
            P(Char("begin") + Instr("NOSUCH") + Char("separate") + R(T("r")) + Char("end")), { "r<2>" } },
        BodyCase { "PageNumberElement", P(R("<w:pgNum/>")), { "[F331]F33<2>" } },
        BodyCase { "HyperlinkWithAnAnchorOnly",
            P("<w:hyperlink w:anchor=\"m\">" + R(T("x")) + "</w:hyperlink>"), { "[F88x]F88<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Start and end belong together by their id, while the name must be unique without regard to case:
// M is the second m, so it is dropped, and its end with id 2 goes with it and must not close the
// first. An end that comes before any text of its paragraph moves back behind the previous
// paragraph's mark, as with fields.
INSTANTIATE_TEST_SUITE_P(Bookmarks, DocxBody,
    ::testing::Values(BodyCase { "Range",
                          P(R(T("a")) + "<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>" + R(T("b"))
                              + "<w:bookmarkEnd w:id=\"1\"/>" + R(T("c"))),
                          { "a[B:mb]B:mc<2>" } },
        BodyCase { "EndBeforeTheNextParagraphsTextEndsThePreviousOne",
            P("<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>" + R(T("a")))
                + P("<w:bookmarkEnd w:id=\"1\"/>" + R(T("b"))),
            { "[B:ma<2>]B:m", "b<2>" } },
        BodyCase { "SecondBookmarkOfTheSameNameIsDroppedWithItsEnd",
            P("<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>" + R(T("a")) + "<w:bookmarkEnd w:id=\"1\"/>"
                + "<w:bookmarkStart w:id=\"2\" w:name=\"M\"/>" + R(T("b")) + "<w:bookmarkEnd w:id=\"2\"/>"),
            { "[B:ma]B:mb<2>" } },
        BodyCase { "EndWithoutStartIsIgnored", P(R(T("a")) + "<w:bookmarkEnd w:id=\"9\"/>"), { "a<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Code 4 ends a cell and code 5 ends a row, which takes a paragraph of its own. A table inside a
// cell is flattened: x and y end with code 2 like plain paragraphs, and the last paragraph of the
// outer cell carries the 4. A page break in a cell becomes the line break 7. A row without cells
// leaves neither a row end nor a table.
INSTANTIATE_TEST_SUITE_P(Tables, DocxBody,
    ::testing::Values(
        BodyCase { "TwoCells",
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc>"
                + P(R(T("a"))) + "</w:tc><w:tc>" + P(R(T("b"))) + "</w:tc></w:tr></w:tbl>" + P(R(T("c"))),
            { "a<4>", "b<4>", "<5>", "c<2>" } },
        BodyCase { "TableInACellIsPlainParagraphs",
            "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc>" + P(R(T("x"))) + "</w:tc><w:tc>" + P(R(T("y")))
                + "</w:tc></w:tr></w:tbl>" + P(R(T("a"))) + "</w:tc></w:tr></w:tbl>" + P(""),
            { "x<2>", "y<2>", "a<4>", "<5>", "<2>" } },
        BodyCase { "PageBreakInACellIsALineBreak",
            "<w:tbl><w:tr><w:tc>" + P(R(T("a") + "<w:br w:type=\"page\"/>")) + "</w:tc></w:tr></w:tbl>"
                + P(""),
            { "a<7><4>", "<5>", "<2>" } },
        BodyCase { "RowWithoutCellsIsDropped", "<w:tbl><w:tr></w:tr></w:tbl>" + P(R(T("a"))), { "a<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the instruction kept in the field, which the body cases can't show: they print the type
// and the result.
TEST_F(DocxTest, FieldInstructionsAreCleanedAndKeptWithTheirType)
{
    // The instruction comes in two pieces with spaces around the name. They are joined, the outer
    // spaces go and the name is put in capitals, while the switch after it keeps its spelling. The
    // hyperlink has both a target through its relationship and an anchor, and both must end up in
    // one instruction.
    auto loaded = Load({ .body = P(Char("begin") + Instr(" page ") + Instr("\\* roman") + Char("separate")
                                     + R(T("ii")) + Char("end"))
            + P("<w:hyperlink r:id=\"rLink\" w:anchor=\"a\" w:tooltip=\"tip\">" + R(T("x"))
                + "</w:hyperlink>"),
        .relationships = { { "rLink", "http://example.com/", true } } });
    ASSERT_TRUE(loaded.ok);
    const auto fields = Marks(*loaded.doc, mkField);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->FieldType, ftPage);
    EXPECT_EQ(fields[0]->Text, u"PAGE \\* roman");
    EXPECT_EQ(fields[1]->FieldType, ftHyperlink);
    // Checked by what it contains, so the order of the target, the anchor switch and anything made
    // of the tooltip is left open.
    EXPECT_NE(fields[1]->Text.find(u"http://example.com/"), std::u16string::npos);
    EXPECT_NE(fields[1]->Text.find(u"\\l \"a\""), std::u16string::npos);
}

// Each reference in the text has its note in another story. Two footnotes and one endnote are
// referred to in the order footnote 1, endnote 5, footnote 2, so the sorting into stories is
// tested along with the links.
TEST_F(DocxTest, FootnoteAndEndnoteGoToTheirStories)
{
    // Three cases in one part: a separator note that holds an empty paragraph and no separator
    // element, a normal note that begins with its own number, and a note with no content at all.
    const std::string notes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
                              "<w:footnote w:id=\"1\">"
        + P(R("<w:footnoteRef/>") + R(T(" note"))) + "</w:footnote><w:footnote w:id=\"2\"/>";
    auto loaded
        = Load({ .body = P(R(T("a")) + R("<w:footnoteReference w:id=\"1\"/>") + R(T("b"))
                     + R("<w:endnoteReference w:id=\"5\"/>") + R("<w:footnoteReference w:id=\"2\"/>")),
            .footnotes = notes,
            .endnotes = "<w:endnote w:id=\"5\">" + P(R(T("end"))) + "</w:endnote>" });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(DescribeStory(doc, stMain), (std::vector<std::string> { "a[R<16>]Rb[R<16>]R[R<16>]R<2>" }));
    // An empty note holds a space; the separator note without a separator asks for no line.
    EXPECT_EQ(DescribeStory(doc, stFootnotes), (std::vector<std::string> { "[N<16> note<2>]N", "[N <2>]N" }));
    EXPECT_EQ(DescribeStory(doc, stEndnotes), (std::vector<std::string> { "[Nend<2>]N" }));
    // Two footnotes and one endnote make three texts. The second one carries flag 1, and the
    // endnote is the second of the references in the body.
    const auto texts = Marks(doc, mkNoteText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1]->NoteFlags, 1);
    // A note's text and its reference point at each other, so going to the partner and back has to
    // return to the same mark.
    EXPECT_EQ(texts[0]->Partner->Partner, texts[0]);
    // The lowest bit stands for the separator line of the footnotes. It is clear because the
    // separator note in the file has no separator in it.
    EXPECT_EQ(DocLoadInfo(doc).NoteSeparators & 1, 0);
}

// With customMarkFollows the star in the same run becomes the content of the reference, in the
// place where an automatic number would have its code 16; the x in the next run stays outside. The
// reference must then not be marked as numbered automatically.
TEST_F(DocxTest, CustomNoteMarkIsTheTextThatFollows)
{
    auto loaded = Load(
        { .body = P(R("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/>" + T("*")) + R(T("x"))),
            .footnotes = "<w:footnote w:id=\"1\">" + P(R(T("n"))) + "</w:footnote>" });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "[R*]Rx<2>" }));
    EXPECT_EQ(Marks(*loaded.doc, mkNoteReference)[0]->MarkFlags & mfAutoNumbered, 0);
}

// Word styles every note reference with its reference style; the run's style code comes before the
// reference element, yet the reference takes it in, and no second, empty number mark appears.
TEST_F(DocxTest, NoteReferenceInItsStyleIsOneMark)
{
    // The same run properties go in front of both references, one numbered automatically and one
    // with its own mark, so the style is tested in both ways of closing a reference.
    const std::string styled = "<w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr>";
    auto loaded = Load({ .body
        = P(R(T("a")) + R(styled + "<w:footnoteReference w:id=\"1\"/>")
            + R(styled + "<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/>" + T("*")) + R(T("b"))),
        .styles
        = "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name "
          "w:val=\"footnote reference\"/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>",
        .footnotes = "<w:footnote w:id=\"1\">" + P(R(T("n"))) + "</w:footnote><w:footnote w:id=\"2\">"
            + P(R(T("m"))) + "</w:footnote>" });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(DescribeStory(doc, stMain), (std::vector<std::string> { "a[R<16>]R[R*]Rb<2>" }));
    EXPECT_EQ(Marks(doc, mkNoteReference).size(), 2u);
    // The notes here hold no footnoteRef of their own, so a number mark anywhere would have been
    // made by mistake from the styled reference.
    EXPECT_TRUE(Marks(doc, mkNoteNumber).empty());
}

// Sections end where their properties stand: in the last paragraph of the section, or at the end
// of the body for the last one. Properties on a paragraph inside a cell must not break the table,
// so three sets of properties give two sections.
TEST_F(DocxTest, SectionsBreakWhereTheirPropertiesStand)
{
    // A page break in a header is a line break.
    const std::string header = WmlPart("w:hdr", P(R(T("head") + "<w:br w:type=\"page\"/>")));
    // The first set has its page size, a title page and a header; the one in the cell is empty;
    // the last is landscape with a continuous start and a negative top margin.
    auto loaded = Load({ .body = P("<w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:titlePg/>"
                                   "<w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr></w:pPr>"
                                     + R(T("one")))
            + "<w:tbl><w:tr><w:tc>" + P("<w:pPr><w:sectPr/></w:pPr>" + R(T("cell")))
            + "</w:tc></w:tr></w:tbl>" + P(R(T("two")))
            + "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"15840\" w:h=\"12240\" "
              "w:orient=\"landscape\"/><w:pgMar w:top=\"-1000\" w:left=\"900\"/></w:sectPr>",
        .relationships = { { "rH", "header1.xml" } },
        .entries = { { "word/header1.xml", header } } });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // The paragraph with section properties ends with code 3, the section break, in place of 2.
    // The paragraph in the cell keeps its cell end 4.
    EXPECT_EQ(
        DescribeStory(doc, stMain), (std::vector<std::string> { "one<3>", "cell<4>", "<5>", "two<2>" }));
    ASSERT_EQ(doc.Sections.size(), 2u);
    const TSection& first = *doc.Sections[0];
    EXPECT_EQ(first.PageSetup.PageWidth, 11906);
    EXPECT_EQ(first.PageSetup.PageFlag2, 1);
    // The kind of break is written with the last section in the file, as the way that section
    // starts. It is expected on the section before it, whose end makes the break.
    EXPECT_EQ(first.SectionFormat.BreakKind, sbContinuous);
    ASSERT_NE(first.Header, nullptr);
    EXPECT_EQ(DescribeStory(doc, stHeadersFooters), (std::vector<std::string> { "[Hhead<7><2>]H" }));
    const TSection& last = *doc.Sections[1];
    EXPECT_EQ(last.PageSetup.PageFlag, 1);
    // The file gives -1000; the margin keeps its size without the sign.
    EXPECT_EQ(last.PageSetup.TopMargin, 1000);
    EXPECT_EQ(last.PageSetup.LeftMargin, 900);
}

TEST_F(DocxTest, LongBodyInAnotherPrefixIsReadBlockByBlock)
{
    // Some XML libraries write the vocabulary under a prefix of their own; the body is read as it
    // is parsed, and the tree of the package is given back once the document is read.
    const std::string ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    // Built as text, because the helpers above write the prefix w, and the point here is that ns0
    // is bound to the same namespace and must be read alike, on elements and attributes both.
    std::string document = "<?xml version=\"1.0\"?><ns0:document xmlns:ns0=\"" + ns + "\"><ns0:body>";
    constexpr int kParagraphs = 3000;
    for (int i = 0; i < kParagraphs; ++i)
        document += "<ns0:p><ns0:r><ns0:t>p" + std::to_string(i) + "</ns0:t></ns0:r></ns0:p>";
    document
        += "<ns0:sectPr><ns0:pgSz ns0:w=\"15840\" ns0:h=\"12240\"/></ns0:sectPr></ns0:body></ns0:document>";
    const std::string types
        = "<?xml version=\"1.0\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const auto file = temp / "prefixed.docx";
    // Zipped by hand with two entries, the content types and the document, and without a
    // relationships part. WriteDocx is not used, so the root element can have its own prefix.
    ASSERT_TRUE(
        test::WriteZip(file, { { "[Content_Types].xml", types }, { "word/document.xml", document } }));
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const auto story = DescribeStory(*loaded.doc, stMain);
    // The count comes before the two ends, so a block lost or doubled anywhere is noticed even
    // where the first and last paragraph are right.
    ASSERT_EQ(story.size(), size_t(kParagraphs));
    EXPECT_EQ(story.front(), "p0<2>");
    EXPECT_EQ(story.back(), "p2999<2>");
    ASSERT_FALSE(loaded.doc->Sections.empty());
    EXPECT_EQ(loaded.doc->Sections.back()->PageSetup.PageWidth, 15840);
    EXPECT_EQ(loaded.doc->Sections.back()->PageSetup.PageHeight, 12240);
    // The count of free nodes in the XML pool has to be zero, so the nodes of 3000 paragraphs do
    // not stay in memory after loading, although the document itself is still alive here.
    EXPECT_EQ(XMLNodePoolFreeCount(), 0u);
}

TEST_F(DocxTest, StylesGiveFormatsAndToggles)
{
    // Child is based on Bold, and Bold on Normal, so formats have to pass through two steps. Loop
    // is based on itself and must neither hang the reader nor take over anything. The size stands
    // in the document defaults alone, outside all the styles.
    const std::string styles
        = "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
          "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
          "w:val=\"Normal\"/></w:style>"
          "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:name w:val=\"Bold\"/><w:basedOn "
          "w:val=\"Normal\"/>"
          "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
          "<w:style w:type=\"paragraph\" w:styleId=\"C\"><w:name w:val=\"Child\"/><w:basedOn w:val=\"B\"/>"
          "<w:rPr><w:i/></w:rPr></w:style>"
          "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:name w:val=\"Loop\"/><w:basedOn "
          "w:val=\"Loop\"/></w:style>"
          "<w:style w:type=\"character\" w:styleId=\"Em\"><w:name "
          "w:val=\"Emphasis\"/><w:rPr><w:i/></w:rPr></w:style>";
    // Three characters in one paragraph of style Child: a takes the style as it is, b switches
    // bold off directly, and c has the character style Em.
    auto loaded = Load({ .body = P("<w:pPr><w:pStyle w:val=\"C\"/></w:pPr>" + R(T("a"))
                                     + R("<w:rPr><w:b w:val=\"false\"/></w:rPr>" + T("b"))
                                     + R("<w:rPr><w:rStyle w:val=\"Em\"/></w:rPr>" + T("c")))
            + P("<w:pPr><w:pStyle w:val=\"Loop\"/></w:pPr>" + R(T("d"))),
        .styles = styles });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const TPar& par = *doc.Pars[0];
    // Centred comes from Bold and italic from Child itself. The size of 22 is in half points, 11
    // points, and comes from the defaults.
    EXPECT_EQ(par.Format.Get(ppAlignment), 1);
    EXPECT_EQ(par.CharFormatAt(0)[csBold], 1);
    EXPECT_EQ(par.CharFormatAt(0)[csItalic], 1);
    EXPECT_EQ(par.CharFormatAt(0)[csSize], 22);
    // The direct setting removes the bold that was inherited and leaves the italic of the style in
    // place.
    EXPECT_EQ(par.CharFormatAt(1)[csBold], 0);
    EXPECT_EQ(par.CharFormatAt(1)[csItalic], 1);
    EXPECT_EQ(par.CharFormatAt(2)[csItalic], 1);
    EXPECT_GE(par.CharFormatAt(2)[csCharStyle], 0);
    const int32_t child = doc.Styles->FindByName(u"Child");
    ASSERT_GE(child, 0);
    // The parent is kept as an index into the style table, so it is checked through the name found
    // there and not by a fixed number. The default paragraph style, in contrast, has to be at
    // index 0.
    EXPECT_EQ(doc.Styles->At((*doc.Styles)[child].BasedOn)->Name, u"Bold");
    EXPECT_EQ((*doc.Styles)[0].Name, u"Normal");
    // The paragraph in the style based on itself was read with plain letters, which also shows
    // that nothing leaked from the style Bold.
    EXPECT_EQ(doc.Pars[1]->CharFormatAt(0)[csBold], 0);
}

// Covers three references to lists: a complete definition, one whose definition is not in the
// part, and number 0, which takes a paragraph out of any list.
TEST_F(DocxTest, NumberingGivesListsWithTheirLevels)
{
    // The second w:num points at definition 99, which the part does not hold, but overrides the
    // start of its first level; it must still give a list that starts at 5.
    const std::string numbering
        = "<w:abstractNum w:abstractNumId=\"7\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt "
          "w:val=\"upperRoman\"/>"
          "<w:lvlText w:val=\"%1)\"/><w:lvlJc w:val=\"right\"/><w:suff w:val=\"space\"/>"
          "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
          "<w:lvl w:ilvl=\"1\"><w:lvlText w:val=\"%1.%3.\"/><w:lvlRestart "
          "w:val=\"0\"/><w:isLgl/></w:lvl></w:abstractNum>"
          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"7\"/></w:num>"
          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"99\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
          "w:val=\"5\"/>"
          "</w:lvlOverride></w:num>";
    // The second paragraph asks for level 12, beyond the nine levels of a list, which count from 0
    // to 8. It has to end up on level 8.
    auto loaded = Load({ .body
        = P("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" + R(T("a")))
            + P("<w:pPr><w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"2\"/></w:numPr></w:pPr>" + R(T("b")))
            + P("<w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr>" + R(T("c"))),
        .numbering = numbering });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // A paragraph holds a handle and not the list, so the list is looked up first. The ASSERT
    // after it guards the reading of its levels.
    const TAutoList* first = ListOfHandle(doc.Pars[0]->Format.List());
    ASSERT_NE(first, nullptr);
    const TListLevel& level = first->Levels[0];
    EXPECT_EQ(level.StartAt, 3);
    EXPECT_EQ(level.NumberFormat, nfUpperRoman);
    // In a number's text the placeholder %1 is kept as a character with the value 0, the index of
    // its level. The length has to be given, because a string made from the literal alone would
    // end at that first zero.
    EXPECT_EQ(level.NumberText, std::u16string(u"\x00)", 2));
    // Right alignment is 2 here, and a space after the number in place of a tab is 1.
    EXPECT_EQ(level.Alignment, 2);
    EXPECT_EQ(level.Follow, 1);
    // The level's indents reach the paragraph.
    EXPECT_EQ(doc.Pars[0]->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(doc.Pars[0]->Format.Get(ppFirstIndent), -360);
    // "%3" on the second level stands for no deeper level than its own.
    EXPECT_EQ(first->Levels[1].NumberText, std::u16string(u"\x00.\x01.", 4));
    // A restart value of 0 in the file means that the level never starts again, so it sets the
    // flag.
    EXPECT_EQ(first->Levels[1].NoRestart, 1);
    EXPECT_EQ(first->Levels[1].Legal, 1);
    const TAutoList* second = ListOfHandle(doc.Pars[1]->Format.List());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Levels[0].StartAt, 5);
    EXPECT_EQ(doc.Pars[1]->Format.Get(ppListLevel), 8);
    // Number 0 leaves the paragraph without a list, shown by the empty handle.
    EXPECT_EQ(doc.Pars[2]->Format.List(), kNilHandle);
}

// The labels the numbers of a list show: a level without w:start counts from 0, a start override
// restarts the count, and paragraphs of another w:num of the same definition count on from there.
TEST_F(DocxTest, ListLevelsCountFromTheirStart)
{
    // A decimal level whose start element is passed in, or left out with an empty string, so the
    // two definitions differ in nothing else.
    const auto level = [](const std::string& start) {
        return "<w:lvl w:ilvl=\"0\">" + start
            + "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>";
    };
    // Four numbers over two definitions: 1 and 2 share the first, which has no start, and 2
    // restarts it at 1; 3 uses the second as it is, which starts at 3; 4 replaces the level of the
    // second with one that has another text and no start.
    const std::string numbering = "<w:abstractNum w:abstractNumId=\"1\">" + level("")
        + "</w:abstractNum><w:abstractNum w:abstractNumId=\"2\">" + level("<w:start w:val=\"3\"/>")
        + "</w:abstractNum>"
          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
          "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
          "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"
          "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"2\"/><w:lvlOverride w:ilvl=\"0\">"
          "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1)\"/></w:lvl>"
          "</w:lvlOverride></w:num>";
    const auto item = [](int num) {
        return P("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num)
            + "\"/></w:numPr></w:pPr>" + R(T("item")));
    };
    // Numbers 1, 1, 2, 1, 3, 3, 4 in turn. The first two count 0 and 1; number 2 restarts at 1;
    // the return to number 1 goes on with 2 and not with its own next value; number 3 gives 3 and
    // 4. Number 4 shows 0 with a bracket, since its replaced level has no start and doesn't take
    // over the 3.
    auto loaded = Load({ .body = item(1) + item(1) + item(2) + item(1) + item(3) + item(3) + item(4),
        .numbering = numbering });
    ASSERT_TRUE(loaded.ok);
    std::vector<std::string> labels;
    for (const auto& par : loaded.doc->Pars) {
        // A paragraph without a label gives null here and an empty string below, so a lost number
        // shows as a difference in the list and not as a crash.
        const TPar* label = par->HasListLabel() ? par->LabelPar() : nullptr;
        // A paragraph with a single character holds no more than its mark, so it is none of the
        // items and is passed over.
        if (par->CharCount > 1)
            labels.push_back(label ? test::PlainParText(*label) : std::string());
    }
    // Each label ends with the blank its tab leaves.
    const std::vector<std::string> expected = { "0. ", "1. ", "1. ", "2. ", "3. ", "4. ", "0) " };
    EXPECT_EQ(labels, expected);
}

// A w:defaultTabStop value and the default tab width it gives.
struct TabCase {
    const char* name;
    std::string settings;
    // In twips, the unit of the value in the file.
    int32_t width;
};

// Derives from DocxTest for its Load, with the settings part as the parameter.
class DocxDefaultTab : public DocxTest, public ::testing::WithParamInterface<TabCase> { };

// The width must be usable whatever the file says, so a value outside the limits is moved to the
// nearer limit instead of being dropped.
TEST_P(DocxDefaultTab, IsKeptWithinLimits)
{
    auto loaded = Load({ .body = P(R(T("a"))), .settings = GetParam().settings });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.doc->DefaultTabWidth, GetParam().width);
}

// The limits are 15 and 31680 twips, the latter being 22 inches: 5 rises to 15 and 40000 falls to
// 31680. A value between them is kept, and settings without the element give 720, half an inch.
INSTANTIATE_TEST_SUITE_P(Settings, DocxDefaultTab,
    ::testing::Values(TabCase { "TooSmall", "<w:defaultTabStop w:val=\"5\"/>", 15 },
        TabCase { "TooLarge", "<w:defaultTabStop w:val=\"40000\"/>", 31680 },
        TabCase { "Given", "<w:defaultTabStop w:val=\"708\"/>", 708 },
        TabCase { "Missing", "<w:zoom w:percent=\"90\"/>", 720 }),
    [](const auto& info) { return std::string(info.param.name); });

// The style brings stops at 1000 and 2000. The paragraph clears the first and adds one at 3000, so
// two must be left, in order of position: the inherited one at 2000 and the new one. A clear entry
// is an instruction and must not show up as a stop.
TEST_F(DocxTest, ClearTabsCancelInheritedStops)
{
    const std::string styles
        = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"N\"><w:name w:val=\"Normal\"/>"
          "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"right\" w:pos=\"2000\"/>"
          "</w:tabs></w:pPr></w:style>";
    auto loaded
        = Load({ .body = P("<w:pPr><w:tabs><w:tab w:val=\"clear\" w:pos=\"1000\"/>"
                           "<w:tab w:val=\"center\" w:leader=\"dot\" w:pos=\"3000\"/></w:tabs></w:pPr>"
                     + R(T("a"))),
            .styles = styles });
    ASSERT_TRUE(loaded.ok);
    // The paragraph's format holds a reference to a table of stops kept by the tab manager, so the
    // stops are reached through it. Each stop packs position, alignment and leader in one value,
    // which the functions below take apart.
    const TTabTable* tabs = TabManager().Table(loaded.doc->Pars[0]->Format.Get(ppTabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Count(), 2);
    EXPECT_EQ(TabStopPosition(tabs->Stops[0]), 2000);
    EXPECT_EQ(TabStopAlignment(tabs->Stops[0]), taRight);
    EXPECT_EQ(TabStopPosition(tabs->Stops[1]), 3000);
    EXPECT_EQ(TabStopLeader(tabs->Stops[1]), tlDots);
}

// The properties part is found by its content type, so the package needs the override as well as
// the entry.
TEST_F(DocxTest, PropertiesAndCaretComeFromThePackage)
{
    // The caret stands in two XML comments, which the reader has to look at although a parser may
    // skip comments. The title holds a letter outside ASCII in UTF-8, and the two dates differ in
    // that the second has no time.
    const std::string core
        = "<?xml version=\"1.0\"?><cp:coreProperties "
          "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
          "<!-- vlm:caretPosPar=1 --><!-- vlm:caretPosChar=2 -->"
          "<dc:title>T\xC3\xAFtle</dc:title><dc:creator>Ann</dc:creator>"
          "<dcterms:created>2021-03-04T05:06:07Z</dcterms:created><dcterms:modified>2021-03-04"
          "</dcterms:modified></cp:coreProperties>";
    auto loaded = Load({ .body = P(R(T("abc"))) + P(R(T("def"))),
        .entries = { { "docProps/core.xml", core } },
        .overrides
        = { { "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml" } } });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(doc.Properties.Title, u"T\u00EFtle");
    EXPECT_EQ(doc.Properties.Author, u"Ann");
    // The time is decoded into its parts, so the comparison is exact and does not depend on how a
    // time is kept as a number.
    const TDateTimeParts created = DecodeDateTime(doc.Properties.CreationTime);
    EXPECT_EQ(
        std::tie(created.year, created.month, created.day, created.hour, created.minute, created.second),
        std::make_tuple(2021, 3, 4, 5, 6, 7));
    // A date without its time leaves the time as it was.
    EXPECT_EQ(doc.Properties.RevisionTime, 0.0);
    // The caret is paragraph 1, the one with def, counting from 0, at offset 2: the numbers of the
    // comments unchanged.
    EXPECT_EQ(doc.Caret.Par, 1);
    EXPECT_EQ(doc.Caret.Offset, 2);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// A long body for the opening stretch: numbered paragraphs with a table in their midst, closed by
// landscape section properties.
std::string LongBody(int paragraphs, const std::string& closing)
{
    // The tables come after the paragraph with index paragraphs / 20: for 400 paragraphs after
    // number 20, and for 10 right after the first. They are forty tables of one row, one behind
    // another, so a cut can fall between tables or inside one. The closing XML goes last and may
    // be empty.
    std::string body;
    for (int i = 0; i < paragraphs; ++i) {
        body += P(R(T("paragraph " + std::to_string(i) + " " + std::string(60, 'x'))));
        if (i == paragraphs / 20)
            for (int row = 0; row < 40; ++row)
                body += "<w:tbl><w:tr><w:tc>" + P(R(T("cell " + std::to_string(row))))
                    + "</w:tc></w:tr></w:tbl>";
    }
    return body + closing;
}

// Landscape, so that a page read from it can't be mistaken for a default one. It stands at the far
// end of the body, well beyond the stretch.
const std::string kLandscape
    = "<w:sectPr><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/></w:sectPr>";

// Reads the same file twice, first the stretch and then the whole, and holds one against the
// other.
TEST_F(DocxTest, OpeningStretchReadsTheFirstBlocksWithTheClosingSectionProperties)
{
    const auto file = temp / "long.docx";
    ASSERT_TRUE(test::WriteDocx(file, { .body = LongBody(2000, kLandscape) }));
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 7;
    // 16 KB of a body of 2000 paragraphs, each over 120 characters long, so the stretch holds a
    // small part of it.
    options.OpeningStretch = 16 << 10;
    // As the program reads a stretch: quietly, without keeping the file (the whole read holds it).
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.Preview = true;
    ASSERT_TRUE(LoadDocument(*doc, options, flags));
    // The options go in by reference and bring back the answer: the flag is set when only a
    // stretch was read. The ordinary load further down must leave it clear.
    EXPECT_TRUE(options.StretchOnly);
    const auto whole = test::LoadFile(file);
    ASSERT_TRUE(whole.ok);
    EXPECT_FALSE(whole.options.StretchOnly);
    const auto stretch = test::ParTexts(*doc);
    const auto all = test::ParTexts(*whole.doc);
    // Two bounds, so the test fails both when hardly anything was read and when the cut was not
    // made: more than 50 paragraphs, but less than a tenth of the whole.
    ASSERT_GT(stretch.size(), 50u);
    ASSERT_LT(stretch.size() * 10, all.size());
    // The stretch is the document's start, paragraph for paragraph (the last paragraph is the
    // document's closing mark), and its page is the whole document's.
    for (size_t i = 0; i + 1 < stretch.size(); ++i)
        ASSERT_EQ(stretch[i], all[i]) << i;
    // There must be one section, with the page from the properties at the end of the body, though
    // the text before them was left out.
    ASSERT_EQ(doc->Sections.size(), 1u);
    EXPECT_EQ(doc->Sections[0]->PageSetup.PageWidth, 15840);
    EXPECT_EQ(doc->Sections[0]->PageSetup.PageFlag, 1);
}

// The notes of an opening stretch: its notes part is parsed only as far as the stretch's share, yet
// a note the stretch refers to beyond that is found too (the whole part is read for it).
TEST_F(DocxTest, OpeningStretchHasTheNotesItRefersToNearAndFar)
{
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        std::string runs = R(T("paragraph " + std::to_string(i) + " " + std::string(60, 'x')));
        // Both references are in the first eleven paragraphs, inside the stretch. Note 1 is at the
        // head of the notes part; note 900 comes after 899 others of about 180 characters each,
        // some 160,000 in all and far beyond 16 KB.
        if (i == 3)
            runs += R("<w:footnoteReference w:id=\"1\"/>");
        if (i == 10)
            runs += R("<w:footnoteReference w:id=\"900\"/>");
        body += P(runs);
    }
    std::string notes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>";
    for (int id = 1; id <= 1000; ++id)
        notes += "<w:footnote w:id=\"" + std::to_string(id) + "\">"
            + P(R(T("note " + std::to_string(id) + " " + std::string(80, 'n')))) + "</w:footnote>";
    const auto file = temp / "notes.docx";
    ASSERT_TRUE(test::WriteDocx(file, { .body = body + kLandscape, .footnotes = notes }));
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 7;
    options.OpeningStretch = 16 << 10;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.Preview = true;
    ASSERT_TRUE(LoadDocument(*doc, options, flags));
    // Without this check the comparison below would prove nothing, since a document read whole has
    // all its notes anyway.
    ASSERT_TRUE(options.StretchOnly);
    const auto whole = test::LoadFile(file);
    ASSERT_TRUE(whole.ok);
    // The whole document gives the measure. It holds two paragraphs of notes although the part has
    // a thousand, since notes that nothing refers to are not read into the story.
    const auto notesRead = DescribeStory(*whole.doc, stFootnotes);
    ASSERT_EQ(notesRead.size(), 2u);
    EXPECT_NE(notesRead[1].find("note 900"), std::string::npos);
    EXPECT_EQ(DescribeStory(*doc, stFootnotes), notesRead);
    // The separator note stands at the start of the part, so what it asks for must be the same in
    // the stretch as in the whole.
    EXPECT_EQ(DocLoadInfo(*doc).NoteSeparators & 1, DocLoadInfo(*whole.doc).NoteSeparators & 1);
}

// Calls the cut on its own, without a file. A head of a notes part may stop anywhere; the cut goes
// back to the end of the last note that is complete and closes the root, so that the result can be
// parsed.
TEST(DocxOpeningStretch, CutsANotesPartAfterItsLastWholeNote)
{
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    const std::string declaration = "<?xml version=\"1.0\"?>\n";
    const std::string opened = "<w:footnotes xmlns:w=\"x\">";
    const std::string note = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>a</w:t></w:r></w:p></w:footnote>";
    // An empty cut says that the function must refuse. The refusals are a head without a complete
    // note and roots that are not the one asked for, among them a name that merely begins with it,
    // which a comparison of the first letters would accept, and the same name under another
    // prefix.
    const struct {
        const char* name;
        std::string head;
        std::string cut; // empty: not cut
    } cases[] = {
        { "cut after the last whole note",
            declaration + opened + note + note + "<w:footnote w:id=\"3\"><w:p>",
            declaration + opened + note + note + "</w:footnotes>" },
        { "a head of whole notes", opened + note, opened + note + "</w:footnotes>" },
        { "no whole note", opened + "<w:footnote w:id=\"1\"><w:p>", "" },
        { "another root", "<w:endnotes>" + note, "" },
        { "a root whose name goes on", "<w:footnotesX>" + note, "" },
        { "another prefix", "<ns0:footnotes><ns0:footnote/></ns0:footnotes>", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        // The return value tells whether a cut was made. The output is compared in that case
        // alone, so nothing is laid down about it after a refusal.
        ASSERT_EQ(CutNotesPart(bytes(c.head), "w:footnotes", "w:footnote", out), !c.cut.empty());
        if (!c.cut.empty()) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.cut);
        }
    }
}

// The part is changed in place, and only if it ends in section properties of the body, is long
// enough, and has a block that ends within the length. Otherwise it must be left as it was, so
// that the caller can read it whole.
TEST(DocxOpeningStretch, CutsOnlyWholeBodyBlocksOfALongPartThatEndsAsUsual)
{
    // Builds the bytes of a complete document part, with its root and body around the blocks
    // given.
    const auto part = [](const std::string& body) {
        const std::string text = WmlPart("w:document", "<w:body>" + body + "</w:body>");
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // Paragraphs 0 to 20 take somewhat over 2600 characters, and the tables follow them, so a
    // length of 4500 ends among the tables. Section properties inside the last paragraph don't
    // count as closing ones, since they are no block of the body. At 200 the first paragraph is
    // not complete yet.
    const struct {
        const char* name;
        std::string body;
        size_t length;
        bool cut;
    } cases[] = {
        { "closed by section properties", LongBody(400, kLandscape), 4000, true },
        { "closed by empty section properties", LongBody(400, "<w:sectPr/>"), 4000, true },
        { "stretch inside the tables", LongBody(400, kLandscape), 4500, true },
        { "no closing section properties", LongBody(400, ""), 4000, false },
        { "section properties of a paragraph last",
            LongBody(400, "") + P("<w:pPr>" + kLandscape + "</w:pPr>"), 4000, false },
        { "part too short for a stretch", LongBody(10, kLandscape), 4000, false },
        { "stretch before the first block ends", LongBody(400, kLandscape), 200, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = part(c.body);
        // Kept because the next call changes bytes; both the refusals and the check of the
        // beginning compare with it.
        const std::vector<uint8_t> before = bytes;
        ASSERT_EQ(CutToOpeningStretch(bytes, c.length), c.cut);
        if (!c.cut) {
            EXPECT_EQ(bytes, before);
            continue;
        }
        // The result may be longer than the length asked for, as the section properties and the
        // closing tags are put after the stretch; 600 leaves room for them.
        ASSERT_LT(bytes.size(), c.length + 600);
        // What is left is well-formed: every block whole, the section properties last.
        int blocks = 0;
        bool sectionsLast = false;
        // Parsed with the callback for blocks, which sees each block together with the element
        // that holds it. Blocks of other containers are not counted. The tree that comes back is
        // owned by root and freed at the end of the turn.
        TXmlTree root(ParseXMLBlocks(bytes, [&](TXML*, TXML* container, TXML* block, size_t) {
            if (container->name == "w:body") {
                ++blocks;
                // Set anew at each block of the body, so after the parse it speaks of the last
                // one.
                sectionsLast = block->name == "w:sectPr";
            }
            return false;
        }));
        ASSERT_NE(root, nullptr);
        // The section properties count as a block too, so more than two blocks means at least two
        // of text before them.
        EXPECT_GT(blocks, 2);
        EXPECT_TRUE(sectionsLast);
        // The beginning, with the root and its namespaces, must come through the cut unchanged.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.substr(0, 200), std::string(before.begin(), before.begin() + 200));
    }
}

} // namespace
} // namespace vel
