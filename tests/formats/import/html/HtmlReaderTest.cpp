// The HTML import's tag soup, character references and white space, read through the load method as
// the clipboard hands HTML over; the "HTML Format" header; HTML files opened as documents.
#include "formats/import/html/HtmlReader.h"
#include "containers/xml/Xml.h"
#include "document/fields/Field.h"
#include "document/tables/TableRow.h"
#include "formats/import/html/HtmlTestSupport.h"
#include "formats/import/html/HtmlTree.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TSoupCase {
    const char* name;
    const char* body;
    std::vector<std::string> pars; // the main story, as Describe spells it
};

class HtmlSoup : public ImportTest, public ::testing::WithParamInterface<TSoupCase> { };

TEST_P(HtmlSoup, ReadsAsABrowserShowsIt)
{
    const TSoupCase& c = GetParam();
    auto loaded = PasteHtml(std::string("<html><body>") + c.body + "</body></html>");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(MainText(*loaded.doc), c.pars);
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlSoup,
    ::testing::Values(
        // A "p" ends the open "p"; the text after the second one's end tag is the body's.
        TSoupCase { "ImpliedParagraphEnds", "<p>one<p>two</p>three", { "one<2>", "two<2>", "three" } },
        TSoupCase { "BlanksAndLineBreaksCollapse", "<p>two  words \r\n  here </p>", { "two words here<2>" } },
        TSoupCase { "PreKeepsItsLines", "<pre>a  b\n  c</pre>", { "a  b<2>", "  c<2>" } },
        TSoupCase { "References", "<p>&#x41;&#66;&nbsp;&amp;&lt;&#1;&unknown;&ampx</p>",
            { "AB<11>&<&#1;&unknown;&ampx<2>" } },
        // Named references are case-sensitive; a soft hyphen is the optional hyphen.
        TSoupCase { "NamedReferencesOfHtml4", "<p>&copy;&Eacute;&eacute;&mdash;&EACUTE;co&shy;op</p>",
            { "\u00A9\u00C9\u00E9\u2014&EACUTE;co<15>op<2>" } },
        TSoupCase { "CommentWithGreaterThanAndDoctype", "<!DOCTYPE html><!-- a > b -->x", { "x" } },
        TSoupCase { "NoBlanksBesideALineBreak", "a <br> b", { "a<7>b" } },
        TSoupCase { "ControlCharactersAreNoText",
            "<p>a\bb\x01"
            "c</p>",
            { "abc<2>" } },
        TSoupCase { "UnknownTagsAndStrayEndTags", "<custom-tag>x</custom-tag></div>y", { "xy" } },
        TSoupCase { "UnterminatedCommentSwallowsTheRest", "x<!-- never closed <p>y", { "x" } },
        TSoupCase {
            "ScriptAndStyleShowNothing", "<script>var a = 1 < 2;</script><style>p{}</style>x", { "x" } },
        // The opening quote and the text of a "q" after a block stay in one paragraph.
        TSoupCase { "QuoteAfterABlock", "<p>a</p><q>b</q>", { "a<2>", "\"b\"" } }),
    [](const ::testing::TestParamInfo<TSoupCase>& info) { return std::string(info.param.name); });

// Of a page only its body is read, whatever text stands before, inside or after its "html" element.
TEST_F(ImportTest, OnlyTheBodyOfAPageIsRead)
{
    auto loaded = PasteHtml("x <!-- c --> <html>w<head><title>t</title></head><body>y</body></html>z");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(MainText(*loaded.doc), (std::vector<std::string> { "y" }));
}

TEST_F(ImportTest, TheSecondParagraphIsAChildOfTheFirstButTextAfterItBelongsToTheBody)
{
    const std::string page = "<body><p>a<p>b</p>c</body>";
    THtmlTagTable tags;
    OpenXMLPools();
    TXmlTree root = ParseHtmlTree({ reinterpret_cast<const uint8_t*>(page.data()), page.size() }, tags);
    ASSERT_EQ(root->Count(), 1);
    const TXML* body = root->Item(0);
    ASSERT_EQ(HtmlTagOf(body), htBody);
    ASSERT_EQ(body->Count(), 2);
    const TXML* first = body->Item(0);
    ASSERT_EQ(first->Count(), 2);
    const TXML* second = first->Item(1);
    EXPECT_EQ(HtmlTagOf(second), htP);
    EXPECT_EQ(HtmlParentOf(second), body);
    EXPECT_EQ(body->Item(1)->text, u"c");
    EXPECT_EQ(tags.Id("CUSTOM"), tags.Id("custom"));
    EXPECT_GE(tags.Id("custom"), kHtmlKnownTagCount);
    root.reset();
    CloseXMLPools();
}

