// Our DOCX reader against LibreOffice's reading of the same files: every Word package of the corpus
// (pandoc's test documents and the office-file library's collection, broken files included) is
// read by both, and the texts are compared by the rules of TextAgreement.cpp. The floors are in
// InteropFloors.h.
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/TextAgreement.h"

#include <iostream>

namespace vel::test {
namespace {

class DocxReadInterop : public InteropTest { };

TEST_F(DocxReadInterop, CorpusDocxReadAsLibreOfficeReadsIt)
{
    ASSERT_TRUE(SharedBatchRan());
    TAgreementTally tally;
    size_t rejected = 0, refused = 0;
    for (const TInteropFile& file : run->docx) {
        if (!file.loaded) {
            // A file we refuse must be one LibreOffice cannot read either: a broken package.
            std::cout << "[ interop ]   we refuse " << file.name << "\n";
            ++refused;
            EXPECT_FALSE(file.libreOfficeRead) << file.name << " is read by LibreOffice but not by us";
        }
        if (!file.libreOfficeRead) {
            std::cout << "[ interop ]   LibreOffice cannot open " << file.name << "\n";
            ++rejected;
            continue;
        }
        tally.Add(file.name, CompareLines(file.ourLines, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "corpus docx read");
    EXPECT_GE(run->docx.size(), 140u);
    EXPECT_LE(rejected, kMostCorpusDocxLibreOfficeRejects) << run->log;
    EXPECT_GE(tally.wholeFiles, kCorpusDocxFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kCorpusDocxFloor.agreeingLines);
}

} // namespace
} // namespace vel::test
