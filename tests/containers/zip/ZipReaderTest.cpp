/*
 * Feeds archives built in memory or saved to disk through the zip reader and compares listing,
 * reading, extraction and XML loading with what went in. Many of the archives are damaged on
 * purpose, because the reader has to report bad data without leaving partial output. Entries are
 * looked up by key, which is the reader's folder joined with the entry name. The read-ahead tests
 * follow a fixed order: request the bytes, run the worker to its end, then open and read the file,
 * with leftover bytes shared between requests until they are taken or dropped.
 */
#include "containers/zip/ZipReader.h"
#include "containers/xml/Xml.h"
#include "containers/zip/ZipFormat.h"
#include "containers/zip/ZipReadAhead.h"
#include "containers/zip/ZipTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace vel {
namespace {

using test::AsBytes;
using test::BuildRawZip;
using test::TRawZipEntry;

class ZipReaderTest : public test::EngineTest {
protected:
    static std::vector<std::string> Names(const TUnpackedZip& zip)
    {
        std::vector<std::string> names;
        for (int i = 0; i < zip.Count(); ++i)
            names.push_back(zip.Entry(i).name);
        return names;
    }
    // Turns a missing key and a failed read into the same marker text, so a test can tell failure
    // from an entry that is really empty, which gives "".
    static std::string Read(TUnpackedZip& zip, const std::string& key)
    {
        const TZipEntry* entry = zip.Find(key);
        std::vector<uint8_t> bytes;
        if (!entry || !zip.ReadEntry(*entry, bytes))
            return "<failed>";
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(ZipReaderTest, ListsSortedKeysAndReadsStoredAndDeflatedEntries)
{
    // The five names become four listed entries: the folder entry "word/" is left out, and the
    // backslashes in the picture's name turn into slashes. "[" sorts before the lower-case
    // letters, so the content types come first although they were added second.
    const std::string archive = BuildRawZip({
        { .name = "word/document.xml", .data = std::string(5000, 'x') },
        { .name = "[Content_Types].xml", .data = "<Types/>", .deflate = false },
        { .name = "word\\media\\image1.png", .data = "PNG" },
        { .name = "word/", .data = "" },
        { .name = "empty.txt", .data = "" },
    });
    TUnpackedZip zip(AsBytes(archive), "/tmp/x");
    EXPECT_EQ(Names(zip),
        (std::vector<std::string> {
            "[Content_Types].xml", "empty.txt", "word/document.xml", "word/media/image1.png" }));
    EXPECT_EQ(zip.Key(0), "/tmp/x/[Content_Types].xml");
    EXPECT_EQ(Read(zip, "/tmp/x/word/document.xml"), std::string(5000, 'x'));
    EXPECT_EQ(Read(zip, "/tmp/x/[Content_Types].xml"), "<Types/>");
    EXPECT_EQ(Read(zip, "/tmp/x/empty.txt"), "");
    EXPECT_EQ(zip.Find("/tmp/x/word"), nullptr);
    // Keys carry the folder given to the constructor, so the bare name finds nothing here. The
    // tests that pass an empty folder look up bare names instead.
    EXPECT_EQ(zip.Find("word/document.xml"), nullptr);
}

TEST_F(ZipReaderTest, ArchivesWithACommentAreRead)
{
    // The comment holds the same four bytes that begin the end record. A search from the end of
    // the file meets these first, so matching the signature alone is not enough to find the
    // record.
    const std::string archive
        = BuildRawZip({ { .name = "a.txt", .data = "hello" } }, "a comment PK\x05\x06 inside");
    TUnpackedZip zip(AsBytes(archive), {});
    ASSERT_EQ(zip.Count(), 1);
    EXPECT_EQ(Read(zip, "a.txt"), "hello");
}

// The label becomes the test's name suffix, and the entry is placed ahead of a readable one.
struct TStopCase {
    const char* label;
    TRawZipEntry first;
};

class ZipListingStops : public ZipReaderTest, public ::testing::WithParamInterface<TStopCase> { };

TEST_P(ZipListingStops, AtAnEntryItCannotRead)
{
    const std::string archive = BuildRawZip({ GetParam().first, { .name = "b.txt", .data = "b" } });
    TUnpackedZip zip(AsBytes(archive), {});
    // The second entry, "b.txt", is in order, yet nothing is listed: the reader stops at the first
    // entry it cannot handle instead of skipping it.
    EXPECT_EQ(zip.Count(), 0);
    // Not a zip at all, or an empty file, lists nothing either.
    TUnpackedZip notZip(AsBytes(std::string("\xD0\xCF\x11\xE0 not a zip")), {});
    EXPECT_EQ(notZip.Count(), 0);
    TUnpackedZip empty(std::span<const uint8_t>(), {});
    EXPECT_EQ(empty.Count(), 0);
}

// Only the header fields are altered; the data behind them is packed as usual. Method 12 is
// neither stored (0) nor deflated (8), the two methods the other tests read.
INSTANTIATE_TEST_SUITE_P(Cases, ZipListingStops,
    ::testing::Values(TStopCase { "Encrypted", { .name = "a.txt", .data = "a", .flags = 1 } },
        TStopCase { "OtherMethod", { .name = "a.txt", .data = "a", .method = 12 } }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ZipReaderTest, NamesThatLeaveTheFolderAreRefused)
{
    // The list covers parent steps with either slash, absolute paths and drive letters with and
    // without a slash. "ok/.." never climbs above the folder but is refused as well, because it
    // has ".." as a path component.
    const char* unsafe[] = { "../evil.txt", "/etc/evil", "\\evil", "C:/evil", "c:evil", "a/../../evil",
        "a\\..\\..\\evil", "..", "ok/.." };
    std::vector<TRawZipEntry> entries;
    for (const char* name : unsafe)
        entries.push_back({ .name = name, .data = "evil" });
    // Both parts contain two dots, but neither is exactly "..", so a check that merely searched
    // for ".." in the name would wrongly refuse this one.
    entries.push_back({ .name = "a/..b/fine..txt", .data = "fine" });
    const std::string archive = BuildRawZip(entries);
    const auto folder = temp / "unpack";
    TUnpackedZip zip(AsBytes(archive), folder);
    // Refused names are counted and left out, and the listing carries on to the good entry behind
    // them, unlike at an encrypted entry, where it stops.
    EXPECT_EQ(zip.RefusedCount(), int(std::size(unsafe)));
    ASSERT_EQ(Names(zip), std::vector<std::string> { "a/..b/fine..txt" });
    EXPECT_TRUE(zip.ExtractToFile(zip.Key(0)));
    EXPECT_EQ(ReadFileBytes(folder / "a" / "..b" / "fine..txt"), "fine");
    // Nothing was written outside the folder.
    EXPECT_FALSE(std::filesystem::exists(temp / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path().parent_path() / "evil"));
}

// One way for an entry to be wrong while the archive around it still lists properly.
struct TDamageCase {
    const char* label;
    TRawZipEntry entry;
    // A first look at the entry's ends does not check its CRC (the whole read after it does).
    bool endsReadable = false;
};

class ZipDamagedEntry : public ZipReaderTest, public ::testing::WithParamInterface<TDamageCase> { };

TEST_P(ZipDamagedEntry, IsReportedAndLeavesNoFile)
{
    const std::string archive = BuildRawZip({ GetParam().entry });
    TUnpackedZip zip(AsBytes(archive), temp / "unpack");
    // The damage shows only when the data is read, so the entry is still listed.
    ASSERT_EQ(zip.Count(), 1);
    EXPECT_EQ(Read(zip, zip.Key(0)), "<failed>");
    EXPECT_FALSE(zip.LastError().empty());
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    EXPECT_EQ(zip.ReadEntryEnds(zip.Entry(0), 64, 64, head, tail), GetParam().endsReadable);
    // After a failure neither buffer may hold the bytes that were inflated before the fault was
    // noticed.
    if (!GetParam().endsReadable) {
        EXPECT_TRUE(head.empty() && tail.empty());
    }
    EXPECT_FALSE(zip.ExtractToFile(zip.Key(0)));
    EXPECT_FALSE(zip.LastError().empty());
    EXPECT_FALSE(std::filesystem::exists(zip.Key(0)));
    // An existing file at the target keeps its content.
    std::error_code ec;
    // With an explicit target the failure must come before the old file is replaced or cut short.
    ASSERT_TRUE(WriteFileAtomic(temp / "old.txt", std::string_view("old"), ec));
    EXPECT_FALSE(zip.ExtractToFile(zip.Key(0), temp / "old.txt"));
    EXPECT_EQ(ReadFileBytes(temp / "old.txt"), "old");
}

// The text is 20000 bytes long, so a declared size of 100 is overrun while inflating and one of
// 30000 is never reached.
const std::string kText(20000, 'q');

// The cut-off stream loses its last 4 bytes, and the header gives the shortened length, so only
// the inflating can notice it. In the last case the bytes are copied in as they are but labelled
// as method 8; 0xFF opens with a block type that deflate reserves, so inflating fails at once.
INSTANTIATE_TEST_SUITE_P(Cases, ZipDamagedEntry,
    ::testing::Values(
        TDamageCase { "InflatesPastDeclaredSize", { .name = "a", .data = kText, .declaredSize = 100 } },
        TDamageCase { "ShorterThanDeclared", { .name = "a", .data = kText, .declaredSize = 30000 } },
        TDamageCase {
            "DeclaredPastTheCap", { .name = "a", .data = "x", .declaredSize = kZipMaxEntrySize + 1 } },
        TDamageCase { "WrongCrc", { .name = "a", .data = kText, .declaredCrc = 1234 }, true },
        TDamageCase {
            "CutOffStream", { .name = "a", .data = "some text that compresses", .truncateCompressed = 4 } },
        TDamageCase {
            "StoredSizesDisagree", { .name = "a", .data = "abc", .deflate = false, .declaredSize = 2 } },
        TDamageCase {
            "NotDeflateData", { .name = "a", .data = "\xFF\xFF\xFF\xFF", .deflate = false, .method = 8 } }),
    [](const auto& info) { return std::string(info.param.label); });

// Lengths in bytes: the whole entry, then how much is asked for from its start and from its end.
struct TEndsCase {
    const char* label;
    size_t length;
    size_t head;
    size_t tail;
    bool deflate;
};

class ZipEntryEnds : public ZipReaderTest, public ::testing::WithParamInterface<TEndsCase> { };

// The ends of an entry are its first and last bytes whatever its length against the two: shorter
// than either, one tail long, or many tails long, so that the last bytes lie across the two halves
// a deflated entry is inflated into.
TEST_P(ZipEntryEnds, AreTheEntrysFirstAndLastBytes)
{
    const TEndsCase& c = GetParam();
    std::string text;
    // Neighbouring letters always differ, so a slice that is off by one byte cannot match. The
    // text starts "ape": 7919 % 26 is 15, which gives 'p' at 1, and at 2 the sum wraps round to 4,
    // 'e'. The i / 97 term shifts the pattern now and then, so it does not simply repeat every 26
    // bytes.
    for (size_t i = 0; i < c.length; ++i)
        text.push_back(char('a' + (i * 7919 + i / 97) % 26));
    const std::string archive = BuildRawZip({ { .name = "part.xml", .data = text, .deflate = c.deflate } });
    TUnpackedZip zip(AsBytes(archive), {});
    ASSERT_EQ(zip.Count(), 1);
    // The buffers start with old content, so the test also shows that the call replaces it and
    // does not append.
    std::vector<uint8_t> head { 'o', 'l', 'd' };
    std::vector<uint8_t> tail { 'o', 'l', 'd' };
    ASSERT_TRUE(zip.ReadEntryEnds(zip.Entry(0), c.head, c.tail, head, tail)) << zip.LastError();
    EXPECT_EQ(std::string(head.begin(), head.end()), text.substr(0, c.head));
    // The minimum keeps the start from wrapping below zero: for 10 bytes and a tail of 50 it is 10
    // - 10 = 0, so the whole text is expected. The head needs no such care, since substr shortens
    // a count that is too long.
    EXPECT_EQ(
        std::string(tail.begin(), tail.end()), text.substr(text.size() - std::min(c.tail, text.size())));
}

// With 4097 bytes and a tail of 4096 the tail begins at byte 1, just past the first. "ManyTails"
// is 197385 bytes long, three tails and 777 bytes over, so its tail starts at 131849, while
// "ManySmallTails" is exactly 50 tails long.
INSTANTIATE_TEST_SUITE_P(Cases, ZipEntryEnds,
    ::testing::Values(TEndsCase { "ShorterThanBoth", 10, 100, 50, true },
        TEndsCase { "ExactlyOneTail", 4096, 1000, 4096, true },
        TEndsCase { "OneByteOverOneTail", 4097, 1000, 4096, true },
        TEndsCase { "ManyTails", 3 * 65536 + 777, 100000, 65536, true },
        TEndsCase { "ManySmallTails", 50000, 300, 1000, true },
        TEndsCase { "Stored", 50000, 300, 1000, false }),
    [](const auto& info) { return std::string(info.param.label); });

// A long part's text, different for each seed.
std::string PartText(size_t length, int seed)
{
    std::string text;
    // The seed moves each letter by 31 places, which is 5 in an alphabet of 26, so seeds 3 and 4
    // differ at every position. Seeds that are 26 apart would give the same text.
    for (size_t i = 0; i < length; ++i)
        text.push_back(char('a' + (i * 7919 + i / 97 + size_t(seed) * 31) % 26));
    return text;
}

// Joins both ends with "|", which the generated text never contains, so one comparison checks
// where the head stops and the tail begins.
std::string Ends(TUnpackedZip& zip, const std::string& name, size_t head, size_t tail)
{
    const TZipEntry* entry = zip.Find(zip.KeyOf(name));
    std::vector<uint8_t> first;
    std::vector<uint8_t> last;
    if (!entry || !zip.ReadEntryEnds(*entry, head, tail, first, last))
        return "<failed>";
    return std::string(first.begin(), first.end()) + "|" + std::string(last.begin(), last.end());
}

// The start inflates the opening of a long package named on the command line on a worker; the
// reader takes those bytes, once, instead of inflating the part again.
TEST_F(ZipReaderTest, EndsReadAheadOnAWorkerAreTheReadersAndAreGivenOnce)
{
    const std::string text = PartText(300000, 1);
    const auto file = temp / "long.docx";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file,
        BuildRawZip({ { .name = "word/styles.xml", .data = PartText(5000, 2) },
            { .name = "word/document.xml", .data = text } }),
        ec));
    // The head and tail lengths, 1000 and 500, are the same ones the read below asks for.
    ASSERT_TRUE(RequestEntryEnds(file, 1000, 500, 4000, 1u << 20));
    // Joining at once means the worker has finished before the reader opens the file, so the
    // result does not depend on timing.
    std::thread(FulfilEntryEnds).join();

    auto zip = TUnpackedZip::OpenFile(file, {});
    ASSERT_TRUE(zip);
    EXPECT_EQ(Ends(*zip, "word/document.xml", 1000, 500),
        text.substr(0, 1000) + "|" + text.substr(text.size() - 500));
    // The read above has already used up the bytes, so asking again for the same file, name and
    // lengths gives nothing.
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    EXPECT_FALSE(TakeEntryEnds(*FileIdentityOf(file), "word/document.xml", 1000, 500, head, tail))
        << "given once";
    // Only regular files are read ahead: the worker would wait for ever on a named pipe's writer.
    ASSERT_EQ(::mkfifo((temp / "pipe.docx").c_str(), 0600), 0);
    EXPECT_FALSE(RequestEntryEnds(temp / "pipe.docx", 1000, 500, 0, 1u << 20));
    // Read again, the reader inflates for itself.
    EXPECT_EQ(Ends(*zip, "word/document.xml", 1000, 500),
        text.substr(0, 1000) + "|" + text.substr(text.size() - 500));
}

// A file replaced after the start asked for its read-ahead, before or after the worker read it, is
// read as it is now: the reader never gets the bytes of the file it replaced.
TEST_F(ZipReaderTest, AFileReplacedAfterTheReadAheadIsReadAsItIsNow)
{
    // In the first round the worker meets the new file; in the second it has read the old one, and
    // its bytes no longer belong to what is on disk.
    for (const bool replacedBeforeTheWorker : { true, false }) {
        SCOPED_TRACE(replacedBeforeTheWorker ? "replaced before the worker" : "replaced after the worker");
        const auto file = temp / "replaced.docx";
        std::error_code ec;
        ASSERT_TRUE(WriteFileAtomic(
            file, BuildRawZip({ { .name = "word/document.xml", .data = PartText(200000, 3) } }), ec));
        ASSERT_TRUE(RequestEntryEnds(file, 1000, 500, 4000, 1u << 20));
        // Length and seed both differ from the first version, so neither end can match by chance:
        // the old text starts with 'p', the new one with 'u'.
        const std::string now = PartText(250000, 4);
        if (replacedBeforeTheWorker)
            ASSERT_TRUE(
                WriteFileAtomic(file, BuildRawZip({ { .name = "word/document.xml", .data = now } }), ec));
        std::thread(FulfilEntryEnds).join();
        if (!replacedBeforeTheWorker)
            ASSERT_TRUE(
                WriteFileAtomic(file, BuildRawZip({ { .name = "word/document.xml", .data = now } }), ec));
        auto zip = TUnpackedZip::OpenFile(file, {});
        ASSERT_TRUE(zip);
        EXPECT_EQ(Ends(*zip, "word/document.xml", 1000, 500),
            now.substr(0, 1000) + "|" + now.substr(now.size() - 500));
        // Bytes that no reader took would otherwise still be waiting when the next round, or
        // another test, makes its request.
        DropEntryEnds();
    }
}

TEST_F(ZipReaderTest, ExtractsOnceToTheKeyPathAndOnRequestElsewhere)
{
    const std::string archive = BuildRawZip(
        { { .name = "word/document.xml", .data = "<w:document/>" }, { .name = "e", .data = "" } });
    const auto folder = temp / "unpack";
    TUnpackedZip zip(AsBytes(archive), folder);
    const std::string key = zip.KeyOf("word/document.xml");
    EXPECT_TRUE(zip.ExtractToFile(key));
    EXPECT_EQ(ReadFileBytes(folder / "word" / "document.xml"), "<w:document/>");
    // With the file gone, the next call shows that the reader remembers the extraction and does
    // not look at the disk. A true result for the key's own path therefore means it was extracted
    // once, not that the file is still there.
    std::filesystem::remove(folder / "word" / "document.xml");
    EXPECT_TRUE(zip.ExtractToFile(key)); // already extracted: not written again
    EXPECT_FALSE(std::filesystem::exists(folder / "word" / "document.xml"));
    // An explicit target is written even though the entry was extracted before, and its missing
    // folder "copy" is made on the way.
    EXPECT_TRUE(zip.ExtractToFile(key, temp / "copy" / "doc.xml"));
    EXPECT_EQ(ReadFileBytes(temp / "copy" / "doc.xml"), "<w:document/>");
    // An entry without data still has to produce a file, of length zero.
    EXPECT_TRUE(zip.ExtractToFile(zip.KeyOf("e")));
    EXPECT_TRUE(std::filesystem::exists(folder / "e"));
    EXPECT_EQ(std::filesystem::file_size(folder / "e"), 0u);
    EXPECT_FALSE(zip.ExtractToFile(zip.KeyOf("missing")));
}

TEST_F(ZipReaderTest, OpensFilesThroughAMapping)
{
    std::error_code ec;
    const auto file = temp / "a.zip";
    ASSERT_TRUE(WriteFileAtomic(file, BuildRawZip({ { .name = "x.txt", .data = "mapped" } }), ec));
    auto zip = TUnpackedZip::OpenFile(file, {});
    ASSERT_TRUE(zip);
    EXPECT_EQ(Read(*zip, "x.txt"), "mapped");
    // A missing file gives no reader at all, while the empty file below gives a reader with no
    // entries. Callers have to check for null before counting.
    EXPECT_EQ(TUnpackedZip::OpenFile(temp / "missing.zip", {}), nullptr);
    ASSERT_TRUE(WriteFileAtomic(temp / "empty.zip", std::string_view(), ec));
    EXPECT_EQ(TUnpackedZip::OpenFile(temp / "empty.zip", {})->Count(), 0);
}

TEST_F(ZipReaderTest, LoadZipXmlEntryParsesIntoTheList)
{
    OpenXMLPools();
    const std::string archive
        = BuildRawZip({ { .name = "word/document.xml", .data = "<w:document><w:body/></w:document>" },
            { .name = "bad.xml", .data = "<a/>", .declaredCrc = 7 },
            { .name = "text.xml", .data = "no element" }, { .name = "empty.xml", .data = "" } });
    TUnpackedZip zip(AsBytes(archive), "pkg");
    TXmlTree documents(NewXMLNode());
    TXML* root = LoadZipXmlEntry(zip, "pkg/word/document.xml", documents.get());
    ASSERT_TRUE(root->Exists());
    EXPECT_EQ(root->name, "w:document");
    EXPECT_EQ(root->fileName.Path(), "pkg/word/document.xml");
    EXPECT_TRUE(root->FindChild("w:body")->Exists());
    ASSERT_EQ(documents->Count(), 1);
    // The four keys fail for different reasons: a wrong CRC, text without an element, no data, and
    // no such entry. None of them may add a document, so the count stays at one.
    for (const char* key : { "pkg/bad.xml", "pkg/text.xml", "pkg/empty.xml", "pkg/missing.xml" })
        EXPECT_FALSE(LoadZipXmlEntry(zip, key, documents.get())->Exists()) << key;
    EXPECT_EQ(documents->Count(), 1);
    std::vector<TXML*> list;
    EXPECT_TRUE(LoadZipXmlEntry(zip, "pkg/word/document.xml", list)->Exists());
    EXPECT_EQ(list.size(), 1u);
    // The vector holds plain pointers, so its document is freed by hand, whereas the tree owns
    // those added to it.
    FreeXMLTree(list[0]);
    documents.reset();
    CloseXMLPools();
}

} // namespace
} // namespace vel
