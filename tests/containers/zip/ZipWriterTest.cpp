/*
 * Writes archives from files, folders and memory, then reads them back to compare names, methods,
 * flags and contents. An archive is created, filled entry by entry and finished; the tests check
 * that a failure along the way spoils the whole archive but leaves an older one untouched. Folder
 * packing also takes its cues from global settings: substitute files, a mimetype entry, stored
 * pictures and a pending XML part. The fixture resets these after each test, and one test hands
 * the result to the external unzip tool as an independent check.
 */
#include "containers/zip/ZipWriter.h"
#include "containers/xml/Xml.h"
#include "containers/zip/RunTool.h"
#include "containers/zip/ZipFormat.h"
#include "containers/zip/ZipReader.h"
#include "containers/zip/ZipTestSupport.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "services/Progress.h"
#include "support/EngineFixture.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

class ZipWriterTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Progress is off by default here, and the progress test turns it on for itself.
        ZipShowProgress = false;
    }
    void TearDown() override
    {
        // These settings are global, so anything a test leaves in them would change the archives
        // of the next one.
        ZipShowProgress = true;
        ZipStoreImagesUncompressed = false;
        ZipSourceNames.clear();
        ZipSourceFiles.clear();
        ZipMimetype.clear();
        ZipPendingXmlName.clear();
        ZipPendingXmlData.reset();
        EngineTest::TearDown();
    }

    fs::path MakeFile(const fs::path& path, std::string_view content)
    {
        fs::create_directories(path.parent_path());
        std::error_code ec;
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
        // path; a failure is recorded and the caller goes on.
        EXPECT_TRUE(WriteFileAtomic(path, content, ec));
        return path;
    }

    // One directory record, plus the length of the extra field in its local header, which the
    // directory does not show.
    struct TListed {
        std::string name;
        uint16_t flags;
        uint16_t method;
        uint16_t localExtra;
        std::string data;
    };

    // Reads the archive back with our reader, and the raw header fields straight from the bytes.
    static std::vector<TListed> Listing(const fs::path& archive)
    {
        const std::string bytes = ReadFileBytes(archive);
        const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
        TUnpackedZip zip({ base, bytes.size() }, {});
        std::vector<TListed> out;
        // The end record is taken to be the last thing in the file, which holds only for archives
        // without a comment.
        const uint8_t* end = base + bytes.size() - kZipEndRecordSize;
        // The end record keeps the directory's offset at byte 16 and the number of entries at byte
        // 10.
        size_t pos = ZipReadU32(end + 16);
        for (int i = 0; i < ZipReadU16(end + 10); ++i) {
            const uint8_t* record = base + pos;
            // Byte 42 of a directory record holds the offset of the entry's local header.
            const uint8_t* local = base + ZipReadU32(record + 42);
            TListed item;
            const size_t nameLength = ZipReadU16(record + 28);
            item.flags = ZipReadU16(record + 8);
            item.method = ZipReadU16(record + 10);
            item.localExtra = ZipReadU16(local + 28);
            // The local header was patched with the same CRC and sizes as the directory.
            EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(local + 14), 12),
                std::string_view(reinterpret_cast<const char*>(record + 16), 12));
            item.name = DecodeZipEntryName({ record + 46, nameLength }, item.flags & kZipFlagUtf8Name);
            // An entry the reader does not list keeps empty data, so the comparison of contents in
            // the test exposes it.
            if (const TZipEntry* entry = zip.Find(item.name)) {
                std::vector<uint8_t> data;
                EXPECT_TRUE(zip.ReadEntry(*entry, data)) << zip.LastError();
                item.data.assign(data.begin(), data.end());
            }
            out.push_back(item);
            // A record is 46 fixed bytes and the name. An extra field or a comment in the
            // directory would have to be added here, or the next record would be read from the
            // wrong place.
            pos += 46 + nameLength;
        }
        return out;
    }
};

