// The toolbar images drawn in one run come back from the cache file in the next without being drawn
// again, while their sources are unchanged; a file that does not read exactly is ignored whole.
#include "commands/toolbars/ToolbarIconCache.h"
#include "commands/toolbars/ToolbarImages.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::string SquareSvg(const char* colour)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"22\" height=\"22\">"
                       "<rect x=\"3\" y=\"3\" width=\"16\" height=\"16\" fill=\"")
        + colour + "\"/></svg>";
}

// A small theme of two icons, with the names asked for: theme icons, a built-in drawing, and a name
// the theme does not have (remembered as having no image).
class ToolbarIconCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Put("breeze/actions/22/square.svg", SquareSvg("#ff0000"));
        Put("breeze/actions/22/other.svg", SquareSvg("#0000ff"));
        Put("breeze-dark/actions/22/square.svg", SquareSvg("#00ff00"));
    }

    void Put(const std::string& name, const std::string& text)
    {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    struct TAsk {
        std::string name;
        int32_t size;
        bool dark;
    };
    const std::vector<TAsk> asks { { "square", 24, false }, { "square", 24, true }, { "square", 36, false },
        { "other", 24, false }, { "own:word-count", 24, false }, { "own:word-count", 24, true },
        { "missing", 24, false } };
    static constexpr int kDrawn = 6; // all but the missing one

    // Every asked image from a source that uses the cache file (or none).
    std::vector<TToolbarBitmap> DrawAll(TToolbarImageSource& source)
    {
        std::vector<TToolbarBitmap> out;
        for (const TAsk& ask : asks)
            out.push_back(source.RenderName(ask.name, ask.size, ask.dark));
        return out;
    }
    std::vector<TToolbarBitmap> Reference()
    {
        TToolbarImageSource plain(root.Path());
        return DrawAll(plain);
    }
    static void ExpectSame(const std::vector<TToolbarBitmap>& got, const std::vector<TToolbarBitmap>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].width, want[i].width) << i;
            EXPECT_EQ(got[i].pixels, want[i].pixels) << i;
        }
    }
    // A cache file written by a run that drew every asked image.
    void WriteCache()
    {
        TToolbarImageSource source(root.Path());
        source.UseCacheFile(cacheFile);
        DrawAll(source);
        std::error_code ec;
        ASSERT_TRUE(source.SaveCache(ec)) << ec.message();
    }

    test::TTempDir root;
    test::TTempDir cacheFolder;
    const fs::path cacheFile = cacheFolder / "toolbar-icons.bin";
};

TEST_F(ToolbarIconCacheTest, ASecondSourceAnswersFromTheFileWithoutDrawing)
{
    const std::vector<TToolbarBitmap> reference = Reference();
    ASSERT_FALSE(reference[0].Empty());
    ASSERT_TRUE(reference.back().Empty());
    EXPECT_NE(reference[0].pixels, reference[1].pixels) << "the dark scheme has its own image";

    TToolbarImageSource first(root.Path());
    first.UseCacheFile(cacheFile);
    ExpectSame(DrawAll(first), reference);
    EXPECT_EQ(first.SvgRenders(), kDrawn);
    EXPECT_EQ(first.Cache()->FileState(), TToolbarIconCache::TFileState::Missing);
    EXPECT_TRUE(first.CacheDirty());
    std::error_code ec;
    ASSERT_TRUE(first.SaveCache(ec)) << ec.message();
    EXPECT_FALSE(first.CacheDirty());

    TToolbarImageSource second(root.Path());
    second.UseCacheFile(cacheFile);
    ExpectSame(DrawAll(second), reference);
    EXPECT_EQ(second.SvgRenders(), 0);
    EXPECT_EQ(second.Cache()->FileState(), TToolbarIconCache::TFileState::Read);
    EXPECT_FALSE(second.CacheDirty()) << "nothing new: the file is not written again";
}

TEST_F(ToolbarIconCacheTest, ImagesDrawnAheadOnAHelperThreadAreTheSameAndDrawnOnce)
{
    const std::vector<TToolbarBitmap> reference = Reference();
    std::vector<std::pair<std::string, int32_t>> light;
    for (const TAsk& ask : asks)
        if (!ask.dark)
            light.emplace_back(ask.name, ask.size);
    // Asked for at once (the helper and the caller share the work) and after the helper is done.
    for (const bool settle : { false, true }) {
        SCOPED_TRACE(settle ? "after the helper" : "at once");
        test::TTempDir folder;
        TToolbarImageSource source(root.Path());
        source.UseCacheFile(folder / "toolbar-icons.bin");
        source.Prefetch(light, false);
        if (settle) {
            ASSERT_TRUE(test::WaitUntil([&source] { return source.SvgRenders() >= kDrawn - 2; }));
        }
        ExpectSame(DrawAll(source), reference);
        EXPECT_EQ(source.SvgRenders(), kDrawn) << "each image drawn once, by the helper or the caller";
        std::error_code ec;
        ASSERT_TRUE(source.SaveCache(ec)) << ec.message();
        TToolbarImageSource next(root.Path());
        next.UseCacheFile(folder / "toolbar-icons.bin");
        next.Prefetch(light, false);
        ExpectSame(DrawAll(next), reference);
        EXPECT_EQ(next.SvgRenders(), 0) << "nothing drawn ahead that the file has";
    }
    // A source ended while its helper draws waits for it and leaves nothing behind.
    TToolbarImageSource ended(root.Path());
    ended.UseCacheFile(cacheFile);
    ended.Prefetch(light, false);
}

