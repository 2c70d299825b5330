// Hostile DOCX packages: parts that announce or inflate to more than the reader takes, parts with
// too many elements, numbers far out of range, deep nesting, endless field levels, style cycles and
// cut-off archives. Each gives a clear message or a document with its values in range, never a
// crash, a hang or unbounded memory.
#include "../ImportTestSupport.h"
#include "DocxTestSupport.h"

#include "document/pages/Section.h"
#include "document/tables/TableRow.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/export/SavedPackage.h"
#include "formats/import/docx/DocxReader.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace vel {
namespace {

using test::TDocxPackage;

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes the central directory announce another uncompressed size for an entry (and another
// compressed size, when given).
void AnnounceSize(const std::filesystem::path& file, const std::string& entry, uint32_t size,
    std::optional<uint32_t> compressed = std::nullopt)
{
    std::string bytes = ReadAll(file);
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        const size_t nameLength = uint8_t(bytes[at + 28]) | uint8_t(bytes[at + 29]) << 8;
        if (bytes.compare(at + 46, nameLength, entry) != 0)
            continue;
        for (int i = 0; i < 4; ++i) {
            bytes[at + 24 + size_t(i)] = char((size >> (8 * i)) & 0xFF);
            if (compressed)
                bytes[at + 20 + size_t(i)] = char((*compressed >> (8 * i)) & 0xFF);
        }
    }
    WriteAll(file, bytes);
}

class DocxHostile : public test::ImportTest {
protected:
    std::filesystem::path Write(const TDocxPackage& package)
    {
        const auto file = temp / "hostile.docx";
        EXPECT_TRUE(test::WriteDocx(file, package));
        return file;
    }

    std::string Shown() const
    {
        std::string all;
        for (const auto& request : messages.shown)
            all += request.text + "\n";
        return all;
    }
};

// A main part beyond the limits, whether announced in the 32-bit sizes or marked as needing the
// 64-bit ones (a zip bomb of 4 GiB and more), is refused with a message that says why.
TEST_F(DocxHostile, MainPartLargerThanTheLimitIsRefusedWithAMessage)
{
    for (const auto& [size, compressed] :
        { std::pair<uint32_t, std::optional<uint32_t>> { kMaxDocxPartBytes + 1, std::nullopt },
            { UINT32_MAX, UINT32_MAX } }) {
        messages.shown.clear();
        const auto file = Write({ .body = "<w:p><w:r><w:t>a</w:t></w:r></w:p>" });
        AnnounceSize(file, "word/document.xml", size, compressed);
        auto loaded = test::LoadFile(file);
        EXPECT_FALSE(loaded.ok);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(
            Shown().find("cannot be opened: its main part is damaged or larger than"), std::string::npos)
            << Shown();
    }
}

TEST_F(DocxHostile, PartThatInflatesPastItsAnnouncedSizeIsLeftOut)
{
    // A small archive entry that inflates to megabytes of elements, announced as 64 bytes.
    std::string styles;
    for (int i = 0; i < 20000; ++i)
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"s\"/>";
    const auto file = Write({ .body = "<w:p><w:r><w:t>kept</w:t></w:r></w:p>", .styles = styles });
    AnnounceSize(file, "word/styles.xml", 64);
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::PlainParText(*loaded.doc->Pars[0]), "kept");
    EXPECT_NE(Shown().find("left out"), std::string::npos) << Shown();
}

// A part whose nodes would hold more than the reader may is left out before it is parsed; the rest
// of the package is read.
TEST_F(DocxHostile, PartNeedingMoreMemoryThanTheReaderMayHoldIsLeftOut)
{
    const std::string element = "<w:b/>";
    size_t count = 0;
    while (DocxPartMemory(element.size() * count, count) <= kMaxDocxReadBytes)
        count += 1000;
    std::string rPr;
    rPr.reserve(element.size() * count);
    for (size_t i = 0; i < count; ++i)
        rPr += element;
    // Written without compression, so that making the test file takes no time.
    const auto file = temp / "elements.docx";
    ASSERT_TRUE(test::WriteDocx(file,
        { .body = "<w:p><w:r><w:t>kept</w:t></w:r></w:p>",
            .styles
            = "<w:docDefaults><w:rPrDefault><w:rPr>" + rPr + "</w:rPr></w:rPrDefault></w:docDefaults>" },
        true));
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::PlainParText(*loaded.doc->Pars[0]), "kept");
    EXPECT_NE(Shown().find("left out"), std::string::npos) << Shown();
}