// The tree as far as the converter looks at it: tags, the element each one returns to, attributes,
// texts and children; the children of streamed containers are taken the way the converter takes them.
std::string DumpHtmlTree(const TXML* node, THtmlStream* stream)
{
    std::string out = std::to_string(HtmlTagOf(node));
    if (const TXML* parent = HtmlParentOf(node))
        out += "^" + std::to_string(HtmlTagOf(parent));
    for (int i = node->firstAttr; node->firstAttr >= 0 && i <= node->lastAttr; ++i)
        out += "[" + std::string(XMLAttrName(i)) + "=" + Utf16ToUtf8(XMLAttrValue(i)) + "]";
    if (!node->text.empty())
        out += "'" + Utf16ToUtf8(node->text) + "'";
    out += "(";
    TXML* mutableNode = const_cast<TXML*>(node);
    if (stream && stream->IsStreamed(node)) {
        for (size_t i = 0; stream->ChildReady(mutableNode, i); ++i)
            out += DumpHtmlTree(node->Item(int(i)), stream);
    } else {
        for (const TXML* child : node->Children())
            out += DumpHtmlTree(child, stream);
    }
    return out + ")";
}

// A page read while it is converted, in steps down to one unit and in pieces of a few bytes, gives
// the converter the same tree with the same white space as the page read whole.
TEST_F(ImportTest, APageReadInStepsGivesTheTreeOfThePageReadWhole)
{
    const std::string pages[] = {
        "<p>a  <b> b </b>\n c<br> d</p>  <div> x <span> y </span></div> tail ",
        "<table> <tr><td> 1 <td>2 </td>\n<tr><th> h </table> after",
        "<html><head><style>p { color: red }</style><title> t </title></head><body> <div><div> deep &amp; "
        "<i>x</i> </div> text </div></body></html>",
        "<body><pre> a \n b </pre> <div> c  d </div><pre>x<table><tr><td> y \n "
        "z</td></tr></table></pre></body>",
        "<table border=1><tbody> <tr><td>a</td></tr> text <tr><td colspan=\"2\"> b </td></tr></tbody>"
        "<tfoot><tr><td>f</td></tr></tfoot></table>",
        "<div>\xC3\xA9 \xC3\xBC \xF0\x9F\x98\x80 &#x41; <section>\xE2\x82\xAC \xE2\x82\xAC</section></div>",
        "<span> a <div> b </div> c </span> d <a href='x'> e <main> f </main></a>",
        "<html> text <body> b </body> after </html> trailing",
        "<body><!-- c > d --> x <!DOCTYPE y> z <article> <p>q<p>r</article></body>",
        "<div> a <span title=\"never closed",
        "<ul><li> one <li> two <ol><li>three</ol></ul><table><tr><td><table><tr><td>in</td></tr></table>",
    };
    OpenXMLPools();
    for (const std::string& page : pages) {
        THtmlTagTable wholeTags;
        TXmlTree whole
            = ParseHtmlTree({ reinterpret_cast<const uint8_t*>(page.data()), page.size() }, wholeTags);
        HtmlNormalizeWhitespace(whole.get());
        const std::string expected = DumpHtmlTree(whole.get(), nullptr);
        for (const auto& [step, piece] :
            { std::pair<size_t, size_t> { 1, 4 }, { 3, 7 }, { 16384, 1 << 18 } }) {
            THtmlTagTable tags;
            THtmlStream stream(page, tags, step, piece);
            EXPECT_EQ(DumpHtmlTree(stream.Root(), &stream), expected) << page << " in steps of " << step;
        }
    }
    CloseXMLPools();
}

