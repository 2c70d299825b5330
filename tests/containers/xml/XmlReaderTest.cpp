/*
 * Feeds small documents, written as byte strings, to the tree parser, the pull reader, the
 * block-by-block parser and the one-pass measure, and checks the text, attributes and structure
 * that come back. Parsing options are globals that a test sets before it calls Parse; the fixture
 * clears them again when the test ends. The count of entities left out is global too and adds up,
 * so a test resets it before the parse whose count it checks. Several tests pin down how damaged
 * input is read, so a change in leniency shows up here.
 */
#include "containers/xml/XmlTestSupport.h"

#include "containers/xml/XmlPullReader.h"
#include "containers/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vel {
namespace {

using test::XmlTest;

// The label becomes the last part of the test's name, so it must be unique within the suite and
// made of letters and digits.
struct TTextCase {
    const char* label;
    // A std::string rather than a C string, because one case carries a zero byte inside its 12
    // bytes and another is cut off after 6.
    std::string xml;
    std::u16string text;
};

class XmlTextDecoding : public XmlTest, public ::testing::WithParamInterface<TTextCase> { };

TEST_P(XmlTextDecoding, DecodesElementText)
{
    const TTextCase& c = GetParam();
    TXmlTree root = Parse(c.xml);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, c.text);
}

// In BrokenSequence the byte C3 lacks its continuation, so it gives one U+FFFD and the bracket
// survives, while E2 82 before a tag gives one U+FFFD per byte. The same two bytes at the very end
// of the input give a single U+FFFD. The reference 1114112 is 0x110000, one past the last code
// point, and D800 is half a surrogate pair, so both are dropped.
INSTANTIATE_TEST_SUITE_P(Cases, XmlTextDecoding,
    ::testing::Values(TTextCase { "References", "<a>&#65;&#x42;&lt;&gt;&amp;&apos;&quot;</a>", u"AB<>&'\"" },
        TTextCase { "UnknownEntityDropped", "<a>x&nbsp;y</a>", u"xy" },
        TTextCase { "LineBreaksDropped", "<a>one\r\ntwo</a>", u"onetwo" },
        TTextCase { "TabKept", "<a>one\ttwo</a>", u"one\ttwo" },
        TTextCase { "FourByteUtf8", "<a>\xF0\x9F\x98\x80</a>", u"\xD83D\xDE00" },
        TTextCase { "ReferenceAboveBmp", "<a>&#x1F600;&#128512;</a>", u"\xD83D\xDE00\xD83D\xDE00" },
        TTextCase { "ZeroAndBadReferencesDropped", "<a>x&#0;&#x;&#xZZ;&#1114112;&#xD800;y</a>", u"xy" },
        TTextCase { "StrayAmpersandKept", "<a>AT&T &amp; co</a>", u"AT&T & co" },
        TTextCase { "BrokenSequence", "<a>\xC3(\xE2\x82</a>", u"\uFFFD(\uFFFD\uFFFD" },
        TTextCase { "CutOffAtEnd", std::string("<a>x\xE2\x82", 6), u"x\uFFFD" },
        TTextCase { "RunsAroundChildJoined", "<a>one<b/>two</a>", u"onetwo" },
        TTextCase { "EmbeddedZeroEndsInput", std::string("<a>ab\0cd</a>", 12), u"ab" }),
    [](const auto& info) { return std::string(info.param.label); });

// Entities a document declares in its DOCTYPE are expanded where they are referred to, in text and
// in attribute values; a reference the reader cannot expand (undeclared, declared outside the
// document, holding markup, nested past the bound) is left out and counted, so that the readers of
// documents can say that text is missing.
struct TEntityCase {
    const char* label;
    std::string doctype; // the internal subset
    std::string content; // of the root element
    std::u16string text;
    size_t leftOut;
};

class XmlEntities : public XmlTest, public ::testing::WithParamInterface<TEntityCase> { };