TEST_F(ZipWriterTest, WritesEntriesThatReadBack)
{
    // Random characters followed by a long run give the compressor both hard and easy input.
    const std::string big = RandomName(50000) + std::string(100000, 'z');
    const auto text = MakeFile(temp / "src" / "big.txt", big);
    const auto empty = MakeFile(temp / "src" / "empty.txt", "");
    TZipFile zip;
    ASSERT_TRUE(zip.CreateArchive(temp / "out.zip"));
    EXPECT_TRUE(zip.AddFile(text, "docs/big.txt"));
    zip.store = true;
    EXPECT_TRUE(zip.AddFile(text, "stored.txt"));
    // The store setting applies to one file only: adding it switches the setting off again, so the
    // next entry is deflated.
    EXPECT_FALSE(zip.store);
    EXPECT_TRUE(zip.AddFile(empty, "empty.txt"));
    EXPECT_TRUE(zip.AddFile(text, "Grüße/äö.txt"));
    ASSERT_TRUE(zip.Finish());

    const auto listed = Listing(temp / "out.zip");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "docs/big.txt");
    EXPECT_EQ(listed[0].method, kZipMethodDeflated);
    EXPECT_EQ(listed[0].flags, 2);
    EXPECT_EQ(listed[0].data, big);
    EXPECT_EQ(listed[1].method, kZipMethodStored);
    EXPECT_EQ(listed[1].flags, 0);
    EXPECT_EQ(listed[1].data, big);
    EXPECT_EQ(listed[2].method, kZipMethodDeflated);
    EXPECT_EQ(listed[2].data, "");
    EXPECT_EQ(listed[3].name, "Grüße/äö.txt");
    // The name flag is added only for the name with letters outside ASCII; the plain names above
    // carry 2 when deflated and 0 when stored.
    EXPECT_EQ(listed[3].flags, 2 | kZipFlagUtf8Name);
    EXPECT_EQ(listed[3].data, big);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ZipWriterTest, RepeatedNamesAreMadeUnique)
{
    const auto file = MakeFile(temp / "report.txt", "r");
    TZipFile zip;
    ASSERT_TRUE(zip.CreateArchive(temp / "out.zip"));
    // Names are compared without regard to case, so "Report.TXT" is the third of its kind and
    // keeps its own spelling. The number goes before the extension, but the dot in the folder
    // "dir.v2" and the leading dot of ".rels" do not count as one, so there it goes at the end.
    for (const char* name :
        { "report.txt", "report.txt", "Report.TXT", "dir.v2/readme", "dir.v2/readme", ".rels", ".rels" })
        EXPECT_TRUE(zip.AddFile(file, name));
    ASSERT_TRUE(zip.Finish());
    std::vector<std::string> names;
    for (const auto& item : Listing(temp / "out.zip"))
        names.push_back(item.name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "report.txt", "report (2).txt", "Report (3).TXT", "dir.v2/readme",
            "dir.v2/readme (2)", ".rels", ".rels (2)" }));
}

TEST_F(ZipWriterTest, MissingSourceFailsTheArchiveAndKeepsTheOldOne)
{
    const auto archive = MakeFile(temp / "out.zip", "previous archive");
    const auto good = MakeFile(temp / "good.txt", "g");
    TZipFile zip;
    ASSERT_TRUE(zip.CreateArchive(archive));
    EXPECT_TRUE(zip.AddFile(good, "good.txt"));
    EXPECT_FALSE(zip.AddFile(temp / "missing.txt", "missing.txt"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot open file \"" + (temp / "missing.txt").string() + "\".");
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(zip.Failed());
    // One missing source is enough: finishing fails although "good.txt" was added without trouble.
    EXPECT_FALSE(zip.Finish());
    EXPECT_EQ(ReadFileBytes(archive), "previous archive");
    // New data must not be left lying in a temporary file beside the archive.
    for (const auto& item : fs::directory_iterator(temp.Path()))
        EXPECT_NE(item.path().extension(), ".tmp") << "left behind: " << item.path();
    EXPECT_FALSE(zip.CreateArchive(temp / "no-folder" / "x.zip"));
}

TEST_F(ZipWriterTest, FolderWithMimetypeSubstitutesAndStoredPictures)
{
    const auto folder = temp / "book";
    MakeFile(folder / "OEBPS" / "content.opf", "<package/>");
    MakeFile(folder / "OEBPS" / "Images" / "cover.JPG", "jpeg bytes");
    MakeFile(folder / "META-INF" / "container.xml", "<container/>");
    MakeFile(folder / ".hidden", "h");
    const auto placeholder = MakeFile(folder / "OEBPS" / "Images" / "pic.png", "");
    // The substitute is found in two steps: the placeholder's path gives an index, here 0, into
    // the list of real files. The entry keeps the placeholder's name and gets the real file's
    // content.
    ZipSourceFiles.push_back(MakeFile(temp / "real.png", "real png"));
    ZipSourceNames[placeholder] = 0;
    ZipMimetype = "application/epub+zip";
    ZipStoreImagesUncompressed = true;
    // The archive is written inside the folder it packs; it must not pack itself.
    ASSERT_TRUE(ZipFolder(folder, folder / "book.epub"));

    const auto listed = Listing(folder / "book.epub");
    std::vector<std::string> names;
    for (const auto& item : listed)
        names.push_back(item.name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "mimetype", ".hidden", "META-INF/container.xml", "OEBPS/content.opf",
            "OEBPS/Images/cover.JPG", "OEBPS/Images/pic.png" }));
    EXPECT_EQ(listed[0].method, kZipMethodStored);
    EXPECT_EQ(listed[0].localExtra, 0);
    // The local header has 30 fixed bytes. With no extra field and no compression, the 8 letters
    // of the name are followed directly by the 20 of the type, 28 in all, so the type can be read
    // at a fixed place in the file.
    EXPECT_EQ(ReadFileBytes(folder / "book.epub").substr(30, 28), "mimetypeapplication/epub+zip");
    // The extension is matched without regard to case, since "cover.JPG" is stored too. The XML
    // entry checked below is still deflated.
    EXPECT_EQ(listed[4].method, kZipMethodStored);
    EXPECT_EQ(listed[5].method, kZipMethodStored);
    EXPECT_EQ(listed[5].data, "real png");
    EXPECT_EQ(listed[3].method, kZipMethodDeflated);
}