TEST_F(ImportTest, AttributeValuesAreReadQuotedOrNot)
{
    // An unquoted value directly followed by "/>" ends the element there; single quotes are quotes;
    // a value-less attribute before another one does not swallow it.
    auto loaded
        = PasteHtml("<p><a href=first/>x<a href='two words' title=\"a &amp; b\">y</a></p>"
                    "<table><tr><td nowrap colspan=2>w</td></tr><tr><td>a</td><td>b</td></tr></table>");
    ASSERT_TRUE(loaded.ok);
    std::vector<std::u16string> links;
    for (const auto& mark : loaded.doc->Marks)
        if (mark->Kind == mkField)
            links.push_back(mark->Text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], u"HYPERLINK \"first\"");
    EXPECT_EQ(links[1], u"HYPERLINK \"two words\" \\o \"a & b\"");
    EXPECT_EQ(MainText(*loaded.doc)[0], "[F88 ]F88x[F88y]F88<2>");
    ASSERT_EQ(loaded.doc->Rows.size(), 2u);
    const TRowFormat& first = loaded.doc->Rows[0]->Format;
    ASSERT_EQ(first.CellCount, 1);
    EXPECT_EQ(first.Cells[0].Right, loaded.doc->Rows[1]->Format.Cells[1].Right);
}

TEST_F(ImportTest, ClipboardDataWithoutAValidStartGivesAnEmptyDocument)
{
    for (const std::string& block :
        { std::string("Version:0.9\r\nStartHTML:9999\r\n<p>text</p>"), std::string("StartHTML:x<p>t</p>") }) {
        auto loaded = LoadMemory(block, dfClipboardHtml);
        ASSERT_TRUE(loaded.ok) << block;
        EXPECT_EQ(loaded.doc->StoryCounts[stMain], 1) << block;
        EXPECT_EQ(loaded.doc->Pars[0]->CharCount, 0) << block;
    }
    // A block without the header is the page itself, as other programs of this desktop offer text/html.
    auto page = LoadMemory("<p>no <b>header</b></p>", dfClipboardHtml);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(MainText(*page.doc), std::vector<std::string> { "no header<2>" });
    // The offset counts from the block's start; what lies before it is not read.
    auto loaded = LoadMemory("StartHTML:21\r\nskipped<b>read</b>", dfClipboardHtml);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(MainText(*loaded.doc), std::vector<std::string> { "read" });
}

TEST_F(ImportTest, TheClipboardHeaderNamesThePageAndTheFragment)
{
    const std::string page = "<html><body>x<!--StartFragment--><b>é</b><!--EndFragment--></body></html>";
    const std::string block = WrapHtmlForClipboard(
        { reinterpret_cast<const uint8_t*>(page.data()), page.size() }, "https://example.org/a");
    auto offset = [&](std::string_view key) {
        std::string value;
        EXPECT_TRUE(ClipboardHtmlHeaderValue(block, key, value)) << key;
        return size_t(std::stoul(value));
    };
    EXPECT_EQ(block.substr(offset("StartHTML"), 6), "<html>");
    EXPECT_EQ(offset("EndHTML"), block.size());
    EXPECT_EQ(
        block.substr(offset("StartFragment"), offset("EndFragment") - offset("StartFragment")), "<b>é</b>");
    std::string source;
    ASSERT_TRUE(ClipboardHtmlHeaderValue(block, "SourceURL", source));
    EXPECT_EQ(source, "https://example.org/a");
}

