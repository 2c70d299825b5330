#include "../ImportTestSupport.h"

#include "containers/zip/ZipWriter.h"
#include "document/model/ParContent.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/export/doc/DocCompoundFile.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/SourceFile.h"
#include "platform/Files.h"
#include "services/DateTime.h"
#include "support/EngineFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {
namespace {

using test::LoadFile;
using test::LoadMemory;
using test::ParTexts;
using test::WriteBytes;

std::string Zip(const std::filesystem::path& file, std::vector<std::pair<std::string, std::string>> entries)
{
    TZipFile zip;
    EXPECT_TRUE(zip.CreateArchive(file));
    for (const auto& [name, data] : entries) {
        zip.store = true;
        zip.AddData(
            name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
    }
    EXPECT_TRUE(zip.Finish());
    return file.string();
}

class DocLoad : public test::ImportTest {
protected:
    std::filesystem::path File(const std::string& name, std::string_view bytes)
    {
        const auto path = temp.Path() / name;
        WriteBytes(path, bytes);
        return path;
    }
    bool Shown(const std::string& needle) const
    {
        for (const auto& request : messages.shown) {
            if (request.text.find(needle) != std::string::npos)
                return true;
        }
        return false;
    }
};

// What detection makes of a file: the format code read, or -1 with the message that says why.
struct DetectCase {
    const char* name;
    std::string bytes;
    int32_t format; // expected options.Format on return
    const char* message; // a part of the message shown, or "" for none
};

class DetectFormatTest : public DocLoad, public ::testing::WithParamInterface<DetectCase> { };

std::string Padded(std::string head, size_t size)
{
    head.resize(size, 'x');
    return head;
}

// An empty Write file: its text ends where it starts.
std::string WriFile(bool multipleOf128, uint8_t pages = 2)
{
    std::string bytes(multipleOf128 ? 256 : 250, '\0');
    bytes[0] = char(0x31);
    bytes[1] = char(0xBE);
    bytes[4] = char(0x00);
    bytes[5] = char(0xAB);
    bytes[14] = char(128);
    bytes[96] = char(pages);
    return bytes;
}

// The start of a WordPerfect 5 document: the tag, the offset of its text, product 1 (WordPerfect),
// file type 10 (a document), major version 0 and the minor version.
std::string WordPerfect5(uint8_t minor)
{
    std::string bytes("\xFFWPC\x10\x00\x00\x00\x01\x0A\x00", 11);
    bytes += char(minor);
    bytes += std::string(4, '\0');
    return bytes + "Dear Sir,\xC0\x11\x05\xC0 Thank you.";
}

TEST_P(DetectFormatTest, FindsTheRealFormat)
{
    const DetectCase& c = GetParam();
    auto loaded = LoadFile(File("sample", c.bytes));
    EXPECT_EQ(loaded.options.Format, c.format);
    EXPECT_EQ(loaded.ok, c.format == 0 || c.format == 5 || c.format == 6) << loaded.options.Format;
    if (*c.message)
        EXPECT_TRUE(Shown(c.message)) << (messages.shown.empty() ? "" : messages.shown[0].text);
    else
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DetectFormatTest,
    ::testing::Values(DetectCase { "Rtf", "{\\rtf1 x}", 0, "" },
        DetectCase { "FiveBytesOfRtfAreText", "{\\rtf", 6, "" },
        // The password prompt comes first; without one to show, the load ends as if cancelled.
        DetectCase { "ProtectedTag", Padded("987D Pzqvw", 59), 4, "" },
        DetectCase { "ProtectedTagTooShortIsText", Padded("987D Pzqvw", 58), 6, "" },
        DetectCase { "Wri", WriFile(true), 5, "" },
        // DOS-era files of Write's layout leave the page count out.
        DetectCase { "WriWithoutPageCount", WriFile(true, 0), 5, "" },
        DetectCase { "WriSizeNotMultipleOf128IsText", WriFile(false), 6, "" },
        // Word for Windows 2.0 and 1.x files are plain files that start with their header.
        DetectCase { "WordForWindows2IsAnOldFormat", Padded(std::string("\xDB\xA5\x2D\x00", 4), 512), -1,
            "Word 2.0 or an earlier version" },
        DetectCase { "WordForWindows1IsAnOldFormat", Padded(std::string("\x9B\xA5\x21\x00", 4), 512), -1,
            "Word 2.0 or an earlier version" },
        DetectCase {
            "OldWordHeaderWithANewVersionIsText", Padded(std::string("\xDB\xA5\xC1\x00", 4), 512), 6, "" },
        // Other word processors' documents, often named ".doc": refused by what they hold, with
        // their format named, never shown as pages of control codes or markup.
        DetectCase { "WordPerfect51", WordPerfect5(1), -1, "is a WordPerfect 5.1 document" },
        DetectCase { "WordPerfect50", WordPerfect5(0), -1, "is a WordPerfect 5.0 document" },
        DetectCase { "WordPerfect42WithItsFontCode",
            std::string("\xCB\x0A\x01\x0C\x02\xCB", 6) + "Dear Sir,\r\nThank you.", -1,
            "is a WordPerfect 4.2 document" },
        DetectCase { "LockedWordPerfect42", Padded(std::string("\xFE\xFF\x61\x61", 4), 300), -1,
            "is a WordPerfect 4.2 document" },
        DetectCase { "DisplayWrite",
            Padded(std::string("\x80\x00\x00\x09\x20\x00\x4F\x7B\x4A\x5D\x18\x00\x14\x60", 14), 512), -1,
            "is a DisplayWrite document" },
        DetectCase { "Word2003Xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<?mso-application progid=\"Word.Document\"?>\r\n<w:wordDocument "
            "xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"><w:body><w:p><w:r><w:t>Hi</w:t>"
            "</w:r></w:p></w:body></w:wordDocument>",
            -1, "is a Word 2003 XML document" },
        // Windows-1251 text whose first and sixth letters are the byte of WordPerfect's font code
        // ("Л") is still text: letters stand between them, not pitches and fonts.
        DetectCase { "CyrillicTextIsNotAFontCode", "\xCB\xE8\xEB\xE8\xFF\xCB\xE5\xE2\xE0", 6, "" },
        // A compound file's signature before a header its library cannot read is a damaged file.
        DetectCase { "CompoundFileHeaderThatCannotBeRead",
            std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), -1,
            "its main part is damaged" }),
    [](const auto& info) { return std::string(info.param.name); });

// Compound files of real documents: a Word document whose stream names a writer stored in capitals
// is still a Word document, and a package encrypted with a password says so.
TEST_F(DocLoad, CompoundFilesAreToldApartByTheStreamsTheyHold)
{
    const std::string simple = ReadFileBytes(test::CorpusDir() / "poi/simple.doc");
    const std::string name = std::string("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
    const size_t at = simple.find(name);
    ASSERT_NE(at, std::string::npos);
    std::string capitals = simple;
    capitals.replace(at, name.size(), std::string("W\0O\0R\0D\0D\0O\0C\0U\0M\0E\0N\0T\0", 24));
    // Read as a Word document, or refused as one while Word documents cannot be opened.
    auto word = LoadFile(File("capitals.doc", capitals));
    EXPECT_TRUE(word.ok || Shown("in format \"MS Word DOC\"")) << word.options.Format;
    EXPECT_FALSE(Shown("container"));

    messages.shown.clear();
    auto encrypted = LoadFile(test::CorpusDir() / "poi/bug53475-password-is-solrcell.docx");
    EXPECT_FALSE(encrypted.ok);
    EXPECT_EQ(encrypted.options.Format, -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is protected by a password"), std::string::npos)
        << messages.shown[0].text;
}

// A compound file (512-byte sectors, as the program's DOC writer makes them) whose sector chains a
// test can make run in a circle: the allocation table (FAT) chains the sectors of the large streams and
// of the mini stream, the mini allocation table those of the streams under 4096 bytes.
class TCompoundBytes {
public:
    explicit TCompoundBytes(std::string file)
        : bytes(std::move(file))
    {
    }

    // Makes the first sector of the stream point to itself, in the table that chains it.
    void LoopStream(std::u16string_view name)
    {
        const auto [start, size] = Entry(name);
        if (size < kMiniStreamCutoff)
            Put32(MiniFatEntry(start), start);
        else
            Put32(FatEntry(start), start);
    }
    // Makes the first sector of the mini stream (where every stream under 4096 bytes lies) point to
    // itself.
    void LoopMiniStream() { Put32(FatEntry(Entry(u"Root Entry").first), Entry(u"Root Entry").first); }
    // Makes the stream's second sector lead back to its first, in the table that chains it.
    void LoopStreamAtSecondSector(std::u16string_view name)
    {
        const uint32_t start = Entry(name).first;
        Put32(FatEntry(U32(FatEntry(start))), start);
    }
    // Makes the root entry name another entry as its sibling (a root has none).
    void RootNamesSibling(std::u16string_view name)
    {
        const std::vector<uint32_t> chain = Chain(U32(0x30));
        uint32_t index = 0;
        for (const uint32_t sector : chain)
            for (size_t at = SectorAt(sector); at < SectorAt(sector) + kSector; at += 128, ++index)
                if (NameAt(at) == name)
                    Put32(SectorAt(chain.front()) + 0x48, index);
    }
    uint32_t Size(std::u16string_view name) const { return Entry(name).second; }
    // Makes the stream's directory entry claim a size no file of this kind could hold.
    void ClaimSize(std::u16string_view name, uint32_t size) { Put32(EntryAt(name) + 120, size); }

    std::string bytes;

private:
    static constexpr size_t kSector = 512;
    static constexpr uint32_t kMiniStreamCutoff = 4096;

    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes.at(at + size_t(i)));
        return v;
    }
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + size_t(i)) = char((v >> (8 * i)) & 0xFF);
    }
    size_t SectorAt(uint32_t sector) const { return (size_t(sector) + 1) * kSector; }
    size_t FatEntry(uint32_t sector) const
    {
        const uint32_t fatSector = U32(0x4C + 4 * (sector / (kSector / 4)));
        return SectorAt(fatSector) + 4 * (sector % (kSector / 4));
    }
    std::vector<uint32_t> Chain(uint32_t sector) const
    {
        std::vector<uint32_t> chain;
        for (; sector < 0xFFFFFFFAu && chain.size() < 4096; sector = U32(FatEntry(sector)))
            chain.push_back(sector);
        return chain;
    }
    size_t MiniFatEntry(uint32_t miniSector) const
    {
        const std::vector<uint32_t> chain = Chain(U32(0x3C));
        return SectorAt(chain.at(miniSector / (kSector / 4))) + 4 * (miniSector % (kSector / 4));
    }
    // Where a directory entry lies.
    size_t EntryAt(std::u16string_view name) const
    {
        for (const uint32_t sector : Chain(U32(0x30)))
            for (size_t at = SectorAt(sector); at < SectorAt(sector) + kSector; at += 128) {
                if (NameAt(at) == name)
                    return at;
            }
        ADD_FAILURE() << "no stream of that name";
        return 0;
    }
    // The first sector and the size of a directory entry.
    std::pair<uint32_t, uint32_t> Entry(std::u16string_view name) const
    {
        const size_t at = EntryAt(name);
        return { U32(at + 116), U32(at + 120) };
    }
    std::u16string NameAt(size_t at) const
    {
        const size_t length = uint8_t(bytes.at(at + 64)) | uint8_t(bytes.at(at + 65)) << 8;
        std::u16string entry;
        for (size_t i = 0; i + 2 < length && i < 64; i += 2)
            entry += char16_t(uint8_t(bytes[at + i]) | uint8_t(bytes[at + i + 1]) << 8);
        return entry;
    }
};