TEST_F(ToolbarIconCacheTest, ImagesDrawnAheadThatNoOneAskedForAreKeptForTheNextStart)
{
    // A bar wider than the window: its far buttons are drawn ahead but never painted.
    std::vector<std::pair<std::string, int32_t>> light;
    for (const TAsk& ask : asks)
        if (!ask.dark)
            light.emplace_back(ask.name, ask.size);
    {
        TToolbarImageSource first(root.Path());
        first.UseCacheFile(cacheFile);
        first.Prefetch(light, false);
        ASSERT_TRUE(test::WaitUntil([&first] { return !first.DrawingAhead(); }));
        EXPECT_EQ(first.SvgRenders(), kDrawn - 2);
        EXPECT_TRUE(first.CacheDirty()) << "what the helper drew is worth writing";
        std::error_code ec;
        ASSERT_TRUE(first.SaveCache(ec)) << ec.message();
        EXPECT_FALSE(first.CacheDirty());
    }
    TToolbarImageSource next(root.Path());
    next.UseCacheFile(cacheFile);
    next.Prefetch(light, false);
    EXPECT_FALSE(next.DrawingAhead()) << "nothing left to draw ahead";
    for (const auto& [name, size] : light)
        next.RenderName(name, size, false);
    EXPECT_EQ(next.SvgRenders(), 0);
}

TEST_F(ToolbarIconCacheTest, AChangedOrNewThemeFileIsDrawnAfresh)
{
    WriteCache();
    // A theme update: one icon changes (the same size, a later time), a missing one appears.
    Put("breeze/actions/22/square.svg", SquareSvg("#ffff00"));
    const fs::path square = root / "breeze/actions/22/square.svg";
    fs::last_write_time(square, fs::last_write_time(square) + std::chrono::seconds(5));
    Put("breeze/actions/22/missing.svg", SquareSvg("#00ffff"));
    const std::vector<TToolbarBitmap> reference = Reference();

    TToolbarImageSource updated(root.Path());
    updated.UseCacheFile(cacheFile);
    ExpectSame(DrawAll(updated), reference);
    // Light "square" at 24 and 36 pixels and "missing"; the dark theme and the rest are unchanged.
    EXPECT_EQ(updated.SvgRenders(), 3);
    EXPECT_FALSE(reference.back().Empty());
}

// Replaces the file's checksum so that a fault behind it reaches the field checks.
std::string Resealed(std::string bytes)
{
    bytes.resize(bytes.size() - 8);
    const uint64_t hash = IconHash(bytes);
    AppendLe32(bytes, uint32_t(hash));
    AppendLe32(bytes, uint32_t(hash >> 32));
    return bytes;
}

void PutLe32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