TEST_F(ImportTest, ClipboardHtmlInOtherEncodingsBecomesUtf8)
{
    struct TEncoding {
        std::string bytes;
        const char* what;
    };
    const std::u16string text = u"<p>Gr\u00FC\u00DFe \u20AC</p>";
    std::string utf16le = "\xFF\xFE", utf16be, noBom;
    for (char16_t c : text) {
        utf16le += char(c & 0xFF);
        utf16le += char(c >> 8);
        utf16be += char(c >> 8);
        utf16be += char(c & 0xFF);
        noBom += char(c & 0xFF);
        noBom += char(c >> 8);
    }
    const TEncoding encodings[] = {
        { utf16le, "UTF-16 with a byte order mark" },
        { "\xFE\xFF" + utf16be, "UTF-16 big-endian" },
        { noBom, "UTF-16 without a byte order mark" },
        { "\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x82\xAC</p>",
            "UTF-8 with a byte order mark" },
        { "<meta charset=\"windows-1252\"><p>Gr\xFC\xDF"
          "e \x80</p>",
            "a declared code page" },
        { "<p>Gr\xFC\xDF"
          "e \x80</p>",
            "bytes that are no UTF-8" },
    };
    for (const TEncoding& e : encodings) {
        auto loaded = PasteHtml(e.bytes);
        ASSERT_TRUE(loaded.ok) << e.what;
        EXPECT_EQ(ParText(*loaded.doc->Pars[0]), "Grüße €<2>") << e.what;
    }
}

TEST_F(ImportTest, AnHtmlFileOpensAsAWebPage)
{
    WriteBytes(temp / "page.HTML",
        "<html><head><title>T</title></head><body><h2>Head</h2><p>Body text</p></body></html>");
    auto loaded = LoadFile(temp / "page.HTML");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, dfClipboardHtml);
    EXPECT_EQ(loaded.doc->FormatCode, dfClipboardHtml);
    EXPECT_EQ(MainText(*loaded.doc), (std::vector<std::string> { "Head<2>", "Body text<2>" }));
    const TStyle& heading = (*loaded.doc->Styles)[loaded.doc->Pars[0]->StyleIndex()];
    EXPECT_EQ(heading.BuiltInId, 2);
    // The same bytes under another name are text, as the user named them.
    WriteBytes(temp / "page.txt", "<p>x</p>");
    auto text = LoadFile(temp / "page.txt");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.doc->FormatCode, dfText);
}

// A page of many small cells: once it is read, neither its element tree nor unused room in the cell
// paragraphs stays behind (both grow with every cell of a table of a million cells).
TEST_F(ImportTest, ATableOfManyCellsKeepsNoTreeAndNoSpareRoom)
{
    std::string page = "<html><body><table>";
    for (int row = 0; row < 300; ++row) {
        page += "<tr>";
        for (int cell = 0; cell < 10; ++cell)
            page += "<td>" + std::to_string(row * 10 + cell) + "</td>";
        page += "</tr>\n";
    }
    page += "</table></body></html>";
    WriteBytes(temp / "cells.html", page);
    auto loaded = LoadFile(temp / "cells.html");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(XMLNodePoolFreeCount(), 0u);
    int cells = 0, roomy = 0;
    for (const auto& par : loaded.doc->Pars) {
        if (par->GetLastChar() != scCellEnd)
            continue;
        ++cells;
        roomy += par->Content.Capacity() > std::max<size_t>(par->Content.Size() * 5 / 4, 128);
    }
    EXPECT_EQ(cells, 3000);
    EXPECT_EQ(roomy, 0) << "cell paragraphs with more than a quarter of their room unused";
    ASSERT_EQ(loaded.doc->Rows.size(), 300u);
    for (const auto& row : loaded.doc->Rows)
        ASSERT_EQ(row->Format.Cells.MemoryUse(), 10 * sizeof(TCellFormat))
            << "a row holds its ten cells only";
}

// A cell's paragraph starts with no entry restating what is already in effect there (a table of a
// million cells would carry a full set of defaults in each), yet a nested element that sets a value
// back after its cell changed it still does so.
TEST_F(ImportTest, ACellStartsWithOnlyTheEntriesThatChangeItsFormat)
{
    struct TCase {
        const char* cell;
        bool bold, italic;
    };
    const TCase cases[] = {
        { "<td>x</td>", false, false },
        { "<td><b>x</b></td>", true, false },
        { "<td style=\"font-weight:bold\"><span style=\"font-weight:normal\">x</span></td>", false, false },
        { "<td><i><span style=\"font-style:normal\">x</span></i></td>", false, false },
        { "<td><b><i>x</i></b></td>", true, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.cell);
        WriteBytes(temp / "cell.html",
            std::string("<html><body><table><tr>") + c.cell + "</tr></table></body></html>");
        auto loaded = LoadFile(temp / "cell.html");
        ASSERT_TRUE(loaded.ok);
        const TPar* par = ParWith(*loaded.doc, u"x");
        ASSERT_NE(par, nullptr);
        const TCharFormat format = par->CharFormatAt(0);
        EXPECT_EQ(format[csBold] != 0, c.bold);
        EXPECT_EQ(format[csItalic] != 0, c.italic);
        TCharFormat running = DefaultCharFormat();
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item) && item.IsCode && IsAttributeCode(item.Entry.Code)) {
            EXPECT_NE(running[item.Entry.Code], int32_t(item.Entry.Value))
                << "slot " << int(item.Entry.Code) << " restated before the first character";
            running[item.Entry.Code] = int32_t(item.Entry.Value);
        }
    }
}

