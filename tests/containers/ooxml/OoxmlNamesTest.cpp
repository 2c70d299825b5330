/*
 * Checks the name tables and path rules that reading and writing Office Open XML packages rest on.
 * The name lookups answer a one-based position in a sorted table and 0 for a miss, so the tests
 * check the order of the tables together with the lookups that depend on it. The value tables are
 * tried in both directions, including names that share a code. The last part resolves relationship
 * targets against a folder and requires that a target leading out of the package is refused.
 */
#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/OoxmlValues.h"
#include "containers/ooxml/PackagePath.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using OoxmlNames = test::EngineTest;

TEST_F(OoxmlNames, EveryTableNameIsFoundAtItsPosition)
{
    for (int i = 0; i < kWmlElementCount; ++i) {
        // The table holds names without their prefix, but the lookup expects "w:" in front.
        // Position 0 of the table answers 1, because 0 is kept for "not found".
        const std::string name = "w:" + std::string(WmlElementNames[size_t(i)]);
        EXPECT_EQ(LookupWmlElement(name), i + 1) << name;
        if (i > 0) {
            // Strictly ascending, so a duplicate fails too. A new name has to go in at its sorted
            // place, which shifts the numbers of the names after it.
            EXPECT_LT(WmlElementNames[size_t(i - 1)], WmlElementNames[size_t(i)]);
        }
    }
    for (int i = 0; i < kWmlValueCount; ++i) {
        EXPECT_EQ(LookupWmlValue(WmlValueNames[size_t(i)]), i + 1) << WmlValueNames[size_t(i)];
        if (i > 0) {
            EXPECT_LT(WmlValueNames[size_t(i - 1)], WmlValueNames[size_t(i)]);
        }
    }
}

TEST_F(OoxmlNames, LookupMisses)
{
    EXPECT_EQ(LookupWmlElement("w:p"), 62);
    EXPECT_EQ(LookupWmlElement("w:pPr"), wmlPPr);
    EXPECT_EQ(LookupWmlElement("w:pageBreakBefore"), 66); // capitals sort first: pBdr, pPr, pStyle, page...
    // Covers the ways to miss: another prefix, no prefix, nothing after the prefix, wrong case, a
    // letter without names, and names that differ from an entry by a few characters.
    for (const char* miss : { "w:tblPr", "w:body", "wp:inline", "a:blip", "vlm:hotKey", "p", "w:", "w:P",
             "w:g", "w:quux", "w:x", "w:yy", "w:pp", "w:zoomz", "w:1" })
        EXPECT_EQ(LookupWmlElement(miss), 0) << miss;
    for (const char* miss : { "Left", "1", "", "gap", "zzz", "lefty", "bar " })
        EXPECT_EQ(LookupWmlValue(miss), 0) << miss;
    const TOoxmlNameIndex& index = WmlElementIndex();
    // The index gives the range of positions for each first letter, and 255 marks a letter without
    // names. For "p" it runs from 62 to 74, which makes 13 names.
    EXPECT_EQ(index.first['g' - 'a'], 255);
    EXPECT_EQ(index.first['p' - 'a'], 62);
    EXPECT_EQ(index.last['p' - 'a'], 74);
}