// A Word document saved by the program whose compound file has a sector chain that points to
// itself: the file is damaged, and the user is told so (once), not that it holds no document or
// only that it could not be opened.
struct TDamagedCompound {
    const char* name;
    int paragraphs; // of 80 letters: a few keep every stream in the mini stream, many do not
    void (*damage)(TCompoundBytes&);
    int32_t format; // the format the load ends with: -1 refused on detection, 1 by the reader
};

class DamagedCompoundFile : public DocLoad, public ::testing::WithParamInterface<TDamagedCompound> { };

TEST_P(DamagedCompoundFile, IsReportedDamaged)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < GetParam().paragraphs; ++i)
        rtf += std::string(80, char('a' + i % 26)) + "\\par ";
    auto made = LoadMemory(rtf + "}", 0, true);
    ASSERT_TRUE(made.ok);
    TCompoundBytes file(test::SaveToMemory(*made.doc, 1));
    const bool large = GetParam().paragraphs > 50;
    ASSERT_EQ(file.Size(u"WordDocument") >= 4096, large);
    const auto intact = LoadFile(File("intact.doc", file.bytes));
    ASSERT_TRUE(intact.ok);
    ASSERT_TRUE(messages.shown.empty());

    GetParam().damage(file);
    const auto damaged = LoadFile(File("damaged.doc", file.bytes));
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.options.Format, GetParam().format);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("cannot be opened: its main part is damaged"), std::string::npos)
        << messages.shown[0].text;
}