// A long table is converted while it is read and its early rows keep only what the table's end
// needs: column widths still come from the first row, rows far down still continue a cell spanning
// rows and still span columns.
TEST_F(ImportTest, ALongTableReadWhileConvertedKeepsSpansAndTheFirstRowsWidths)
{
    std::string page = "<html><body><table width=\"100%\"><tr><td colspan=\"2\" width=\"100\">a</td>"
                       "<td>b</td></tr>\n";
    constexpr int kRows = 3000;
    for (int row = 1; row < kRows; ++row) {
        if (row == 1500)
            page += "<tr><td rowspan=\"2\">s</td><td>x</td><td>y</td></tr>\n";
        else if (row == 1501)
            page += "<tr><td>x</td><td>y</td></tr>\n";
        else if (row == 2500)
            page += "<tr><td colspan=\"3\">wide</td></tr>\n";
        else
            page += "<tr><td>" + std::to_string(row) + "</td><td>x</td><td>y</td></tr>\n";
    }
    page += "</table><p>after</p></body></html>";
    ASSERT_GT(page.size(), 65536u) << "the page must be read in several steps";
    WriteBytes(temp / "long-table.html", page);
    auto loaded = LoadFile(temp / "long-table.html");
    ASSERT_TRUE(loaded.ok);
    const auto& rows = loaded.doc->Rows;
    ASSERT_EQ(rows.size(), size_t(kRows));
    // 100 pixels are 1,500 twips over two columns; the third column takes the rest of the width.
    const int32_t width = rows[0]->Format.Cells[1].Right;
    EXPECT_EQ(rows[0]->Format.Cells[0].Right, 1500);
    EXPECT_GT(width, 1500);
    for (const size_t row : { size_t(1), size_t(700), size_t(1499), size_t(2999) }) {
        const TRowFormat& format = rows[row]->Format;
        ASSERT_EQ(format.CellCount, 3) << "row " << row;
        EXPECT_EQ(format.Cells[0].Right, 750) << "row " << row;
        EXPECT_EQ(format.Cells[1].Right, 1500) << "row " << row;
        EXPECT_EQ(format.Cells[2].Right, width) << "row " << row;
    }
    const TRowFormat& spanning = rows[1500]->Format;
    EXPECT_EQ(spanning.Cells[0].MergeFirst, 1);
    const TRowFormat& continued = rows[1501]->Format;
    ASSERT_EQ(continued.CellCount, 3);
    EXPECT_EQ(continued.Cells[0].Merged, 1);
    EXPECT_EQ(continued.Cells[0].MergeFirst, 0);
    ASSERT_EQ(rows[2500]->Format.CellCount, 1);
    EXPECT_EQ(rows[2500]->Format.Cells[0].Right, width);
    EXPECT_EQ(MainText(*loaded.doc).back(), "after<2>");
    EXPECT_EQ(XMLNodePoolFreeCount(), 0u);
}

TEST_F(ImportTest, DeeplyNestedElementsStayBounded)
{
    std::string page;
    for (int i = 0; i < 20000; ++i)
        page += "<div><span>";
    page += "deep";
    auto loaded = PasteHtml(page);
    ASSERT_TRUE(loaded.ok);
    EXPECT_NE(ParWith(*loaded.doc, u"deep"), nullptr);
}

} // namespace
} // namespace vel::test