// A body is bounded by what it will hold once read, not by how well it packs: a few kilobytes
// packing 300,000 empty paragraphs are read whole (as an RTF file of them would be), and a body whose
// paragraphs would hold more than the reader may is refused, before it is parsed, with the
// too-large message.
TEST_F(DocxHostile, BodiesAreBoundedByWhatTheyHoldNotByHowWellTheyPack)
{
    std::string empty;
    for (size_t i = 0; i < 300000; ++i)
        empty += "<w:p/>";
    const auto packed = Write({ .body = empty });
    ASSERT_LT(std::filesystem::file_size(packed), 8192u);
    auto read = test::LoadFile(packed);
    ASSERT_TRUE(read.ok) << Shown();
    EXPECT_GE(read.doc->Pars.size(), 300000u);
    EXPECT_TRUE(messages.shown.empty()) << Shown();

    size_t count = 0;
    const auto emptyParagraphs = [](uint64_t n) {
        return DocxBodyMemory({ .Elements = n + 2, .LargestBlockElements = 1, .CountedElements = n }, 6 * n);
    };
    while (emptyParagraphs(count) <= kMaxDocxReadBytes)
        count += 100000;
    empty.reserve(6 * count);
    while (empty.size() < 6 * count)
        empty += "<w:p/>";
    auto refused = test::LoadFile(Write({ .body = empty }));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(Shown().find("cannot be opened: its main part is damaged or larger than"), std::string::npos)
        << Shown();
}

// Whatever the program writes it reads back: long documents of the smallest paragraphs, saved as DOCX
// through the save method, reopen whole and without a message, however well their parts pack.
struct TLongDocument {
    const char* name;
    int paragraphs;
    std::string text; // of each paragraph
};

class DocxReopen : public DocxHostile, public ::testing::WithParamInterface<TLongDocument> { };

TEST_P(DocxReopen, WhatTheProgramSavedReopensWhole)
{
    const TLongDocument& c = GetParam();
    std::string rtf = "{\\rtf1\\ansi ";
    rtf.reserve(size_t(c.paragraphs) * (c.text.size() + 5) + 16);
    for (int i = 0; i < c.paragraphs; ++i)
        rtf += c.text + "\\par ";
    auto made = test::LoadMemory(rtf + "}", 0, true);
    ASSERT_TRUE(made.ok);
    const auto file = temp / "long.docx";
    ASSERT_EQ(test::SaveToFile(*made.doc, file, 2), 0);

    auto back = test::LoadFile(file);
    ASSERT_TRUE(back.ok) << Shown();
    EXPECT_TRUE(messages.shown.empty()) << Shown();
    ASSERT_EQ(back.doc->ParCount(), made.doc->ParCount());
    for (const int32_t p : { 0, c.paragraphs / 2, c.paragraphs - 1 })
        EXPECT_EQ(test::ParText(*back.doc->Pars[size_t(p)]), c.text + "<2>") << p;
}

