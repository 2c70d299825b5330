// Every package in the shared corpus of documents written by other programs opens as a zip and its
// XML parts parse; the deliberately broken ones are refused without a crash.
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

bool IsPackage(const fs::path& file)
{
    static const std::string kExtensions[] = { ".docx", ".docm", ".dotx", ".odt", ".epub" };
    return std::find(std::begin(kExtensions), std::end(kExtensions), file.extension().string())
        != std::end(kExtensions);
}

// Files collected from bug reports and fuzzers, or not zips at all (an encrypted package is an OLE
// compound file).
bool IsKnownBroken(const fs::path& file)
{
    const std::string name = file.filename().string();
    for (const char* marker : { "clusterfuzz", "crash", "Fuzzed", "truncated", "password" })
        if (name.find(marker) != std::string::npos)
            return true;
    return false;
}

bool IsXmlPart(std::string_view name)
{
    for (const char* ext : { ".xml", ".rels", ".opf", ".ncx", ".xhtml" })
        if (name.ends_with(ext))
            return true;
    return false;
}

class ZipCorpus : public test::EngineTest { };

TEST_F(ZipCorpus, PackagesOpenAndTheirXmlPartsParse)
{
    const fs::path corpus = test::CorpusDir();
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(corpus))
        if (item.is_regular_file() && IsPackage(item.path()))
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 150u);

    int good = 0, broken = 0;
    OpenXMLPools();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        auto zip = TUnpackedZip::OpenFile(file, {});
        ASSERT_TRUE(zip);
        const bool expectBroken = IsKnownBroken(file);
        expectBroken ? ++broken : ++good;
        if (!expectBroken) {
            EXPECT_GT(zip->Count(), 0);
            EXPECT_EQ(zip->RefusedCount(), 0);
        }
        for (int i = 0; i < zip->Count(); ++i) {
            const TZipEntry& entry = zip->Entry(i);
            std::vector<uint8_t> bytes;
            const bool read = zip->ReadEntry(entry, bytes);
            if (!read) {
                EXPECT_TRUE(expectBroken) << entry.name << ": " << zip->LastError();
                EXPECT_FALSE(zip->LastError().empty());
                continue;
            }
            EXPECT_EQ(bytes.size(), entry.size);
            if (!IsXmlPart(entry.name) || bytes.empty())
                continue;
            TXmlTree root(ParseXML(bytes));
            if (!expectBroken) {
                EXPECT_TRUE(root) << entry.name;
            }
        }
    }
    CloseXMLPools();
    EXPECT_GT(good, 150);
    EXPECT_GT(broken, 3);
}

} // namespace
} // namespace vel
