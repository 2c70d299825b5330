// Hostile and damaged ODT packages: a package without its content, an encrypted package, pictures
// that point outside the package, repeated spaces past their bounds, deep nesting, content larger
// than the memory the reader allows and content that cannot be inflated. Each gives a clear message
// or a bounded document, never a crash, a file read from outside or unbounded memory.
#include "../ImportTestSupport.h"
#include "../docx/DocxTestSupport.h"
#include "OdtTestSupport.h"

#include "document/doc/Doc.h"
#include "formats/import/odt/OdtReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vel {
namespace {

using test::TOdtPackage;

std::string FileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OdtHostile : public test::OdtImportTest {
protected:
    std::string Messages() const
    {
        std::string all;
        for (const auto& request : messages.shown)
            all += request.text + "\n";
        return all;
    }
};

TEST_F(OdtHostile, PackageWithoutContentOpensAsDamaged)
{
    TOdtPackage package;
    package.withContent = false;
    package.meta = "<dc:title>Kept</dc:title>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.doc->Properties.Title, u"Kept");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("damaged"), std::string::npos) << Messages();
    EXPECT_NE(Messages().find("ends before the document does"), std::string::npos) << Messages();
}

// Entities the content declares are read as their text; a reference the reader cannot expand loses
// its text, and the user is told that parts were left out.
TEST_F(OdtHostile, DeclaredEntitiesAreReadAndOthersAreReportedLeftOut)
{
    TOdtPackage package;
    package.body = "<text:p>Made by &co; in 2024</text:p>";
    package.contentDoctype = "<!ENTITY co \"Acme\">";
    auto declared = Load(package);
    ASSERT_TRUE(declared.ok) << Messages();
    EXPECT_EQ(test::PlainParText(*declared.doc->Pars[0]), "Made by Acme in 2024");
    EXPECT_TRUE(messages.shown.empty()) << Messages();

    package.contentDoctype.clear();
    auto undeclared = Load(package);
    ASSERT_TRUE(undeclared.ok) << Messages();
    // (OpenDocument text collapses the two blanks left around the missing text.)
    EXPECT_EQ(test::PlainParText(*undeclared.doc->Pars[0]), "Made by in 2024");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("is damaged"), std::string::npos) << Messages();
    EXPECT_NE(Messages().find("left out"), std::string::npos) << Messages();
}

TEST_F(OdtHostile, EncryptedPackageIsRefusedWithItsOwnMessage)
{
    TOdtPackage package;
    package.body = "<text:p>garbled</text:p>";
    package.manifest
        = R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">
        <manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="x"/></manifest:file-entry>)";
    auto loaded = Load(package);
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("encrypted"), std::string::npos) << Messages();
}

class OdtOutsidePictures : public OdtHostile, public ::testing::WithParamInterface<const char*> { };

TEST_P(OdtOutsidePictures, AreNeverOpened)
{
    // A real picture waits beside the package and in the temporary folder: none of them is read.
    test::WriteBytes(temp / "outside.png", test::OnePixelPng());
    std::string reference = GetParam();
    const std::string absolute = (temp / "outside.png").string();
    if (reference == "ABSOLUTE")
        reference = absolute;
    else if (reference == "FILE-URL")
        reference = "file://" + absolute;
    TOdtPackage package;
    package.entries = { { "Pictures/inside.png", test::OnePixelPng() } };
    package.automaticStyles
        = R"(<text:list-style style:name="I1"><text:list-level-style-image text:level="1" xlink:href=")"
        + reference + R"("/></text:list-style>)";
    package.body = R"(<text:p>a<draw:frame svg:width="1in" svg:height="1in"><draw:image xlink:href=")"
        + reference
        + R"("/></draw:frame></text:p><text:list text:style-name="I1"><text:list-item><text:p>b</text:p></text:list-item></text:list>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.doc->Shapes.empty());
    EXPECT_EQ(test::DescribeStory(*loaded.doc, stMain)[0], "a<2>");
}

INSTANTIATE_TEST_SUITE_P(References, OdtOutsidePictures,
    ::testing::Values("../outside.png", "Pictures/../../outside.png", "ABSOLUTE", "FILE-URL",
        "http://example.com/outside.png", "Pictures/missing.png"));

TEST_F(OdtHostile, RepeatedSpacesAreBoundedPerElementAndInAll)
{
    TOdtPackage package;
    package.body
        = R"(<text:p>a<text:s text:c="65536"/>b<text:s text:c="-5"/>c<text:s text:c="0"/>d</text:p>)";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::DescribeStory(*loaded.doc, stMain)[0], "abcd<2>");
    EXPECT_TRUE(messages.shown.empty());

    // Elements asking for the most spaces each, past the memory a package of this size may make its
    // document take: reading stops, keeps what it read, and says parts were left out.
    messages.shown.clear();
    const size_t units = kOdtMinDocumentBytes / kOdtTextUnitBytes;
    std::string many = "<text:p>start";
    for (size_t i = 0; i < units / size_t(kMaxOdtSpaces) + 10; ++i)
        many += R"(<text:s text:c="65535"/>)";
    package.body = many + "</text:p><text:p>never</text:p>";
    loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TPar& first = *loaded.doc->Pars[0];
    EXPECT_LE(size_t(first.CharCount), units);
    EXPECT_GT(size_t(first.CharCount), units - size_t(kMaxOdtSpaces) - 1000);
    EXPECT_EQ(loaded.doc->StoryCounts[stMain], 1);
    EXPECT_NE(Messages().find("left out"), std::string::npos) << Messages();
}