INSTANTIATE_TEST_SUITE_P(Chains, DamagedCompoundFile,
    ::testing::Values(TDamagedCompound { "SmallWordStreamPointsToItself", 3,
                          [](TCompoundBytes& f) { f.LoopStream(u"WordDocument"); }, -1 },
        TDamagedCompound { "LargeWordStreamPointsToItself", 200,
            [](TCompoundBytes& f) { f.LoopStream(u"WordDocument"); }, -1 },
        TDamagedCompound {
            "TableStreamPointsToItself", 3, [](TCompoundBytes& f) { f.LoopStream(u"1Table"); }, 1 },
        TDamagedCompound { "MiniStreamPointsToItself", 3, [](TCompoundBytes& f) { f.LoopMiniStream(); }, -1 },
        TDamagedCompound { "WordStreamChainRunsInACircle", 200,
            [](TCompoundBytes& f) { f.LoopStreamAtSecondSector(u"WordDocument"); }, -1 },
        TDamagedCompound { "WordStreamClaimsFourGigabytes", 200,
            [](TCompoundBytes& f) { f.ClaimSize(u"WordDocument", 0xFFFFFF00u); }, -1 },
        TDamagedCompound { "TableStreamClaimsFourGigabytes", 200,
            [](TCompoundBytes& f) { f.ClaimSize(u"1Table", 0xFFFFFF00u); }, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// A root entry that names a sibling (here the Word stream, which it also holds) is read as if it
// named none, from a file and from memory: the compound-file library would take the sibling for a
// second root, hide the stream and keep the entry's memory for good.
TEST_F(DocLoad, RootThatNamesASiblingKeepsItsStreams)
{
    auto made = LoadMemory("{\\rtf1\\ansi First.\\par Second.\\par}", 0, true);
    ASSERT_TRUE(made.ok);
    TCompoundBytes file(test::SaveToMemory(*made.doc, 1));
    file.RootNamesSibling(u"WordDocument");
    const auto fromFile = LoadFile(File("sibling.doc", file.bytes));
    ASSERT_TRUE(fromFile.ok);
    EXPECT_EQ(ParTexts(*fromFile.doc), ParTexts(*made.doc));
    const auto fromMemory = LoadMemory(file.bytes, 1, true);
    ASSERT_TRUE(fromMemory.ok);
    EXPECT_EQ(ParTexts(*fromMemory.doc), ParTexts(*made.doc));
    EXPECT_TRUE(messages.shown.empty());
}

// A sound compound file without a Word document (a workbook, say) is an archive the program cannot
// open, not a damaged file.
TEST_F(DocLoad, CompoundFileWithoutADocumentIsAContainer)
{
    const std::vector<uint8_t> sheet(600, 7);
    const TCompoundStream streams[] = { { "Workbook", sheet } };
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildCompoundFile(streams, bytes));
    const auto loaded = LoadFile(File("book.xls", std::string(bytes.begin(), bytes.end())));
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("an archive or a container file"), std::string::npos)
        << messages.shown[0].text;
}

TEST_F(DocLoad, ZipArchivesAreSortedByWhatTheyHold)
{
    const auto docx = temp.Path() / "a.docx";
    Zip(docx,
        { { "[Content_Types].xml",
            "<Types><Override ContentType=\"application/vnd.openxmlformats-officedocument."
            "wordprocessingml.document.main+xml\"/></Types>" } });
    // A package that names a main document it does not hold is read by the DOCX reader, which
    // finds nothing to read.
    auto loaded = LoadFile(docx);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(Shown("Error opening document"));

    messages.shown.clear();
    const auto odt = temp.Path() / "a.odt";
    Zip(odt, { { "mimetype", "application/vnd.oasis.opendocument.text" } });
    // An OpenDocument package without its content opens empty, and the user learns it is damaged.
    loaded = LoadFile(odt);
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(Shown("is damaged"));

    // An archive of something else is reported, never shown as a page of noise.
    messages.shown.clear();
    const auto other = temp.Path() / "pictures.zip";
    Zip(other, { { "readme.txt", "hello" } });
    loaded = LoadFile(other);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("archive"), std::string::npos);
}

