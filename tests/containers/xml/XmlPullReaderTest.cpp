// The pull reader: the same reading as ParseXML, as events. Its trees agree with ParseXML's, deep
// nesting is flattened with its text kept, long runs of text come in pieces that add up to the run,
// and skipped elements cost no nodes or attributes.
#include "containers/xml/XmlPullReader.h"
#include "containers/xml/XmlTestSupport.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

using test::XmlTest;

std::span<const uint8_t> Bytes(std::string_view xml)
{
    return { reinterpret_cast<const uint8_t*>(xml.data()), xml.size() };
}

// A tree as text: names, attributes, texts and children, so two trees compare as strings.
std::string Dump(const TXML* node)
{
    std::string out = "<" + node->name;
    if (node->HasAttrs())
        for (int i = node->firstAttr; i <= node->lastAttr; ++i)
            out += " " + std::string(XMLAttrName(i)) + "=" + Utf16ToUtf8(XMLAttrValue(i));
    out += " space=" + std::to_string(node->space) + ">" + Utf16ToUtf8(node->text);
    for (const TXML* child : node->Children())
        out += Dump(child);
    return out + "</>";
}

// The whole document read through the pull reader: the root's start, then its content.
TXmlTree PullTree(std::string_view xml)
{
    TXmlPullReader reader(Bytes(xml));
    TXmlEvent event = reader.Next();
    while (event == TXmlEvent::Text)
        event = reader.Next();
    if (event != TXmlEvent::Start)
        return nullptr;
    TXmlTree root(reader.Element());
    reader.ReadContent(root.get());
    return root;
}

enum TOptions { kPlain, kTrim, kMixedOdt };

std::string OptionsName(TOptions options)
{
    return options == kPlain ? "Plain" : options == kTrim ? "Trim" : "MixedOdt";
}

struct TTreeCase {
    const char* label;
    std::string xml;
};

class XmlPullTrees : public XmlTest,
                     public ::testing::WithParamInterface<std::tuple<TTreeCase, TOptions>> { };

