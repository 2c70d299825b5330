// Our RTF writer against LibreOffice: every corpus RTF file and LibreOffice's text exports, saved
// by our convert command as RTF, must open in LibreOffice, and LibreOffice must find in them the
// text we find in the source. The comparison rules are in TextAgreement.cpp, the floors in
// InteropFloors.h.
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/TextAgreement.h"

#include <iostream>

namespace vel::test {
namespace {

class RtfWriteInterop : public InteropTest { };

TEST_F(RtfWriteInterop, LibreOfficeOpensEveryRtfWeWrite)
{
    ASSERT_TRUE(SharedBatchRan());
    size_t opened = 0;
    for (const TInteropFile& file : run->writing) {
        EXPECT_TRUE(file.loaded) << file.name;
        EXPECT_TRUE(file.saved) << "our convert command could not save " << file.name;
        if (!file.saved)
            continue;
        EXPECT_TRUE(file.libreOfficeRead) << "LibreOffice cannot open our RTF of " << file.name;
        opened += file.libreOfficeRead;
    }
    std::cout << "[ interop ] rtf written: LibreOffice opens " << opened << " of " << run->writing.size()
              << " files (LibreOffice ran " << run->seconds << " s for every check)\n";
    EXPECT_GE(run->writing.size(), 180u);
}

TEST_F(RtfWriteInterop, LibreOfficeReadsTheTextWeWrote)
{
    ASSERT_TRUE(SharedBatchRan());
    TAgreementTally tally;
    for (const TInteropFile& file : run->writing) {
        if (!file.libreOfficeRead)
            continue; // counted by LibreOfficeOpensEveryRtfWeWrite
        tally.Add(file.name, CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "rtf written");
    EXPECT_GE(tally.wholeFiles, kWrittenRtfFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kWrittenRtfFloor.agreeingLines);
}

} // namespace
} // namespace vel::test