TEST_F(DocLoad, MismatchedFormatAsksWhetherToDetect)
{
    const auto file = File("notes.rtf", "just text");
    messages.script.push_back({ mrYes, false });
    auto loaded = LoadFile(file, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(
        messages.shown[0].text.find("is not a valid file in format \"Rich Text Format\""), std::string::npos);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, 6);
    EXPECT_EQ(ParTexts(*loaded.doc), std::vector<std::string>({ "just text<2>" }));

    messages.shown.clear();
    messages.script.push_back({ mrNo, false });
    loaded.doc.reset(); // lets go of the file
    loaded = LoadFile(file, 0);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, -1);
    EXPECT_EQ(messages.shown.size(), 1u); // the question only
}

TEST_F(DocLoad, PreviewWithWrongFormatLoadsNothingAndAsksNothing)
{
    const auto file = File("notes.rtf", "just text");
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = 0;
    options.FileName = file;
    TLoadFlags flags;
    flags.Preview = true;
    EXPECT_FALSE(LoadDocument(*doc, options, flags));
    EXPECT_EQ(options.Format, -1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocLoad, MissingFileOffersRetryAndCancelLoadsNothing)
{
    messages.script.push_back({ mrRetry, false });
    messages.script.push_back({ mrCancel, false });
    auto loaded = LoadFile(temp.Path() / "nowhere.rtf");
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("Cannot open file"), std::string::npos);
    EXPECT_EQ(messages.shown[1].buttons, mbCancelRetry);
}