TEST_P(XmlEntities, AreExpandedOrCountedAsLeftOut)
{
    const TEntityCase& c = GetParam();
    // The content stands once inside a double-quoted attribute and once as text, so a case must
    // not put a double quote or a raw tag into it.
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE a [" + c.doctype + "]><a v=\"" + c.content
        + "\">" + c.content + "</a>";
    ResetXmlEntitiesLeftOut();
    TXmlTree root = Parse(xml);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, c.text);
    EXPECT_EQ(Attr(root.get(), "v"), c.text);
    // Twice the case's number, since the same reference fails once in the attribute and once in
    // the text.
    EXPECT_EQ(XmlEntitiesLeftOut(), 2 * c.leftOut);

    // The pull reader, which reads the text of OpenDocument files, expands them alike.
    ResetXmlEntitiesLeftOut();
    // The count was reset just before, otherwise this second reading would add to the first and
    // the final check would see double.
    TXmlPullReader pull({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() });
    std::u16string pulled;
    // Text is appended event by event, so the comparison holds however the reader splits it.
    for (TXmlEvent event = pull.Next(); event != TXmlEvent::Done; event = pull.Next()) {
        // The loop has to free the element it is given at a start tag. Its attribute value is not
        // compared, but references left out of it still enter the count.
        if (event == TXmlEvent::Start)
            FreeXMLTree(pull.Element());
        else if (event == TXmlEvent::Text)
            pulled += pull.Text();
    }
    EXPECT_EQ(pulled, c.text);
    EXPECT_EQ(XmlEntitiesLeftOut(), 2 * c.leftOut);
}

// NestedWithReferences refers to b in a declaration that comes before b's own, so names are looked
// up on use: x&b;y becomes x, then A and &, then y. In the self-referring case each expansion
// yields one a and a further reference; sixteen are expanded and the seventeenth is left out,
// which counts as one.
INSTANTIATE_TEST_SUITE_P(Cases, XmlEntities,
    ::testing::Values(TEntityCase { "Declared", "<!ENTITY co \"Acme\">", "Made by &co; in 2024",
                          u"Made by Acme in 2024", 0 },
        TEntityCase {
            "NestedWithReferences", "<!ENTITY a \"x&b;y\"><!ENTITY b \"&#65;&amp;\">", "&a;", u"xA&y", 0 },
        TEntityCase { "SingleQuotedWithQuoteAndBracket", "<!ENTITY q 'a>b\"c'>", "&q;", u"a>b\"c", 0 },
        TEntityCase { "FirstDeclarationCounts", "<!ENTITY e \"one\"><!ENTITY e \"two\">", "&e;", u"one", 0 },
        TEntityCase { "CommentedOutDeclarationIgnored", "<!-- <!ENTITY c \"fake\"> --><!ENTITY c \"real\">",
            "&c;", u"real", 0 },
        TEntityCase { "Undeclared", "", "x&nbsp;y", u"xy", 1 },
        TEntityCase { "External", "<!ENTITY ext SYSTEM \"file:///etc/hostname\">", "x&ext;y", u"xy", 1 },
        TEntityCase { "Parameter", "<!ENTITY % p \"x\">", "[&p;]", u"[]", 1 },
        TEntityCase { "HoldingMarkup", "<!ENTITY m \"<b>x</b>\">", "[&m;]", u"[]", 1 },
        TEntityCase {
            "SelfReferenceStopsAtTheNestingBound", "<!ENTITY s \"a&s;\">", "&s;", u"aaaaaaaaaaaaaaaa", 1 }),
    [](const auto& info) { return std::string(info.param.label); });

// Entities that multiply (ten levels of ten references each) expand no further than the bound of one
// document; the rest is left out and counted.
TEST_F(XmlTest, MultiplyingEntitiesStopAtTheExpansionBound)
{
    // Level 0 is three characters and each level holds ten references to the one below, so l9
    // stands for 3 * 10^9 characters. The chain is ten entities deep, less than the sixteen nested
    // expansions seen in the case above, so it is the amount of text that stops it, not the
    // nesting.
    std::string doctype = "<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            doctype += "&l" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    ResetXmlEntitiesLeftOut();
    TXmlTree root = Parse("<!DOCTYPE a [" + doctype + "]><a>&l9;</a>");
    ASSERT_TRUE(root);
    // The lower limit shows that expansion really ran for a while; the upper one, 1048576
    // characters, is what keeps memory bounded.
    EXPECT_GT(root->text.size(), 100000u);
    EXPECT_LE(root->text.size(), size_t(1) << 20);
    EXPECT_EQ(root->text.substr(0, 6), u"lollol");
    EXPECT_GT(XmlEntitiesLeftOut(), 0u);
}