TEST_P(XmlPullTrees, AgreeWithTheWholeReader)
{
    const auto& [c, options] = GetParam();
    XMLTrimText = options == kTrim;
    XMLMixedContent = XMLOdtWhitespace = options == kMixedOdt;
    TXmlTree whole = Parse(c.xml);
    TXmlTree pulled = PullTree(c.xml);
    ASSERT_EQ(bool(whole), bool(pulled));
    if (whole) {
        EXPECT_EQ(Dump(pulled.get()), Dump(whole.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlPullTrees,
    ::testing::Combine(
        ::testing::Values(
            TTreeCase { "MixedRuns", "<text:p a=\"1\">  one <text:span>two</text:span> three  </text:p>" },
            TTreeCase { "TrimmedElement", "<office:text>  <text:p>x</text:p>  y  <b/> </office:text>" },
            TTreeCase {
                "XmlSpace", "<a xml:space=\"preserve\"> x <b> y </b><c xml:space=\"default\"> z </c></a>" },
            TTreeCase { "MismatchedEnd", "<a><b>one</c>two</a>three" },
            TTreeCase { "Declarations",
                "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a><!-- c --><![CDATA[lost]]>k</a>" },
            TTreeCase { "DataComment", "<a><!-- vlm:defLang=1033 -->x</a>" },
            TTreeCase { "Unterminated", "<a><b x=\"1\">text" },
            TTreeCase { "TextBeforeAndAfterRoot", "before<a>in</a>after<b/>" },
            TTreeCase { "EmptyElements", "<a><b/><c></c><d x='q'/></a>" },
            TTreeCase { "References", "<a>&#65;&lt;&amp;x&nbsp;</a>" }),
        ::testing::Values(kPlain, kTrim, kMixedOdt)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) + OptionsName(std::get<1>(info.param));
    });

TEST_F(XmlTest, PullReaderReportsEventsInDocumentOrder)
{
    XMLMixedContent = XMLOdtWhitespace = true;
    TXmlPullReader reader(Bytes("<text:p x=\"1\">one<b/>two<text:span>three</text:span></text:p>"));
    std::string events;
    for (TXmlEvent event = reader.Next(); event != TXmlEvent::Done; event = reader.Next()) {
        if (event == TXmlEvent::Start) {
            TXmlTree element(reader.Element());
            events += "<" + element->name + (element->HasAttrs() ? "@" : "") + ":"
                + std::to_string(reader.Depth());
        } else if (event == TXmlEvent::Text) {
            events += "'" + Utf16ToUtf8(reader.Text()) + "'";
        } else {
            events += "/" + std::to_string(reader.Depth());
        }
    }
    EXPECT_EQ(events, "<text:p@:1'one'<b:2/1'two'<text:span:2'three'/1/0");
}

// Nesting deeper than the reader follows is flattened: the elements past the limit report nothing of
// their own, and their text reaches the deepest element reported, however deep the nesting goes.
class XmlPullNesting : public XmlTest, public ::testing::WithParamInterface<int> { };

TEST_P(XmlPullNesting, KeepsTheTextOfElementsPastTheLimit)
{
    XMLMixedContent = XMLOdtWhitespace = true;
    const int levels = GetParam();
    std::string xml;
    for (int i = 0; i < levels; ++i)
        xml += "<text:span>" + std::string(1, char('a' + i % 26));
    for (int i = 0; i < levels; ++i)
        xml += "</text:span>";
    xml += "<text:p>after</text:p>";
    const std::string document = "<r>" + xml + "</r>";
    TXmlPullReader reader(Bytes(document));
    std::string text;
    int starts = 0, deepest = 0;
    for (TXmlEvent event = reader.Next(); event != TXmlEvent::Done; event = reader.Next()) {
        if (event == TXmlEvent::Start) {
            FreeXMLTree(reader.Element());
            ++starts;
            deepest = std::max(deepest, reader.Depth());
        } else if (event == TXmlEvent::Text) {
            text += Utf16ToUtf8(reader.Text());
        }
    }
    std::string expected;
    for (int i = 0; i < levels; ++i)
        expected += char('a' + i % 26);
    EXPECT_EQ(text, expected + "after");
    EXPECT_EQ(deepest, std::min(levels + 1, kXmlMaxDepth));
    EXPECT_EQ(starts, std::min(levels, kXmlMaxDepth - 1) + 2);
    EXPECT_EQ(reader.Flattened(), levels + 1 > kXmlMaxDepth);

    // Read whole, the flattened elements' text joins the deepest node the tree holds.
    TXmlTree tree = PullTree("<r>" + xml + "</r>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, XmlPullNesting, ::testing::Values(10, 255, 300, 100000));

TEST_F(XmlTest, PullReaderGivesLongRunsInPiecesThatAddUpToTheRun)
{
    // A run far longer than one piece, with blanks at its ends and around its middle: in an element
    // that trims, the pieces add up to the trimmed run; in one that does not, to the run itself.
    XMLMixedContent = XMLOdtWhitespace = true;
    const std::string run = std::string(70000, ' ') + std::string(70000, 'x') + std::string(131072, ' ') + "y"
        + std::string(200000, ' ');
    for (const char* element : { "text:list", "text:p" }) {
        const std::string document = "<" + std::string(element) + ">" + run + "</" + element + ">";
        TXmlPullReader reader(Bytes(document));
        std::u16string text;
        size_t pieces = 0;
        for (TXmlEvent event = reader.Next(); event != TXmlEvent::Done; event = reader.Next()) {
            if (event == TXmlEvent::Start)
                FreeXMLTree(reader.Element());
            if (event == TXmlEvent::Text) {
                text += reader.Text();
                ++pieces;
                EXPECT_LE(reader.Text().size(), 70000u + 131072u);
            }
        }
        std::u16string expected = Utf8ToUtf16(run);
        if (std::string_view(element) == "text:list") {
            expected.erase(0, expected.find_first_not_of(u' '));
            expected.erase(expected.find_last_not_of(u' ') + 1);
        }
        EXPECT_EQ(text, expected) << element;
        EXPECT_GT(pieces, 2u) << element;
    }
}

TEST_F(XmlTest, PullReaderSkipsWithoutMakingNodesOrAttributes)
{
    TXmlPullReader reader(Bytes("<a><b x=\"1\"><c y=\"2\">z<!-- <d/> --><e/></c></b><f w=\"3\"/></a>"));
    ASSERT_EQ(reader.Next(), TXmlEvent::Start);
    TXmlTree a(reader.Element());
    ASSERT_EQ(reader.Next(), TXmlEvent::Start);
    TXmlTree b(reader.Element());
    const int attributes = XMLAttrCount();
    reader.SkipTo(1);
    EXPECT_EQ(XMLAttrCount(), attributes);
    ASSERT_EQ(reader.Next(), TXmlEvent::Start);
    TXmlTree f(reader.Element());
    EXPECT_EQ(f->name, "f");
    EXPECT_EQ(Attr(f.get(), "w"), u"3");
    EXPECT_EQ(reader.Next(), TXmlEvent::End);
    EXPECT_EQ(reader.Next(), TXmlEvent::End);
    EXPECT_EQ(reader.Next(), TXmlEvent::Done);
}

} // namespace
} // namespace vel
