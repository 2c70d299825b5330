/*
 * Checks the XML node tree: finding children and attributes, reading text as a number, building
 * nodes in code and recycling freed ones. A lookup that misses returns one shared placeholder
 * instead of null, so calls can be chained. Attributes live outside the nodes in common pools, and
 * a node holds only the first and last index of its range, so the builders must keep each node's
 * attributes next to each other. Freed nodes go to a pool that NewXMLNode takes from.
 */
#include "containers/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::XmlTest;

TEST_F(XmlTest, MissesGiveThePlaceholderSoLookupsChain)
{
    TXmlTree root = Parse("<w:document><w:body><w:p w:rsid=\"1\"/></w:body></w:document>");
    ASSERT_TRUE(root);
    TXML* missing = root->FindChild("w:body")->FindChild("w:tbl")->FindChild("w:tr");
    EXPECT_FALSE(missing->Exists());
    EXPECT_EQ(missing, XmlPlaceholder());
    // The placeholder's user field points to itself, unlike that of a new node, which is null.
    EXPECT_EQ(missing->user, missing);
    std::string value = "kept";
    // GetAttr leaves the caller's value alone on a miss, so a default can be set beforehand.
    EXPECT_FALSE(missing->GetAttr("w:val", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(missing->text.empty());
    // Builders on the placeholder do nothing, so it stays empty for everyone.
    EXPECT_EQ(missing->AddChild("x"), missing);
    missing->AddAttr("a", "b");
    EXPECT_EQ(missing->Count(), 0);
    EXPECT_FALSE(missing->HasAttrs());
    // Freeing the placeholder must have no effect, as every failed lookup shares it.
    FreeXMLTree(missing);
    EXPECT_EQ(XmlPlaceholder(), missing);
    EXPECT_TRUE(root->FindChild("w:body")->FindChild("w:p")->Exists());
}

TEST_F(XmlTest, FindChildVariants)
{
    TXmlTree root = Parse("<r><s w:styleId=\"A\"/><s w:styleId=\"Caf\xC3\xA9\"/><s/><t/><u/></r>");
    ASSERT_TRUE(root);
    // The file has the name in UTF-8, while the 8-bit argument is in the ANSI code page, where
    // 0xE9 is the same letter.
    EXPECT_EQ(root->FindChildByAttr("s", "w:styleId", "Caf\xE9"), root->Item(1)); // 8-bit value, ANSI
    EXPECT_EQ(root->FindChildByAttrW("s", "w:styleId", u"A"), root->Item(0));
    // Values are compared with regard to case.
    EXPECT_FALSE(root->FindChildByAttrW("s", "w:styleId", u"a")->Exists());
    EXPECT_EQ(root->FindEitherChild("x", "u"), root->Item(4));
    EXPECT_EQ(root->FindEitherChild("t", "u"), root->Item(3));
    root->Item(3)->tag = 0x1234;
    EXPECT_EQ(root->FindChildByTag(0x1234), root->Item(3));
    EXPECT_FALSE(root->FindChildByTag(0x9999)->Exists());
}

TEST_F(XmlTest, AttributeReadersAndComparisons)
{
    TXmlTree root = Parse("<w:b w:val=\"on\" w:empty=\"\" plain=\"Caf\xC3\xA9\" n=\"\"/>");
    ASSERT_TRUE(root);
    std::string narrow;
    EXPECT_TRUE(root->GetAttr("plain", narrow));
    EXPECT_EQ(narrow, "Caf\xE9");
    narrow = "stale";
    // Unlike GetAttr, the GetWAttr readers clear the value on a miss, so no stale text remains.
    // They also add the "w:" prefix themselves.
    EXPECT_FALSE(root->GetWAttr("missing", narrow));
    EXPECT_EQ(narrow, "");
    std::u16string wide = u"stale";
    EXPECT_TRUE(root->GetWAttrW("val", wide));
    EXPECT_EQ(wide, u"on");
    EXPECT_FALSE(root->GetWAttrW("missing", wide));
    EXPECT_EQ(wide, u"");

    EXPECT_TRUE(root->WAttrIs("val", "on"));
    EXPECT_FALSE(root->WAttrIs("val", "off"));
    // An attribute that is present but empty does not match "" through WAttrIs, though it does
    // through AttrIs. An absent one matches in neither.
    EXPECT_FALSE(root->WAttrIs("empty", ""));
    EXPECT_TRUE(root->AttrIs("n", ""));
    EXPECT_FALSE(root->AttrIs("n", "x"));
    EXPECT_FALSE(root->AttrIs("absent", ""));
}

// The argument is the fallback. The whole text must be a number, so "12abc" does not count as 12,
// and a value too large for an int gives the fallback instead of wrapping.
TEST_F(XmlTest, TextAsInt)
{
    const std::pair<std::u16string, int> cases[] = {
        { u"42", 42 },
        { u"-17", -17 },
        { u"+5", 5 },
        { u"", -1 },
        { u"12abc", -1 },
        { u"abc", -1 },
        { u"99999999999", -1 },
    };
    TXML* node = NewXMLNode();
    for (const auto& [text, expected] : cases) {
        node->text = text;
        EXPECT_EQ(node->TextAsInt(-1), expected) << std::string(text.begin(), text.end());
    }
    FreeXMLTree(node);
}

TEST_F(XmlTest, BuildersKeepEachNodesAttributesContiguous)
{
    TXmlTree root(NewXMLNode());
    root->name = "w:document";
    TXML* p = root->AddWChild("p");
    p->AddWVal("x");
    TXML* r = root->AddWChild("r");
    // Larger than a signed 32-bit int can hold, so it would come out negative if narrowed.
    r->AddAttrInt("n", 4000000000u);
    // Adding to p again after r got attributes moves p's range to the end of the pools.
    p->AddWAttrInt("abcdefghijklmnopqrstuvwxyzabc", -3);
    p->AddWValW(u"\u00E9");
    root->AddChildInt("count", -12);
    root->AddChildText("note", u"hi");

    EXPECT_EQ(p->name, "w:p");
    // Three attributes, because the builders do not replace one of the same name: w:val is there
    // twice. The lookup by name finds the first, "x", while lastAttr leads to the newer one.
    EXPECT_EQ(p->lastAttr - p->firstAttr + 1, 3);
    EXPECT_EQ(Attr(p, "w:val"), u"x");
    EXPECT_EQ(Attr(p, "w:abcdefghijklmnopqrstuvwxyzabc"), u"-3");
    EXPECT_EQ(XMLAttrName(p->lastAttr), "w:val");
    EXPECT_EQ(XMLAttrValue(p->lastAttr), u"\u00E9");
    EXPECT_EQ(Attr(r, "n"), u"4000000000");
    EXPECT_EQ(root->FindChild("count")->TextAsInt(0), -12);
    EXPECT_EQ(root->FindChild("note")->text, u"hi");
    // Indexes just outside the pool on either side give empty strings.
    EXPECT_EQ(XMLAttrName(-1), "");
    EXPECT_EQ(XMLAttrValue(XMLAttrCount()), u"");
}

// The value that starts with a slash is completed to a full address; the other one is stored as
// given.
TEST_F(XmlTest, SchemaAttributesExpandPaths)
{
    TXmlTree root(NewXMLNode());
    const char* const names[] = { "xmlns:w", "xmlns:v" };
    const char* const values[] = { "/wordprocessingml/2006/main", "urn:schemas-microsoft-com:vml" };
    root->AddSchemaAttrs(names, values, 2);
    EXPECT_EQ(Attr(root.get(), "xmlns:w"), u"http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    EXPECT_EQ(Attr(root.get(), "xmlns:v"), u"urn:schemas-microsoft-com:vml");
}

TEST_F(XmlTest, FreedNodesAreRecycledClean)
{
    // Empties the pool first, so the count below covers this tree alone.
    FreeXMLNodePool();
    // release hands over ownership, so the tree is freed by the explicit call and not a second
    // time by the smart pointer.
    TXML* root = Parse("<a x=\"1\"><b>t</b><c><d/></c></a>").release();
    ASSERT_TRUE(root);
    root->user = root;
    root->fileName = "part.xml";
    TXML* wide = root->AddChild("wide");
    for (int i = 0; i < 20; ++i)
        wide->AddChild("leaf");
    FreeXMLTree(root);
    // Four parsed nodes (a, b, c, d), then "wide" with its 20 leaves.
    EXPECT_EQ(XMLNodePoolFreeCount(), 4u + 21u);
    // The root was freed last, so it comes back first, cleared.
    TXML* again = NewXMLNode();
    EXPECT_EQ(again, root);
    EXPECT_TRUE(again->name.empty() && again->text.empty() && again->fileName.empty());
    EXPECT_EQ(again->Count(), 0);
    EXPECT_FALSE(again->HasAttrs());
    EXPECT_EQ(again->user, nullptr);
    FreeXMLTree(again);
    FreeXMLNodePool();
    EXPECT_EQ(XMLNodePoolFreeCount(), 0u);
    // With the pool emptied, this node has to be newly allocated, and it must start out just as
    // clean.
    TXML* fresh = NewXMLNode();
    EXPECT_TRUE(fresh->name.empty());
    FreeXMLTree(fresh);
}

} // namespace
} // namespace vel