TEST_F(OdtHostile, HeadersReadForEverySectionAreBoundedByThePackagesSize)
{
    // Every paragraph starts a page style whose header holds many paragraphs: each section reads the
    // header again, which would make millions of paragraphs of a small package. Reading stops at the
    // memory the package's size allows and says parts were left out.
    TOdtPackage package;
    std::string header;
    for (int i = 0; i < 400; ++i)
        header += "<text:p>h</text:p>";
    package.masterStyles = "<style:master-page style:name=\"Standard\"><style:header>" + header
        + "</style:header></style:master-page>";
    package.automaticStyles
        = R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="Standard"/>)";
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += R"(<text:p text:style-name="P1">b</text:p>)";
    package.body = body;
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const size_t made = loaded.doc->Pars.size();
    EXPECT_LE(made * kOdtParagraphBytes, kOdtMinDocumentBytes + 400 * kOdtParagraphBytes);
    EXPECT_NE(Messages().find("left out"), std::string::npos) << Messages();
}

// Nesting past the depth the reader follows keeps its text, as if the deeper elements stood one level
// up, and the user is told that parts were nested too deeply, however deep the nesting goes.
struct TNestingCase {
    const char* label;
    const char* open;
    const char* close;
    int levels;
};

class OdtDeepNesting : public OdtHostile, public ::testing::WithParamInterface<TNestingCase> { };

TEST_P(OdtDeepNesting, KeepsTheTextAndSaysSo)
{
    const TNestingCase& c = GetParam();
    std::string open, close;
    for (int i = 0; i < c.levels; ++i) {
        open += c.open;
        close.insert(0, c.close);
    }
    TOdtPackage package;
    package.body
        = "<text:p>before</text:p>" + open + "<text:p>bottom</text:p>" + close + "<text:p>after</text:p>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    std::string text;
    for (const std::string& par : test::DescribeStory(*loaded.doc, stMain))
        text += par + "|";
    EXPECT_NE(text.find("before"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("bottom"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("after"), std::string::npos) << text.substr(0, 200);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("nested too deeply"), std::string::npos) << Messages();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OdtDeepNesting,
    ::testing::Values(TNestingCase { "Spans", "<text:p><text:span>", "</text:span></text:p>", 300 },
        TNestingCase { "SpansInOneParagraph", "<text:span>x", "</text:span>", 100000 },
        TNestingCase { "Lists", "<text:list><text:list-item>", "</text:list-item></text:list>", 100000 },
        TNestingCase { "Sections", "<text:section>", "</text:section>", 100000 },
        TNestingCase { "Tables", "<table:table><table:table-row><table:table-cell>",
            "</table:table-cell></table:table-row></table:table>", 100000 },
        TNestingCase { "TextBoxes", "<text:p>f<draw:frame><draw:text-box>",
            "</draw:text-box></draw:frame></text:p>", 300 }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OdtHostile, ContentTooLargeForTheMemoryIsRefusedBeforeReading)
{
    // More paragraphs than the memory the reader allows holds: refused at once, with the message of
    // a main part larger than the program reads, and nothing else.
    std::string body;
    const size_t paragraphs = kMaxOdtDocumentBytes / kOdtParagraphBytes + 1000;
    body.reserve(paragraphs * 9);
    for (size_t i = 0; i < paragraphs; ++i)
        body += "<text:p/>";
    TOdtPackage package;
    package.body = body;
    auto loaded = Load(package);
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("larger than Velmoria reads"), std::string::npos) << Messages();
    EXPECT_EQ(Messages().find("ends before the document does"), std::string::npos) << Messages();
}

TEST_F(OdtHostile, ContentThatCannotBeInflatedIsAPartLeftOut)
{
    // The content's bytes do not match its record (a damaged or doctored package): the styles and
    // meta data stay, and the message says a part was left out, not that the file ends early.
    TOdtPackage package;
    package.body = "<text:p>lost</text:p>";
    package.meta = "<dc:title>Kept</dc:title>";
    const auto file = temp / "damaged.odt";
    ASSERT_TRUE(test::WriteOdt(file, package));
    std::string bytes = FileBytes(file);
    const size_t at = bytes.find("PK\x01\x02");
    ASSERT_NE(at, std::string::npos);
    size_t record = at;
    while (record != std::string::npos && bytes.compare(record + 46, 11, "content.xml") != 0)
        record = bytes.find("PK\x01\x02", record + 4);
    ASSERT_NE(record, std::string::npos);
    bytes[record + 16] ^= 0x5A; // its CRC
    test::WriteBytes(file, bytes);
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.doc->Properties.Title, u"Kept");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Messages().find("left out"), std::string::npos) << Messages();
    EXPECT_EQ(Messages().find("ends before the document does"), std::string::npos) << Messages();
}

} // namespace
} // namespace vel