TEST_F(ZipWriterTest, FolderWithUnreadableFileLeavesNoArchive)
{
    const auto folder = temp / "docx";
    MakeFile(folder / "a.xml", "<a/>");
    MakeFile(folder / "b.xml", "<b/>");
    // "b.xml" itself exists, but its substitute does not. The packer must fail on that and not
    // fall back to the file in the folder.
    ZipSourceFiles.push_back(temp / "gone.png");
    ZipSourceNames[folder / "b.xml"] = 0;
    EXPECT_FALSE(ZipFolder(folder, temp / "out.docx"));
    EXPECT_FALSE(fs::exists(temp / "out.docx"));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ZipWriterTest, XmlPartHandedOverInMemory)
{
    OpenXMLPools();
    const auto folder = temp / "pkg";
    TXmlTree root(NewXMLNode());
    root->name = "w:document";
    root->fileName = folder / "word" / "document.xml";
    // The test never creates the folder or the file; the part waits in the pending globals, and
    // packing the folder picks it up under its name.
    TXML::SaveDocument(root.get(), "<?xml version=\"1.0\"?>", 0, xsfToZip);
    CloseXMLPools();
    ASSERT_TRUE(ZipFolder(folder, temp / "out.docx"));
    const auto listed = Listing(temp / "out.docx");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].data, "<?xml version=\"1.0\"?><w:document/>");
    // The pending part is used up by the archive, so a later one does not receive it again.
    EXPECT_TRUE(ZipPendingXmlName.empty());
    EXPECT_FALSE(ZipPendingXmlData);
}

// Keeps each call as a line of text, so a single comparison checks the order, the arguments and
// that there were no others.
class TRecordingProgress final : public IProgress {
public:
    void Begin(std::string_view text, int64_t total) override
    {
        calls.push_back("begin " + std::string(text) + " " + std::to_string(total));
    }
    void Step(int64_t done) override { calls.push_back("step " + std::to_string(done)); }
    void End() override { calls.push_back("end"); }
    bool Cancelled() const override { return false; }
    std::vector<std::string> calls;
};

TEST_F(ZipWriterTest, ProgressShowsEachFileInChunks)
{
    const auto file = MakeFile(temp / "data.bin", std::string(40000, 'd'));
    TRecordingProgress progress;
    // Stands in for the engine's progress service while this object is in scope.
    test::TServiceOverride<IProgress> shown(&TEngineServices::Progress, progress);
    ZipShowProgress = true;
    TZipFile zip;
    ASSERT_TRUE(zip.CreateArchive(temp / "out.zip"));
    EXPECT_TRUE(zip.AddFile(file, "data.bin"));
    // Data from memory reports no progress, even with the setting on.
    EXPECT_TRUE(zip.AddData("memory.txt", test::AsBytes(std::string("m")), 0));
    // The setting is looked at for each file, so switching it off midway silences the second one.
    ZipShowProgress = false;
    EXPECT_TRUE(zip.AddFile(file, "quiet.bin"));
    EXPECT_TRUE(zip.Finish());
    // Each step gives the total so far and not the chunk's size: 16384, 32768, then 40000 after a
    // last chunk of 7232 bytes.
    EXPECT_EQ(progress.calls,
        (std::vector<std::string> { "begin Zipping file \"" + file.string() + "\" ... 40000", "step 16384",
            "step 32768", "step 40000", "end" }));
}

TEST_F(ZipWriterTest, InteropUnzipTestsWrittenArchives)
{
    const auto folder = temp / "tree";
    MakeFile(folder / "[Content_Types].xml", "<Types/>");
    MakeFile(folder / "word" / "document.xml", std::string(300000, 'a') + RandomName(20000));
    MakeFile(folder / "word" / "media" / "image1.png", RandomName(70000));
    MakeFile(folder / "word" / "empty.bin", "");
    MakeFile(folder / "Ünïcödé name.txt", "u");
    // The picture is stored while the other files are deflated, so the tool sees both methods in
    // one archive, along with an empty file and a name outside ASCII.
    ZipStoreImagesUncompressed = true;
    ASSERT_TRUE(ZipFolder(folder, temp / "out.zip"));
    const auto result = test::RunTool({ "unzip", "-t", (temp / "out.zip").string() });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The exit code and the tool's closing words are both checked, and its output is shown if
    // either is wrong.
    EXPECT_NE(result.output.find("No errors detected"), std::string::npos) << result.output;
}

} // namespace
} // namespace vel