INSTANTIATE_TEST_SUITE_P(SmallestParagraphs, DocxReopen,
    ::testing::Values(TLongDocument { "OneLetterEach", 100000, "a" }, TLongDocument { "Empty", 120000, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// The reader's bounds follow what the writer makes: the main part the program writes for a million
// one-line paragraphs (measured on a fiftieth of them, each paragraph costing alike) stays within
// what the reader inflates and holds, so such a document reopens.
TEST_F(DocxHostile, MainPartOfAMillionParagraphsFitsTheReadersBounds)
{
    constexpr uint64_t kSample = 20000, kScale = 50;
    std::string rtf = "{\\rtf1\\ansi ";
    for (uint64_t i = 0; i < kSample; ++i)
        rtf += char('0' + i % 10) + std::string("\\par ");
    auto made = test::LoadMemory(rtf + "}", 0, true);
    ASSERT_TRUE(made.ok);
    const auto file = temp / "sample.docx";
    ASSERT_EQ(test::SaveToFile(*made.doc, file, 2), 0);
    const std::string main = test::TSavedPackage(ReadAll(file)).Part("word/document.xml");
    ASSERT_FALSE(main.empty());
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(main.data()), main.size());
    TXmlBlocksShape shape = MeasureXmlBlocks(bytes, IsDocxBodyObjectElement);
    EXPECT_GE(shape.CountedElements, kSample);
    shape.Elements *= kScale;
    shape.TextBytes *= kScale;
    shape.CountedElements *= kScale;
    const uint64_t inflated = main.size() * kScale;
    EXPECT_LE(inflated, kMaxDocxMainPartBytes);
    EXPECT_LE(DocxBodyMemory(shape, inflated), kMaxDocxReadBytes);
}

// Entities the main part declares are read as their text; a reference the reader cannot expand
// loses its text, and the user is told that parts were left out.
TEST_F(DocxHostile, DeclaredEntitiesAreReadAndOthersAreReportedLeftOut)
{
    const std::string body = "<w:p><w:r><w:t xml:space=\"preserve\">Made by &co; in 2024</w:t></w:r></w:p>";
    auto declared = test::LoadFile(Write({ .body = body, .mainDoctype = "<!ENTITY co \"Acme\">" }));
    ASSERT_TRUE(declared.ok) << Shown();
    EXPECT_EQ(test::PlainParText(*declared.doc->Pars[0]), "Made by Acme in 2024");
    EXPECT_TRUE(messages.shown.empty()) << Shown();

    auto external
        = test::LoadFile(Write({ .body = body, .mainDoctype = "<!ENTITY co SYSTEM \"/etc/hostname\">" }));
    ASSERT_TRUE(external.ok) << Shown();
    EXPECT_EQ(test::PlainParText(*external.doc->Pars[0]), "Made by  in 2024");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(Shown().find("is damaged"), std::string::npos) << Shown();
    EXPECT_NE(Shown().find("left out"), std::string::npos) << Shown();
}

TEST_F(DocxHostile, DeepNestingAndEndlessFieldLevelsEnd)
{
    // Elements nested past the XML reader's depth are left out whole; what follows them is read.
    std::string nested, closed, fields;
    for (int i = 0; i < 20000; ++i) {
        nested += "<w:sdt><w:sdtContent>";
        closed += "</w:sdtContent></w:sdt>";
    }
    for (int i = 0; i < 100000; ++i)
        fields += "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText></w:r>";
    auto loaded
        = test::LoadFile(Write({ .body = nested + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" + closed + "<w:p>"
                + fields + "<w:r><w:fldChar w:fldCharType=\"separate\"/><w:t>text</w:t></w:r></w:p>" }));
    ASSERT_TRUE(loaded.ok);
    const auto texts = test::ParTexts(*loaded.doc);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("text"), std::string::npos);
    EXPECT_LE(loaded.doc->Marks.size(), kMaxDocxFieldNesting);
    // The user is told that something was left out, and why.
    EXPECT_NE(Shown().find("is damaged"), std::string::npos) << Shown();
    EXPECT_NE(Shown().find("nested too deeply"), std::string::npos) << Shown();
}

// Nesting within the reader's depth is read whole and says nothing.
TEST_F(DocxHostile, NestingWithinTheLimitIsReadQuietly)
{
    std::string nested, closed;
    for (int i = 0; i < 60; ++i) {
        nested += "<w:sdt><w:sdtContent>";
        closed += "</w:sdtContent></w:sdt>";
    }
    auto loaded
        = test::LoadFile(Write({ .body = nested + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" + closed }));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::PlainParText(*loaded.doc->Pars[0]), "deep");
    EXPECT_TRUE(messages.shown.empty()) << Shown();
}

TEST_F(DocxHostile, NumbersFarOutOfRangeAreKeptInRange)
{
    const std::string huge = "99999999999999999999";
    const std::string body = "<w:p><w:pPr><w:ind w:left=\"" + huge + "\" w:hanging=\"-" + huge
        + "\"/><w:spacing w:line=\"" + huge + "\" w:before=\"-5\"/><w:tabs><w:tab w:val=\"left\" w:pos=\""
        + huge
        + "\"/></w:tabs>"
          "<w:numPr><w:ilvl w:val=\"9999\"/><w:numId w:val=\""
        + huge
        + "\"/></w:numPr><w:outlineLvl w:val=\"-3\"/>"
          "</w:pPr><w:r><w:rPr><w:sz w:val=\""
        + huge + "\"/><w:position w:val=\"-" + huge + "\"/><w:spacing w:val=\"" + huge + "\"/><w:w w:val=\""
        + huge
        + "\"/></w:rPr><w:t>a</w:t></w:r></w:p>"
          "<w:tbl><w:tblPr><w:tblInd w:w=\"-"
        + huge + "\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"" + huge
        + "\"/></w:tblGrid><w:tr><w:trPr><w:gridBefore w:val=\"" + huge + "\"/><w:trHeight w:val=\"" + huge
        + "\"/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val=\"" + huge
        + "\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
          "<w:sectPr><w:pgSz w:w=\"-5\" w:h=\""
        + huge + "\"/><w:cols w:num=\"" + huge + "\"/><w:pgNumType w:start=\"" + huge
        + "\"/><w:lnNumType w:countBy=\"" + huge + "\" w:start=\"" + huge + "\"/></w:sectPr>";
    auto loaded = test::LoadFile(Write({ .body = body }));
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    const TParFormat& f = doc.Pars[0]->Format;
    EXPECT_EQ(f.Get(ppLeftIndent), 31680);
    EXPECT_EQ(f.Get(ppLineSpacing), 31680);
    EXPECT_EQ(f.Get(ppSpaceBefore), 0);
    EXPECT_EQ(f.Get(ppOutlineLevel), 0);
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(0)[csSize], 24);
    ASSERT_EQ(doc.Rows.size(), 1u);
    const TRowFormat& row = doc.Rows[0]->Format;
    EXPECT_EQ(row.CellCount, 1);
    EXPECT_LE(std::abs(row.Cells[0].Right), kRowLengthLimit);
    const TSection& section = *doc.Sections.back();
    EXPECT_LE(section.PageSetup.PageHeight, kMaxPageSide);
    EXPECT_GE(section.PageSetup.PageWidth, kMinPageSide);
    EXPECT_LE(section.SectionFormat.ColumnCount, kMaxColumns);
    EXPECT_LE(section.PageNumberStart, kMaxPageNumberStart);
    EXPECT_EQ(section.PageSetup.LineNumberCountBy, 0);
    EXPECT_EQ(section.PageSetup.LineNumberStart, 1);
}

TEST_F(DocxHostile, StyleCyclesEnd)
{
    const std::string styles
        = "<w:style w:type=\"table\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/></w:style>"
          "<w:style w:type=\"table\" w:styleId=\"B\"><w:basedOn w:val=\"A\"/></w:style>"
          "<w:style w:type=\"character\" w:styleId=\"X\"><w:basedOn w:val=\"Y\"/></w:style>"
          "<w:style w:type=\"character\" w:styleId=\"Y\"><w:basedOn w:val=\"X\"/></w:style>"
          "<w:style w:type=\"paragraph\" w:styleId=\"P\"><w:basedOn w:val=\"Q\"/></w:style>"
          "<w:style w:type=\"paragraph\" w:styleId=\"Q\"><w:basedOn w:val=\"P\"/></w:style>";
    auto loaded = test::LoadFile(
        Write({ .body = "<w:tbl><w:tblPr><w:tblStyle w:val=\"A\"/></w:tblPr><w:tr><w:tc><w:p>"
                        "<w:pPr><w:pStyle w:val=\"P\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"X\"/>"
                        "</w:rPr><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
            .styles = styles }));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::PlainParText(*loaded.doc->Pars[0]), "a");
}

TEST_F(DocxHostile, CutOffArchiveGivesAMessageOrWhatCanBeRead)
{
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    const auto file = Write({ .body = body });
    const std::string bytes = ReadAll(file);
    for (const size_t keep : { bytes.size() / 2, bytes.size() - 10, size_t(100) }) {
        WriteAll(file, bytes.substr(0, keep));
        messages.shown.clear();
        auto loaded = test::LoadFile(file);
        if (!loaded.ok) {
            EXPECT_FALSE(messages.shown.empty()) << keep;
        }
    }
}

} // namespace
} // namespace vel