TEST_F(DocLoad, WritableDocumentKeepsItsFileLockedAndAFileInUseOpensFromACopy)
{
    const auto file = File("shared.txt", "shared text");
    auto first = LoadFile(file);
    ASSERT_TRUE(first.ok);
    const TDocLoadInfo& info = DocLoadInfo(*first.doc);
    EXPECT_GE(info.FileHandle, 0);
    EXPECT_EQ(info.FileSize, 11);

    // A second open meets the lock: with the copy accepted it reads the copy, keeps no lock and has
    // no file size of its own; the copy is gone afterwards.
    messages.script.push_back({ mrYes, false });
    auto second = LoadFile(file);
    ASSERT_TRUE(second.ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is used by another program"), std::string::npos);
    EXPECT_TRUE(second.doc->Flag(TModeFlag::OpenedFromCopy));
    EXPECT_EQ(DocLoadInfo(*second.doc).FileHandle, -1);
    EXPECT_EQ(DocLoadInfo(*second.doc).FileSize, 0);
    EXPECT_EQ(second.doc->FileName, file);
    EXPECT_EQ(ParTexts(*second.doc), std::vector<std::string>({ "shared text<2>" }));

    messages.shown.clear();
    messages.script.push_back({ mrNo, false });
    EXPECT_FALSE(LoadFile(file).ok);
    EXPECT_EQ(messages.shown.size(), 1u);

    ForgetDocLoadInfo(*first.doc);
    messages.shown.clear();
    EXPECT_TRUE(LoadFile(file).ok);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocLoad, ReadOnlyOpenKeepsNoLock)
{
    const auto file = File("ro.txt", "text");
    LoadEnvironment().OpenFlags = ofReadOnly;
    auto loaded = LoadFile(file);
    LoadEnvironment().OpenFlags = 0;
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.doc->Flag(TModeFlag::ReadOnly));
    EXPECT_TRUE(loaded.doc->Flag(TModeFlag::ReadOnlyByRequest));
    EXPECT_EQ(DocLoadInfo(*loaded.doc).FileHandle, -1);
}