TEST_F(ToolbarIconCacheTest, AFileThatDoesNotReadExactlyIsIgnoredWhole)
{
    WriteCache();
    const std::string good = ReadFileBytes(cacheFile);
    const std::string rootText = root.Path().string();
    // Offsets: magic 8, version 4, root length 4 + root, count 4, then the entries in key order, each
    // with its name length 4 + name, size 4, dark 4, file length 4 + file, three 8-byte stamp fields,
    // width 4, height 4 and the pixels. The first, "missing", has neither file nor pixels.
    const size_t count = 16 + rootText.size();
    const size_t first = count + 4;
    const size_t second = first + 4 + 7 + 8 + 4 + 24 + 8;
    const size_t width = second + 4 + 5 + 8 + 4 + (root / "breeze/actions/22/other.svg").string().size() + 24;
    ASSERT_EQ(good.substr(first + 4, 7), "missing");
    ASSERT_EQ(good.substr(second + 4, 5), "other");
    ASSERT_EQ(ReadLe32(good, width), 24u);

    auto patched = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        PutLe32(bytes, at, value);
        return Resealed(bytes);
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "empty", "" },
        { "truncated", good.substr(0, good.size() / 2) },
        { "wrong magic", Resealed("VELICONZ" + good.substr(8)) },
        { "wrong version", patched(8, kIconCacheVersion + 1) },
        { "huge count", patched(count, 0xFFFFFFFFu) },
        { "count beyond the entries", patched(count, 7 + 1) },
        { "name running past the end", patched(second, 0x7FFFFFFFu) },
        { "pixels running past the end", patched(width + 4, uint32_t(kIconCacheMaxSide)) },
        { "absurd width", patched(width, 0x40000000u) },
        { "trailing bytes",
            Resealed(good.substr(0, good.size() - 8) + "xxxx" + good.substr(good.size() - 8)) },
        { "a pixel changed behind the checksum",
            [&] {
                std::string bytes = good;
                bytes[width + 8 + 100] ^= 0x55;
                return bytes;
            }() },
    };
    const std::vector<TToolbarBitmap> reference = Reference();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << c.bytes;
        TToolbarImageSource source(root.Path());
        source.UseCacheFile(cacheFile);
        ExpectSame(DrawAll(source), reference);
        EXPECT_EQ(source.Cache()->FileState(), TToolbarIconCache::TFileState::Ignored);
        EXPECT_EQ(source.SvgRenders(), kDrawn);
    }

    // A file made for another icons folder is not used either; the next write replaces it.
    TToolbarImageSource elsewhere(root / "breeze/..");
    elsewhere.UseCacheFile(cacheFile);
    std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << good;
    DrawAll(elsewhere);
    EXPECT_EQ(elsewhere.Cache()->FileState(), TToolbarIconCache::TFileState::Ignored);
    std::error_code ec;
    ASSERT_TRUE(elsewhere.SaveCache(ec));
    TIconCacheEntries entries;
    EXPECT_TRUE(ParseIconCache(ReadFileBytes(cacheFile), (root / "breeze/..").string(), entries));
    EXPECT_EQ(entries.size(), asks.size());
}

TEST_F(ToolbarIconCacheTest, AFailedWriteLeavesTheOldFileReadable)
{
    WriteCache();
    const std::string before = ReadFileBytes(cacheFile);
    Put("breeze/actions/22/other.svg", SquareSvg("black")); // another size: drawn again, to be written
    for (const TFileStep step : { TFileStep::Open, TFileStep::Write, TFileStep::Flush, TFileStep::Rename }) {
        SCOPED_TRACE(int(step));
        TToolbarImageSource source(root.Path());
        source.UseCacheFile(cacheFile);
        DrawAll(source);
        EXPECT_EQ(source.SvgRenders(), 1);
        InjectFileFault(step, ENOSPC);
        std::error_code ec;
        EXPECT_FALSE(source.SaveCache(ec));
        ClearFileFault();
        EXPECT_TRUE(source.CacheDirty()) << "still to be written";
        EXPECT_EQ(ReadFileBytes(cacheFile), before);
    }
    TToolbarImageSource next(root.Path());
    next.UseCacheFile(cacheFile);
    DrawAll(next);
    EXPECT_EQ(next.Cache()->FileState(), TToolbarIconCache::TFileState::Read);
    EXPECT_EQ(next.SvgRenders(), 1);
}

TEST(ToolbarIconCacheLimits, EntriesPastTheLimitsAreDroppedUnusedFirst)
{
    TIconCacheEntries entries;
    for (size_t i = 0; i <= kIconCacheMaxEntries; ++i)
        entries[TIconKey { "icon" + std::to_string(i), 24, false }].used = i != 0;
    TIconCacheEntries back;
    ASSERT_TRUE(ParseIconCache(SerializeIconCache(entries, "/r"), "/r", back));
    EXPECT_EQ(back.size(), kIconCacheMaxEntries);
    EXPECT_FALSE(back.contains(TIconKey { "icon0", 24, false }));

    // Four images of the largest side are over the byte limit: the used ones are kept while they fit.
    TIconCacheEntries large;
    for (int i = 0; i < 4; ++i) {
        TIconCacheEntry& entry = large[TIconKey { "big" + std::to_string(i), kIconCacheMaxSide, false }];
        entry.bitmap.width = entry.bitmap.height = kIconCacheMaxSide / 2;
        entry.bitmap.pixels.assign(size_t(entry.bitmap.width) * size_t(entry.bitmap.height), uint32_t(i));
        entry.used = i >= 2;
    }
    const std::string bytes = SerializeIconCache(large, "/r");
    EXPECT_LE(bytes.size(), kIconCacheMaxBytes);
    ASSERT_TRUE(ParseIconCache(bytes, "/r", back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back.contains(TIconKey { "big2", kIconCacheMaxSide, false }));
    EXPECT_TRUE(back.contains(TIconKey { "big3", kIconCacheMaxSide, false }));
}

} // namespace
} // namespace vel
