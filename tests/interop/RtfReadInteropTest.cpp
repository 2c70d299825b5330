// Our RTF reader against LibreOffice's reading of the same files: LibreOffice's RTF saves of real
// documents against the text export it made of them, and pandoc's RTF files against LibreOffice's
// text of them made now. The comparison rules are in TextAgreement.cpp, the floors in
// InteropFloors.h.
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/TextAgreement.h"
#include "support/CorpusCopy.h"

#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class RtfReadInterop : public InteropTest { };

TEST_F(RtfReadInterop, LibreOfficeSavesReadAsLibreOfficeReadsThem)
{
    TAgreementTally tally;
    for (const fs::path& rtf : CorpusFolder("libreoffice/rtf", ".rtf")) {
        const fs::path txt
            = CorpusDir() / "libreoffice" / "txt" / fs::path(rtf.filename()).replace_extension(".txt");
        ASSERT_TRUE(fs::exists(txt)) << txt;
        auto loaded = LoadFile(PrivateCopy(rtf));
        EXPECT_TRUE(loaded.ok) << rtf;
        const auto ours = loaded.ok ? OurLines(*loaded.doc) : std::vector<std::string>();
        tally.Add(rtf.stem().string(), CompareLines(ours, LibreOfficeLines(FileText(txt))));
    }
    tally.Print(std::cout, "libreoffice rtf read");
    EXPECT_GE(tally.files, 80u);
    EXPECT_GE(tally.wholeFiles, kLibreOfficeSavesFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kLibreOfficeSavesFloor.agreeingLines);
}

TEST_F(RtfReadInterop, PandocRtfReadAsLibreOfficeReadsIt)
{
    ASSERT_TRUE(SharedBatchRan());
    TAgreementTally tally;
    size_t rejected = 0;
    for (const TInteropFile& file : run->reading) {
        EXPECT_TRUE(file.loaded) << file.name;
        if (!file.libreOfficeRead) {
            std::cout << "[ interop ]   LibreOffice cannot open " << file.name << "\n";
            ++rejected;
            continue;
        }
        tally.Add(file.source.stem().string(),
            CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "pandoc rtf read");
    EXPECT_GE(run->reading.size(), 16u);
    EXPECT_LE(rejected, kMostCorpusFilesLibreOfficeRejects) << run->log;
    EXPECT_GE(tally.wholeFiles, kPandocRtfFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kPandocRtfFloor.agreeingLines);
}

} // namespace
} // namespace vel::test