TEST_F(XmlTest, AttributesInBothQuoteStylesAreRead)
{
    // The slash in 1/2 must not be taken for the end of an empty element, or b would not become a
    // child.
    TXmlTree root = Parse("<a x='1/2' y=\"3\" z = 'it\"s'><b/></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root.get(), "x"), u"1/2");
    EXPECT_EQ(Attr(root.get(), "y"), u"3");
    EXPECT_EQ(Attr(root.get(), "z"), u"it\"s");
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(0)->name, "b");
}

TEST_F(XmlTest, AttributeValueEscapesAndDroppedAttributes)
{
    // A name without a value and a value without a name are both dropped without disturbing their
    // neighbours. A line break written as a reference stays in the value, while a literal one is
    // removed, just as in text.
    TXmlTree root = Parse("<a checked v=\"one&#xA;two\" =\"x\" w=\"a\nb\"/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root.get(), "v"), u"one\ntwo");
    EXPECT_EQ(Attr(root.get(), "w"), u"ab");
    EXPECT_EQ(Attr(root.get(), "checked"), u"<missing>");
    // Both ends belong to the range, so v and w give 2.
    EXPECT_EQ(root->lastAttr - root->firstAttr + 1, 2);
}

TEST_F(XmlTest, MismatchedEndTagClosesTheOpenElement)
{
    // The end tag c closes b although the names differ, which makes d a sibling of b and leaves
    // tail to a. What follows the root's end tag is not read into the tree.
    TXmlTree root = Parse("<a><b>t</c><d/>tail</a>trailing<z/>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Item(0)->name, "b");
    EXPECT_EQ(root->Item(0)->text, u"t");
    EXPECT_EQ(root->Item(1)->name, "d");
    EXPECT_EQ(root->text, u"tail");
}

TEST_F(XmlTest, DeclarationsCommentsAndCdataAreSkipped)
{
    // The '>' inside the quoted entity value and inside the second comment must not end those
    // constructs early. The character data section is left out whole, so neither its c nor a child
    // b appears, and the four runs around the skipped parts join up.
    TXmlTree root = Parse("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"<x>\">]><!-- top -->"
                          "<a>1<!--x>y-->2<![CDATA[<b>c</b>]]>3<?pi x?>4</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "a");
    EXPECT_EQ(root->text, u"1234");
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(XmlTest, DataCommentsBecomeChildren)
{
    // Comments of the form name=value with the vlm: prefix turn into child elements. The one
    // before the root has no parent to go to, and the one without a space after the opening is not
    // recognised. A reference lets the value hold two hyphens in a row: a&#45;-b reads as a--b.
    TXmlTree root = Parse("<!-- vlm:early=1 --><a><!-- vlm:defLang=1033 --><!--vlm:skipped=1 -->"
                          "<!-- plain comment --><!-- vlm:caf\xC3\xA9=a&#45;-b --></a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Item(0)->name, "vlm:defLang");
    EXPECT_EQ(root->Item(0)->text, u"1033");
    EXPECT_EQ(root->Item(1)->name, "vlm:caf\xC3\xA9");
    EXPECT_EQ(root->Item(1)->text, u"a--b");
}

TEST_F(XmlTest, DataCommentInAnsiCodePageIsStillRead)
{
    // E9 followed by a space is not valid UTF-8. Element text would get U+FFFD for it, but a data
    // comment falls back to a single-byte reading and gives U+00E9.
    TXmlTree root = Parse("<a><!-- vlm:name=Caf\xE9 --></a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Item(0)->text, u"Caf\u00E9");
}

TEST_F(XmlTest, MixedContentKeepsRunsInOrder)
{
    // With this option runs of text become children of their own, so their place relative to b is
    // kept and the root's own text stays empty; without it the runs would join to onetwo.
    XMLMixedContent = true;
    TXmlTree root = Parse("<a>one<b/>two</a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Item(0)->name, kXmlContentNodeName);
    EXPECT_EQ(root->Item(0)->text, u"one");
    EXPECT_EQ(root->Item(1)->name, "b");
    EXPECT_EQ(root->Item(2)->text, u"two");
    EXPECT_TRUE(root->text.empty());
}

TEST_F(XmlTest, TrimmingFollowsXmlSpace)
{
    const char* xml = "<a> x <b xml:space=\"preserve\"> y <c> z </c></b><d xml:space=\"default\"> w </d></a>";
    {
        TXmlTree root = Parse(xml);
        EXPECT_EQ(root->text, u" x ");
    }
    // The option is read during parsing, so the same input has to be parsed a second time to see
    // its effect.
    XMLTrimText = true;
    TXmlTree root = Parse(xml);
    EXPECT_EQ(root->text, u"x");
    TXML* b = root->FindChild("b");
    EXPECT_EQ(b->text, u" y ");
    EXPECT_EQ(b->FindChild("c")->text, u" z "); // inherited from the parent
    EXPECT_EQ(root->FindChild("d")->text, u"w");
}

TEST_F(XmlTest, OpenDocumentWhitespaceRule)
{
    XMLOdtWhitespace = true;
    TXmlTree root
        = Parse("<office:text xml:space=\"preserve\">  <text:p> a <text:span> b </text:span></text:p>"
                "<text:list-item> c </text:list-item></office:text>");
    ASSERT_TRUE(root);
    // Outside a paragraph white space is trimmed even though the root asks to preserve it, and the
    // last check shows that the root's flag is not set either. Inside text:p, and in the span
    // below it, the blanks stay.
    EXPECT_EQ(root->text, u"");
    TXML* p = root->FindChild("text:p");
    EXPECT_EQ(p->text, u" a ");
    EXPECT_EQ(p->FindChild("text:span")->text, u" b ");
    EXPECT_EQ(root->FindChild("text:list-item")->text, u"c");
    EXPECT_EQ(root->space, 0);
}

TEST_F(XmlTest, NestingPastTheLimitIsSkippedWhole)
{
    std::string xml = "<root>";
    // The '>' in the attribute and the end tag inside the comment are bait: skipping must still
    // recognise quotes and comments. If the commented end tags counted, the depth would run out
    // early and the element after would no longer land under the root.
    for (int i = 0; i < 100000; ++i)
        xml += "<d x=\"a>b\">";
    for (int i = 0; i < 100000; ++i)
        xml += "<!-- </d> --></d>";
    xml += "<after/>tail</root>";
    TXmlTree root = Parse(xml);
    ASSERT_TRUE(root);
    // Starts at 1 because the root itself uses up one level of the limit.
    int levels = 1;
    for (TXML* node = root.get(); node->Count() > 0 && node->Item(0)->name == "d"; node = node->Item(0))
        ++levels;
    EXPECT_EQ(levels, kXmlMaxDepth);
    EXPECT_TRUE(root->FindChild("after")->Exists());
    EXPECT_EQ(root->text, u"tail");
}

TEST_F(XmlTest, InputWithoutElementGivesNull)
{
    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(Parse("just text"));
    EXPECT_FALSE(Parse("<?xml version=\"1.0\"?><!-- nothing -->"));
    // The cast picks the overload that takes a C string.
    EXPECT_FALSE(ParseXML(static_cast<const char*>(nullptr)));
    // Unterminated constructs end the parse but keep what was read.
    TXmlTree root = Parse("<a><b x=\"1");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root->FindChild("b"), "x"), u"1");
}

TEST_F(XmlTest, StreamedBlocksAreHandedOverOneAtATimeAndFreed)
{
    std::string xml = "<doc r=\"1\"><head h=\"x\"><meta/></head><body>";
    for (int i = 0; i < 1000; ++i)
        xml += "<p n=\"" + std::to_string(i) + "\"><r b=\"1\"><t> word </t></r></p>";
    xml += "<keep k=\"last\"/></body></doc>";
    XMLTrimText = true;
    int blocks = 0;
    int bodyBlocks = 0;
    size_t lastOffset = 0;
    size_t busiestPool = 0;
    std::u16string texts;
    // Called once for a finished child of the root's children. The return value decides its fate:
    // true leaves the block in the tree, false has it removed and freed, so nothing may hold on to
    // it afterwards.
    TXmlBlockHandler onBlock = [&](TXML* root, TXML* container, TXML* block, size_t bytesRead) {
        ++blocks;
        EXPECT_EQ(root->name, "doc");
        EXPECT_GT(bytesRead, lastOffset);
        lastOffset = bytesRead;
        // Taken before the other document is parsed, so its attribute does not enter the figure.
        busiestPool = std::max(busiestPool, size_t(XMLAttrCount()));
        // A handler may parse another document meanwhile; the options stay the stream's own.
        if (blocks == 1) {
            XMLTrimText = false;
            TXmlTree other = Parse("<x a=\"b\"> y </x>");
            EXPECT_EQ(other->text, u" y ");
        }
        if (container->name != "body")
            return false;
        ++bodyBlocks;
        if (block->name == "p")
            texts += block->FindChild("r")->FindChild("t")->text;
        return block->name == "keep";
    };
    const TXmlTree root(
        ParseXMLBlocks({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() }, onBlock));
    ASSERT_TRUE(root);
    // One meta in head, a thousand p and one keep make 1002; without meta, body has 1001.
    EXPECT_EQ(blocks, 1002);
    EXPECT_EQ(bodyBlocks, 1001);
    // A thousand times four characters. Had the inner change of the trimming option leaked into
    // the stream, later blocks would have added six each.
    EXPECT_EQ(texts.size(), 4000u); // every "word", trimmed as the stream asked
    // Only the kept block stays in the tree; the blocks' attributes did not pile up in the pools.
    EXPECT_EQ(root->FindChild("head")->Count(), 0);
    ASSERT_EQ(root->FindChild("body")->Count(), 1);
    EXPECT_EQ(Attr(root->FindChild("body")->Item(0), "k"), u"last");
    EXPECT_EQ(Attr(root.get(), "r"), u"1");
    // The p blocks carry 2000 attributes between them, so a maximum below ten shows that each
    // block's attributes are released before many more are read.
    EXPECT_LT(busiestPool, 10u);
    EXPECT_GT(XMLNodePoolFreeCount(), 0u);
}

// The one-pass measure a streaming reader's budget rests on: markup that only looks like elements
// (comments, character data sections, quoted '>' and '/', a document type's internal subset) is not
// counted, and the largest block is the largest subtree two levels below the root.
struct TShapeCase {
    const char* label;
    std::string xml;
    TXmlBlocksShape shape;
};

class XmlBlocksShape : public ::testing::TestWithParam<TShapeCase> { };

TEST_P(XmlBlocksShape, CountsWhatTheStreamingReaderHolds)
{
    const TShapeCase& c = GetParam();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.xml.data()), c.xml.size());
    // The callback gets the name without its prefix: the first case has w:p elements, and they are
    // counted as p.
    const TXmlBlocksShape shape = MeasureXmlBlocks(bytes, [](std::string_view name) { return name == "p"; });
    EXPECT_EQ(shape.Elements, c.shape.Elements);
    EXPECT_EQ(shape.TextBytes, c.shape.TextBytes);
    EXPECT_EQ(shape.LargestBlockElements, c.shape.LargestBlockElements);
    EXPECT_EQ(shape.CountedElements, c.shape.CountedElements);
}

// The four numbers are elements, text bytes, elements in the largest block and counted elements.
// In the second case tbl, tr, tc and p make a block of 4, larger than p, r and t with 3. In the
// third the section's content adds no element but does add three text bytes. A block cut off by
// the end of input still counts.
INSTANTIATE_TEST_SUITE_P(Shapes, XmlBlocksShape,
    ::testing::Values(TShapeCase { "EmptyParagraphs", "<d><b><w:p/><w:p/><w:p/></b></d>", { 5, 0, 1, 3 } },
        TShapeCase { "LargestBlockWithItsDescendants",
            "<d><b><p><r><t>ab</t></r></p><tbl><tr><tc><p/></tc></tr></tbl></b></d>", { 9, 2, 4, 2 } },
        TShapeCase { "MarkupThatIsNotElements",
            "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"<p>\">]><d><!-- <p> --><b>"
            "<p a=\"x>/\" c='<p/>'><![CDATA[<p>]]></p></b></d>",
            { 3, 3, 1, 1 } },
        TShapeCase { "CutOffText", "<d><b><p>abc", { 3, 3, 1, 1 } }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vel
