// Batch conversion over a small tree of real files read through the load method: the target folder
// mirrors the source's folders, the run passes over a file it cannot write and lists it, a target
// inside the source is refused, and links and hidden entries are not followed.
#include "formats/export/batch/BatchConvert.h"
#include "containers/zip/ZipReader.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class BatchConvertTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        source = temp / "docs";
        fs::create_directories(source / "sub");
        WriteBytes(source / "a.rtf", "{\\rtf1\\ansi First document.\\par}");
        WriteBytes(source / "sub" / "b.txt", "Second document.\n");
        WriteBytes(source / "sub" / "C.RTF", "{\\rtf1\\ansi Third document.\\par}");
        WriteBytes(source / "notes.md", "not a document type");
    }
    TBatchResult Run(const std::string& format, bool subfolders = true)
    {
        TBatchRequest request;
        request.Source = source;
        request.Target = temp / "out";
        request.Format = FindBatchTarget(format);
        request.Files = CollectBatchFiles(source, { "rtf", "txt" }, subfolders);
        files = request.Files;
        return RunBatchConversion(request);
    }
    fs::path source;
    std::vector<fs::path> files;
};

TEST_F(BatchConvertTest, TheTargetMirrorsTheSourceFolders)
{
    const TBatchResult result = Run("RTF");
    EXPECT_EQ(result.Converted, 3);
    EXPECT_TRUE(result.Failures.empty());
    for (const fs::path& written : { fs::path("a.rtf"), fs::path("sub/b.rtf"), fs::path("sub/C.rtf") }) {
        const auto loaded = LoadFile(temp / "out" / written);
        ASSERT_TRUE(loaded.ok) << written;
    }
    EXPECT_EQ(ParText(*LoadFile(temp / "out" / "sub" / "b.rtf").doc->Pars[0]), "Second document.<2>");
    // Without subfolders only the top folder's documents.
    EXPECT_EQ(CollectBatchFiles(source, { "rtf", "txt" }, false).size(), 1u);
}

// The run tells its caller each document before converting it; the status bar shows that as
// "Converting document N of M (name) ...".
TEST_F(BatchConvertTest, EachDocumentIsAnnouncedBeforeItIsConverted)
{
    TBatchRequest request;
    request.Source = source;
    request.Target = temp / "out";
    request.Format = FindBatchTarget("RTF");
    request.Files = CollectBatchFiles(source, { "rtf", "txt" }, true);
    std::vector<std::string> shown;
    request.Progress = [&](int number, int count, const fs::path& file) {
        shown.push_back(BatchStatusText(number, count, file));
        EXPECT_FALSE(fs::exists(temp / "out" / fs::relative(file, source).replace_extension(".rtf")))
            << "announced before it is written";
    };
    EXPECT_EQ(RunBatchConversion(request).Converted, 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Converting document 1 of 3 (" + request.Files[0].filename().string() + ") ...");
    EXPECT_EQ(shown[2].substr(0, 25), "Converting document 3 of ");
}

TEST_F(BatchConvertTest, EbooksAreWrittenForEachDocument)
{
    // A title and author of spaces only count as none: the book takes the file's name and a creator.
    WriteBytes(source / "blank.rtf", "{\\rtf1\\ansi{\\info{\\title  }{\\author  }}Untitled text.\\par}");
    const TBatchResult result = Run("epub", false);
    EXPECT_EQ(result.Converted, 2);
    EXPECT_EQ(ReadFileBytes(temp / "out" / "a.epub").substr(30, 28), "mimetypeapplication/epub+zip");
    auto zip = TUnpackedZip::OpenFile(temp / "out" / "blank.epub", fs::path("x"));
    ASSERT_TRUE(zip);
    std::string opf;
    for (int i = 0; i < zip->Count(); ++i)
        if (zip->Entry(i).name == "Ops/content.opf") {
            std::vector<uint8_t> bytes;
            zip->ReadEntry(zip->Entry(i), bytes);
            opf.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(opf.find("<dc:title>blank</dc:title>"), std::string::npos) << opf;
    EXPECT_EQ(opf.find("> </dc:creator>"), std::string::npos) << opf;
}

TEST_F(BatchConvertTest, AFileThatCannotBeWrittenIsListedAndTheRunGoesOn)
{
    // A folder stands where the first converted file would go.
    fs::create_directories(temp / "out" / "a.txt");
    const TBatchResult result = Run("TXT");
    EXPECT_EQ(result.Converted, 2);
    ASSERT_EQ(result.Failures.size(), 1u);
    EXPECT_EQ(result.Failures[0].File, source / "a.rtf");
    EXPECT_TRUE(fs::exists(temp / "out" / "sub" / "C.txt"));
    const std::string report = BatchFailureReport(result);
    EXPECT_EQ(
        report.rfind("The following documents could not be converted:\n" + (source / "a.rtf").string(), 0),
        0u)
        << report;
}

TEST_F(BatchConvertTest, ATargetInsideTheSourceIsRefused)
{
    EXPECT_TRUE(CheckBatchFolders(source, source).has_value());
    EXPECT_TRUE(CheckBatchFolders(source, source / "sub" / "converted").has_value());
    EXPECT_TRUE(CheckBatchFolders(source, source / "sub" / ".." / "x").has_value());
    EXPECT_FALSE(CheckBatchFolders(source, temp / "docs-converted").has_value());
    EXPECT_FALSE(CheckBatchFolders(source, temp / "out").has_value());
    EXPECT_TRUE(CheckBatchFolders(temp / "missing", temp / "out").has_value());
    // A link to the source is the source.
    fs::create_directory_symlink(source, temp / "alias");
    EXPECT_TRUE(CheckBatchFolders(source, temp / "alias" / "out").has_value());
}

TEST_F(BatchConvertTest, LinksAndHiddenEntriesAreNotFollowed)
{
    fs::create_directories(temp / "elsewhere");
    WriteBytes(temp / "elsewhere" / "x.rtf", "{\\rtf1 x\\par}");
    fs::create_directory_symlink(temp / "elsewhere", source / "link");
    fs::create_directory_symlink(source, source / "sub" / "loop");
    fs::create_directories(source / ".hidden");
    WriteBytes(source / ".hidden" / "h.rtf", "{\\rtf1 h\\par}");
    WriteBytes(source / ".h.rtf", "{\\rtf1 h\\par}");
    const std::vector<fs::path> found = CollectBatchFiles(source, { "rtf", "txt" }, true);
    EXPECT_EQ(found,
        (std::vector<fs::path> { source / "a.rtf", source / "sub" / "b.txt", source / "sub" / "C.RTF" }));
}

TEST(BatchTargets, NamesAndExtensions)
{
    ASSERT_NE(FindBatchTarget("pdf"), nullptr);
    EXPECT_EQ(FindBatchTarget("pdf")->Code, kBatchPdf);
    EXPECT_EQ(FindBatchTarget("DOC")->Extension, "doc");
    EXPECT_EQ(FindBatchTarget("odt"), nullptr);
}

} // namespace
} // namespace vel::test
