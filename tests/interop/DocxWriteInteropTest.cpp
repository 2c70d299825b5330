// Our DOCX writer against outside readers: every corpus RTF file saved by our convert command as
// DOCX must open in LibreOffice, which must find in it the text we find in the source (comparison
// rules in TextAgreement.cpp, floors in InteropFloors.h), and every part of every package must be
// well-formed XML to xmllint.
#include "containers/zip/ZipReader.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "support/EngineFixture.h"

#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class DocxWriteInterop : public InteropTest { };

// A table of contents, an index entry, a date and an index, as fields of an RTF file.
constexpr std::string_view kReferenceFieldsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0\\b\\fs32 heading "
      "1;}}"
      "\\f0\\fs20{\\field{\\*\\fldinst TOC \\\\o \"1-3\" \\\\h}{\\fldrslt Chapter One\\tab 1\\par}}\\par"
      "\\pard\\s1\\outlinelevel0\\b\\fs32 Chapter One\\par\\pard\\plain\\f0\\fs20 Apples"
      "{\\field{\\*\\fldinst XE \"Apples\"}{\\fldrslt }} grow. Today is "
      "{\\field{\\*\\fldinst DATE \\\\@ \"d MMMM yyyy\"}{\\fldrslt 15 December 2026}}.\\par\\page"
      "\\pard\\s1\\outlinelevel0\\b\\fs32 Index\\par\\pard\\plain\\f0\\fs20"
      "{\\field{\\*\\fldinst INDEX \\\\c \"1\"}{\\fldrslt Apples, 1\\par}}\\par}";

TEST_F(DocxWriteInterop, LibreOfficeKeepsTheReferenceFieldsOfOurDocx)
{
    const fs::path soffice = FindSoffice();
    ASSERT_FALSE(soffice.empty()) << "LibreOffice was not found (scripts/deps.txt)";
    TTempDir folder;
    const fs::path rtf = folder / "fields.rtf";
    WriteBytes(rtf, kReferenceFieldsRtf);
    TLoaded source = LoadFile(rtf);
    ASSERT_TRUE(source.ok);
    const fs::path docx = folder / "fields.docx";
    WriteBytes(docx, SaveToMemory(*source.doc, 2));
    const TConversion conversion
        = ConvertWithLibreOffice({ docx }, "odt", folder / "out", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    auto odt = TUnpackedZip::OpenFile(folder / "out" / "fields.odt", folder / "odt");
    ASSERT_TRUE(odt) << conversion.log;
    const TZipEntry* content = odt->Find(odt->KeyOf("content.xml"));
    ASSERT_NE(content, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(odt->ReadEntry(*content, bytes));
    const std::string xml(bytes.begin(), bytes.end());
    // Each field is still a field for LibreOffice, not the text it showed.
    for (const char* element : { "<text:table-of-content ", "<text:alphabetical-index ",
             "<text:alphabetical-index-mark ", "<text:date " })
        EXPECT_NE(xml.find(element), std::string::npos) << element;
    EXPECT_NE(xml.find("Apples"), std::string::npos);
}

TEST_F(DocxWriteInterop, LibreOfficeOpensEveryDocxWeWrite)
{
    ASSERT_TRUE(SharedBatchRan());
    size_t opened = 0;
    for (const TInteropFile& file : run->docxWriting) {
        EXPECT_TRUE(file.loaded) << file.name;
        EXPECT_TRUE(file.saved) << "our convert command could not save " << file.name << " as DOCX";
        if (!file.saved)
            continue;
        EXPECT_TRUE(file.libreOfficeRead) << "LibreOffice cannot open our DOCX of " << file.name;
        opened += file.libreOfficeRead;
    }
    std::cout << "[ interop ] docx written: LibreOffice opens " << opened << " of " << run->docxWriting.size()
              << " files\n";
    if (opened < run->docxWriting.size())
        std::cout << "[ interop ] LibreOffice said:\n" << run->log << "\n";
    EXPECT_GE(run->docxWriting.size(), 100u);
}

TEST_F(DocxWriteInterop, LibreOfficeReadsTheTextWeWrote)
{
    ASSERT_TRUE(SharedBatchRan());
    TAgreementTally tally;
    for (const TInteropFile& file : run->docxWriting) {
        if (!file.libreOfficeRead)
            continue; // counted by LibreOfficeOpensEveryDocxWeWrite
        tally.Add(file.name, CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "docx written");
    EXPECT_GE(tally.wholeFiles, kWrittenDocxFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kWrittenDocxFloor.agreeingLines);
}

TEST_F(DocxWriteInterop, EveryPartIsWellFormedXml)
{
    const fs::path xmllint = FindOnPath("xmllint");
    ASSERT_FALSE(xmllint.empty())
        << "xmllint was not found on PATH: install libxml2-utils (scripts/deps.txt)";
    TTempDir parts;
    std::vector<std::string> argv { xmllint.string(), "--noout" };
    for (const TInteropFile& file : run->docxWriting) {
        if (!file.saved)
            continue;
        const fs::path folder = parts / file.written.stem().string();
        auto zip = TUnpackedZip::OpenFile(file.written, folder);
        ASSERT_TRUE(zip) << file.name;
        size_t count = 0;
        for (int i = 0; i < zip->Count(); ++i) {
            const std::string& name = zip->Entry(i).name;
            if (!name.ends_with(".xml") && !name.ends_with(".rels"))
                continue;
            ASSERT_TRUE(zip->ExtractToFile(zip->Key(i))) << file.name << ": " << name;
            argv.push_back(zip->Key(i));
            ++count;
        }
        EXPECT_GE(count, 8u) << file.name;
    }
    // One run of xmllint over every part; it names each part that is not well-formed.
    const fs::path log = parts / "xmllint.log";
    const TProcessResult result = RunProcess(argv, kOutsideProgramStallLimit, log);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0) << FileText(log);
    std::cout << "[ interop ] docx written: xmllint finds " << argv.size() - 2 << " parts well-formed\n";
}

} // namespace
} // namespace vel::test