TEST_F(OoxmlNames, UriContentTypeAndRelationshipBuilders)
{
    EXPECT_EQ(FormatOpenXmlSchemaUri("/wordprocessingml/2006/main"),
        "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    EXPECT_EQ(FormatWmlContentType("document.main"),
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    EXPECT_EQ(FormatOfficeRelationshipType("styles"),
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
}

TEST_F(OoxmlNames, ValueTables)
{
    // Colours carry red in the lowest byte and blue in the third: dark red is 0x000080, and yellow
    // has both red and green at FF.
    EXPECT_EQ(LookupHighlightColor("darkRed"), 0x000080u);
    EXPECT_EQ(LookupHighlightColor("yellow"), 0x00FFFFu);
    EXPECT_EQ(LookupHighlightColor("black"), 0u);
    // Black is a real colour with the value 0, so 0 cannot mean a miss. "none" and an unknown name
    // both give the automatic colour, and case counts.
    EXPECT_EQ(LookupHighlightColor("none"), kOoxmlAutoColor);
    EXPECT_EQ(LookupHighlightColor("Yellow"), kOoxmlAutoColor);
    EXPECT_EQ(OoxmlValueCode(OoxmlUnderlineStyles, "wavyDouble"), 43u);
    EXPECT_EQ(OoxmlValueCode(OoxmlBorderStyles, "nil"), kOoxmlNoBorder);
    // "nil" and "none" share one code, so the way back can give only one of them, and it gives
    // "none".
    EXPECT_EQ(OoxmlValueName(OoxmlBorderStyles, kOoxmlNoBorder), "none");
    EXPECT_EQ(OoxmlValueName(OoxmlBorderStyles, 22), "dashSmallGap");
    EXPECT_FALSE(OoxmlValueCode(OoxmlBorderStyles, "fancy"));
    EXPECT_EQ(LookupVmlNamedColor("Navy"), 0x800000u);
    EXPECT_FALSE(LookupVmlNamedColor("orange"));
    // cnfStyle character 1 is the first row, 9 the north-east cell.
    EXPECT_EQ(OoxmlTableStyleConditions[OoxmlCnfStyleConditions[0]], "firstRow");
    EXPECT_EQ(OoxmlTableStyleConditions[OoxmlCnfStyleConditions[8]], "neCell");
}

// One target with the folder it is relative to. The label becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct TTargetCase {
    const char* label;
    const char* folder;
    const char* target;
    const char* resolved; // null: refused
};

class PackageTargets : public ::testing::TestWithParam<TTargetCase> { };

TEST_P(PackageTargets, ResolveInsideThePackageOnly)
{
    const TTargetCase& c = GetParam();
    const auto resolved = ResolvePackageTarget(c.folder, c.target);
    if (c.resolved) {
        ASSERT_TRUE(resolved);
        EXPECT_EQ(*resolved, c.resolved);
    } else {
        EXPECT_FALSE(resolved) << *resolved;
    }
}

// From "word" one ".." reaches the package root and a second one leaves it, so
// "../customXml/item1.xml" resolves and "../../etc/passwd" does not. Percent escapes are decoded
// before the climb is judged, which is why "%2E%2E" is refused like "..".
INSTANTIATE_TEST_SUITE_P(Cases, PackageTargets,
    ::testing::Values(TTargetCase { "Relative", "word", "media/image1.png", "word/media/image1.png" },
        TTargetCase { "UpOneLevel", "word", "../customXml/item1.xml", "customXml/item1.xml" },
        TTargetCase { "Absolute", "word", "/word/styles.xml", "word/styles.xml" },
        TTargetCase { "FromRoot", "", "word/document.xml", "word/document.xml" },
        TTargetCase { "Escapes", "word", "media/image%201.png", "word/media/image 1.png" },
        TTargetCase { "Backslashes", "word", "media\\a.png", "word/media/a.png" },
        TTargetCase { "Fragment", "word", "document.xml#part", "word/document.xml" },
        TTargetCase { "ClimbsOut", "word", "../../etc/passwd", nullptr },
        TTargetCase { "ClimbsOutFromRoot", "", "../x.xml", nullptr },
        TTargetCase { "EscapedClimb", "word", "%2E%2E/%2e%2e/x", nullptr },
        TTargetCase { "AbsoluteClimb", "word", "/../x", nullptr },
        TTargetCase { "External", "word", "http://example.com/a.png", nullptr },
        TTargetCase { "FileUri", "word", "file:///etc/passwd", nullptr },
        TTargetCase { "DriveLetter", "word", "C:\\Windows\\x.png", nullptr },
        TTargetCase { "EncodedZero", "word", "a%00.png", nullptr },
        TTargetCase { "BadEscape", "word", "a%2", nullptr }, TTargetCase { "Empty", "word", "", nullptr }),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PackagePath, RelationshipSourceFolder)
{
    // Drops the file name and the "_rels" folder above it. The package's own relationships
    // therefore belong to the root, written as an empty string.
    EXPECT_EQ(RelationshipSourceFolder("word/_rels/document.xml.rels"), "word");
    EXPECT_EQ(RelationshipSourceFolder("/_rels/.rels"), "");
    EXPECT_EQ(RelationshipSourceFolder("word/glossary/_rels/document.xml.rels"), "word/glossary");
}

} // namespace
} // namespace vel
