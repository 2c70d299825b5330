// Our DOC writer against outside readers and our own: every corpus RTF, DOCX and DOC file our reader
// opens, saved by our convert command as DOC, must open in LibreOffice, which must find in it the
// text we find in the source (rules in TextAgreement.cpp, floors in InteropFloors.h); our DOC reader
// must read back the source's paragraphs with their formats and styles; and LibreOffice must see the
// document's properties.
#include "containers/zip/ZipReader.h"
#include "document/fonts/RegFont.h"
#include "document/model/Par.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "editing/insertion/FontFallback.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kDocFormat = 1;

// The engine as for every test, and the run of LibreOffice over our DOC files (made by the first
// check that asks; it is not part of the shared run of the other checks).
class DocWriteInterop : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        messages.defaultAnswer = { mrYes, false };
        run = &SharedDocWritingRun(&messages);
        ASSERT_TRUE(run->error.empty()) << run->error << "\n" << run->log;
    }
    const TDocWritingRun* run = nullptr;
};

TEST_F(DocWriteInterop, LibreOfficeOpensEveryDocWeWrite)
{
    size_t opened = 0;
    for (const TInteropFile& file : run->files) {
        EXPECT_TRUE(file.saved) << "our convert command could not save " << file.name << " as DOC";
        if (!file.saved)
            continue;
        EXPECT_TRUE(file.libreOfficeRead) << "LibreOffice cannot open our DOC of " << file.name;
        opened += file.libreOfficeRead;
    }
    std::cout << "[ interop ] doc written: LibreOffice opens " << opened << " of " << run->files.size()
              << " files in " << run->seconds << " s\n";
    if (opened < run->files.size())
        std::cout << "[ interop ] LibreOffice said:\n" << run->log << "\n";
    EXPECT_GE(run->files.size(), 250u);
}

TEST_F(DocWriteInterop, LibreOfficeReadsTheTextWeWrote)
{
    TAgreementTally tally;
    for (const TInteropFile& file : run->files) {
        if (!file.libreOfficeRead)
            continue; // counted by LibreOfficeOpensEveryDocWeWrite
        tally.Add(file.name, CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "doc written");
    EXPECT_GE(tally.wholeFiles, kWrittenDocFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kWrittenDocFloor.agreeingLines);
}

// What a main-text paragraph shows: its style, its alignment, indents and spacing, and its text in
// runs of one character format (font, size, bold, italic, underline, strike-through, colour,
// raised or lowered). Table rows' end paragraphs (their row is no paragraph text), marks and
// pictures are left out.
std::string FontNameOf(int32_t slot)
{
    const TRegFont* font = FontEntryOf(TFontHandle(slot));
    return font ? Utf16ToUtf8(font->Name) : "?";
}

std::string FormattedLine(const TDoc& doc, const TPar& par)
{
    const TStyle* style = doc.Styles->At(par.Format.Get(ppStyle));
    std::string line = (style ? Utf16ToUtf8(style->Name) : "?") + " |";
    for (const int prop :
        { ppAlignment, ppLeftIndent, ppFirstIndent, ppRightIndent, ppSpaceBefore, ppSpaceAfter })
        line += " " + std::to_string(par.Format.Get(prop));
    line += " |";
    TParText chars(par);
    std::string key;
    std::u16string run;
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = chars[size_t(i)];
        if (c < 0x20 && c != scTab)
            continue;
        const TCharFormat f = par.CharFormatAt(i);
        std::string now = "{" + FontNameOf(f[csFont]);
        for (const int slot : { csSize, csBold, csItalic, csUnderline, csStrike, csColor, csVertPos })
            now += " " + std::to_string(f[slot]);
        now += "}";
        if (now != key) {
            line += Utf16ToUtf8(run);
            run.clear();
            line += now;
            key = now;
        }
        run += c;
    }
    return line + Utf16ToUtf8(run);
}

std::vector<std::string> MainStructure(const TDoc& doc)
{
    std::vector<std::string> lines;
    for (int32_t i = doc.FirstParOfStory(stMain); i >= 0 && i <= doc.LastParOfStory(stMain); ++i) {
        const TPar& par = *doc.ParAt(i);
        if (par.CharCount == 1 && par.GetLastChar() == scRowEnd)
            continue;
        lines.push_back(FormattedLine(doc, par));
    }
    return lines;
}