TEST_F(DocLoad, FileWithoutWriteRightsOpensReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const auto file = File("locked.txt", "text");
    ::chmod(file.c_str(), 0444);
    auto loaded = LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.doc->Flag(TModeFlag::ReadOnly));
    EXPECT_FALSE(loaded.doc->Flag(TModeFlag::ReadOnlyByRequest));
}

// How the last paragraph is closed and counted.
struct CloseCase {
    const char* name;
    std::string bytes;
    int32_t format;
    bool complete;
    std::vector<std::string> pars;
    int32_t parsRead;
};

class CloseLastParagraph : public DocLoad, public ::testing::WithParamInterface<CloseCase> { };

TEST_P(CloseLastParagraph, ClosesAndCounts)
{
    const CloseCase& c = GetParam();
    auto loaded = LoadMemory(c.bytes, c.format, c.complete);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(ParTexts(*loaded.doc), c.pars);
    EXPECT_EQ(loaded.options.ParCount, c.parsRead);
    EXPECT_EQ(loaded.options.Format, c.format);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseLastParagraph,
    ::testing::Values(CloseCase { "RtfWithoutFinalMark", "{\\rtf1 a\\par b}", 0, false, { "a<2>", "b" }, 1 },
        CloseCase { "RtfWithoutFinalMarkComplete", "{\\rtf1 a\\par b}", 0, true, { "a<2>", "b<2>" }, 2 },
        CloseCase { "RtfEndingWithMark", "{\\rtf1 a\\par}", 0, false, { "a<2>" }, 1 },
        CloseCase { "EmptyText", "", 6, false, { "" }, 0 },
        CloseCase { "EmptyTextComplete", "", 6, true, { "<2>" }, 1 },
        CloseCase { "TextLines", "x\r\ny", 6, false, { "x<2>", "y" }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocLoad, LoadingKeepsTheCallersMemoryBlockUnchanged)
{
    const std::string rtf = "{\\RTF1\\ANSI {\\B Bold\\'E4}\\PAR \\u8364?}";
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    const TMemory before = block;
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    ASSERT_TRUE(LoadDocument(*doc, options));
    EXPECT_TRUE(block == before);
    EXPECT_EQ(test::PlainParText(*doc->Pars[0]), "Boldä");
}

// A file that carries no creation date was created no later than it was last written; one that
// carries its date keeps it. Neither takes the moment it was opened.
TEST_F(DocLoad, CreationDateIsTheFilesOwnOrItsLastWriteNeverTheOpening)
{
    struct Case {
        const char* name;
        const char* bytes;
        int year, month, day;
    };
    const Case cases[] = {
        { "undated.txt", "plain text", 2003, 4, 5 },
        { "undated.rtf", "{\\rtf1\\ansi undated\\par}", 2003, 4, 5 },
        { "dated.rtf", "{\\rtf1\\ansi{\\info{\\creatim\\yr2011\\mo7\\dy9\\hr8}}dated\\par}", 2011, 7, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = File(c.name, c.bytes);
        // 2003-04-05 12:00 UTC: noon keeps the day whatever the local time zone.
        const struct timespec times[2] = { { 1049544000, 0 }, { 1049544000, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        auto loaded = LoadFile(file);
        ASSERT_TRUE(loaded.ok);
        const TDateTimeParts parts = DecodeDateTime(loaded.doc->Properties.CreationTime);
        EXPECT_EQ(parts.year, c.year);
        EXPECT_EQ(parts.month, c.month);
        EXPECT_EQ(parts.day, c.day);
    }
}

TEST_F(DocLoad, FormatMinusOneLoadsNothing)
{
    auto loaded = LoadMemory("text", -1);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace vel
