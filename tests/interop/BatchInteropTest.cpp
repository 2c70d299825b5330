// Batch conversion of a tree of corpus documents to every target the save method writes today, each
// output opened by an outside or our own reader: RTF, DOCX and TXT by our load method, PDF by
// qpdf --check, EPUB by the structural check and epubcheck. (DOC output is written through the same
// save method as the others; it is checked here once that method writes DOC.)
#include "formats/export/batch/BatchConvert.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/EpubStructure.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class BatchInterop : public ImportTest {
protected:
    // A tree of corpus files of four source types in nested folders.
    fs::path MakeTree()
    {
        const fs::path tree = temp / "tree";
        const std::pair<const char*, const char*> files[]
            = { { "pandoc/rtf/heading.rtf", "" }, { "pandoc/rtf/table_simple.rtf", "tables" },
                  { "pandoc/docx/lists.docx", "word" }, { "pandoc/docx/inline_images.docx", "word/pictures" },
                  { "pandoc/odt/paragraph.odt", "odt" }, { "libreoffice/txt/headers.txt", "text" } };
        for (const auto& [corpus, folder] : files) {
            const fs::path source = CorpusDir() / corpus;
            if (!fs::exists(source))
                continue;
            fs::create_directories(tree / folder);
            fs::copy_file(source, tree / folder / source.filename(), fs::copy_options::overwrite_existing);
        }
        return tree;
    }
};

TEST_F(BatchInterop, EveryOutputOfATreeOpens)
{
    const fs::path tree = MakeTree();
    const std::vector<std::string> types(kBatchSourceTypes.begin(), kBatchSourceTypes.end());
    const std::vector<fs::path> files = CollectBatchFiles(tree, types, true);
    ASSERT_GE(files.size(), 5u);
    const fs::path qpdf = FindOnPath("qpdf");
    ASSERT_FALSE(qpdf.empty()) << "qpdf was not found (scripts/deps.txt)";
    const fs::path xmllint = FindOnPath("xmllint");
    for (const char* name : { "RTF", "DOCX", "TXT", "PDF", "EPUB" }) {
        TBatchRequest request;
        request.Source = tree;
        request.Target = temp / (std::string("out-") + name);
        request.Format = FindBatchTarget(name);
        request.Files = files;
        const TBatchResult result = RunBatchConversion(request);
        MessageBoxes().SetPresenter(&messages);
        EXPECT_EQ(result.Converted, int(files.size())) << name << "\n" << BatchFailureReport(result);
        for (const fs::path& file : files) {
            fs::path out = request.Target / file.lexically_relative(tree);
            out.replace_extension("." + std::string(request.Format->Extension));
            ASSERT_TRUE(fs::exists(out)) << out;
            if (request.Format->Code == kBatchPdf) {
                const TProcessResult check = RunProcess(
                    { qpdf.string(), "--check", out.string() }, kOutsideProgramStallLimit, temp / "qpdf.log");
                EXPECT_EQ(check.exitStatus, 0) << out << "\n" << FileText(temp / "qpdf.log");
            } else if (request.Format->Code == kBatchEpub) {
                const TEpubStructure check = CheckEpubStructure(out, temp / "unpacked", xmllint);
                EXPECT_TRUE(check.problems.empty()) << out << "\n"
                                                    << (check.problems.empty() ? "" : check.problems[0]);
            } else {
                EXPECT_TRUE(LoadFile(out).ok) << out;
            }
        }
    }
    // epubcheck on one book of the run (it takes half a minute a book).
    const fs::path book = temp / "out-EPUB" / "word" / "lists.epub";
    const TProcessResult epubcheck = RunProcess(
        { FindOnPath("java").string(), "-jar", FindOnPath("epubcheck").string(), "--quiet", book.string() },
        kOutsideProgramStallLimit, temp / "epubcheck.log");
    EXPECT_EQ(epubcheck.exitStatus, 0) << FileText(temp / "epubcheck.log");
}

} // namespace
} // namespace vel::test