TEST_F(DocWriteInterop, OurReaderReadsBackWhatWeWrote)
{
    size_t files = 0, whole = 0, lines = 0, agreeing = 0, pictures = 0, picturesBack = 0;
    auto pictureCount = [](const TDoc& doc) {
        return size_t(std::count_if(doc.Shapes.begin(), doc.Shapes.end(), [](const auto& shape) {
            return shape && shape->Graphic && shape->Graphic->PictureKind != pkNone
                && !(shape->WorkFlags & kShapeDeletedFlag);
        }));
    };
    for (const TInteropFile& file : run->files) {
        if (!file.saved)
            continue;
        auto source = LoadFile(PrivateCopy(file.source));
        auto back = LoadFile(file.written);
        ASSERT_TRUE(source.ok) << file.name;
        EXPECT_TRUE(back.ok) << "our reader cannot read our DOC of " << file.name;
        if (!back.ok)
            continue;
        ++files;
        pictures += pictureCount(*source.doc);
        picturesBack += pictureCount(*back.doc);
        if (pictureCount(*back.doc) != pictureCount(*source.doc))
            std::cout << "[ interop ]   doc pictures: " << file.name << ": " << pictureCount(*back.doc)
                      << " of " << pictureCount(*source.doc) << " come back\n";
        const std::vector<std::string> expected = MainStructure(*source.doc);
        const std::vector<std::string> got = MainStructure(*back.doc);
        lines += expected.size();
        for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
            agreeing += got[i] == expected[i];
        if (got == expected) {
            ++whole;
        } else {
            const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
            std::cout << "[ interop ]   doc round trip: " << file.name << ": "
                      << (g == got.end() ? "<end>" : *g) << " | " << (e == expected.end() ? "<end>" : *e)
                      << "\n";
        }
    }
    std::cout << "[ interop ] doc round trip: " << whole << " of " << files << " files come back whole, "
              << agreeing << " of " << lines << " paragraphs agree, " << picturesBack << " of " << pictures
              << " pictures come back\n";
    EXPECT_GE(files, 250u);
    EXPECT_GE(whole, kDocRoundTripFloor.wholeFiles);
    EXPECT_GE(agreeing, kDocRoundTripFloor.agreeingLines);
    EXPECT_GE(picturesBack, kDocPicturesBackFloor);
}

TEST_F(DocWriteInterop, LibreOfficeSeesOurDocumentProperties)
{
    TTempDir folder;
    const fs::path rtf = folder / "props.rtf";
    WriteBytes(rtf,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title Harvest report}{\\subject Apples}"
        "{\\author Ann Orchard}{\\keywords fruit autumn}}\\pard Apples\\par}");
    TLoaded source = LoadFile(rtf);
    ASSERT_TRUE(source.ok);
    const fs::path doc = folder / "props.doc";
    WriteBytes(doc, SaveToMemory(*source.doc, kDocFormat));
    const TConversion conversion
        = ConvertWithLibreOffice({ doc }, "odt", folder / "out", folder / "profile", kLibreOfficeTimeout);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    auto odt = TUnpackedZip::OpenFile(folder / "out" / "props.odt", folder / "odt");
    ASSERT_TRUE(odt) << conversion.log;
    const TZipEntry* meta = odt->Find(odt->KeyOf("meta.xml"));
    ASSERT_NE(meta, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(odt->ReadEntry(*meta, bytes));
    const std::string xml(bytes.begin(), bytes.end());
    for (const char* expected : { "<dc:title>Harvest report</dc:title>", "<dc:subject>Apples</dc:subject>",
             "<meta:initial-creator>Ann Orchard</meta:initial-creator>",
             "<meta:keyword>fruit autumn</meta:keyword>" })
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
}

// The oldest version that may read a file: the writer says 101, the format's owner writes 0x00BF.
// LibreOffice reads the same text either way.
TEST_F(DocWriteInterop, LibreOfficeReadsEitherOldestReaderVersion)
{
    TTempDir folder;
    TLoaded source = LoadFile(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "formatting.rtf"));
    ASSERT_TRUE(source.ok);
    std::string bytes = SaveToMemory(*source.doc, kDocFormat);
    const size_t fib = bytes.find(std::string("\xEC\xA5\xC1\x00", 4));
    ASSERT_NE(fib, std::string::npos);
    std::vector<fs::path> files;
    for (const uint16_t version : { uint16_t(101), uint16_t(0x00BF) }) {
        bytes[fib + 12] = char(version & 0xFF);
        bytes[fib + 13] = char(version >> 8);
        files.push_back(folder / ("back" + std::to_string(version) + ".doc"));
        WriteBytes(files.back(), bytes);
    }
    const TConversion conversion = ConvertWithLibreOffice(
        files, "txt:Text (encoded):UTF8", folder / "out", folder / "profile", kLibreOfficeTimeout);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    const std::string first = FileText(folder / "out" / "back101.txt");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(FileText(folder / "out" / "back191.txt"), first);
    EXPECT_TRUE(CompareLines(OurLines(*source.doc), LibreOfficeLines(first)).whole);
}

} // namespace
} // namespace vel::test
