#include "platform/Memory.h"
#include "platform/PageRelease.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace vel {
namespace {

TEST(Memory, WriteGrowsAndOverwritesAtPosition)
{
    TMemory m;
    m.WriteText("hello world");
    EXPECT_EQ(m.Size(), 11u);
    m.Seek(6);
    m.WriteText("there!");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Data()), m.Size()), "hello there!");
    EXPECT_EQ(m.Position(), 12u);
}

TEST(Memory, ReadStopsAtEnd)
{
    TMemory m;
    m.WriteU32(0x01020304);
    m.Seek(1);
    uint32_t v = 0;
    EXPECT_FALSE(m.ReadExact(&v, 4));
    EXPECT_EQ(m.Position(), 1u) << "a refused read must not move the position";
    uint8_t buf[8];
    EXPECT_EQ(m.Read(buf, 8), 3u);
    EXPECT_EQ(buf[0], 0x03);
    m.Seek(100);
    EXPECT_EQ(m.Position(), 4u);
}

TEST(Memory, InsertAndEraseKeepPositionOnItsByte)
{
    TMemory m;
    m.WriteText("abcdef");
    m.Seek(4); // on 'e'
    m.Insert(1, "XY", 2);
    EXPECT_EQ(m.Position(), 6u);
    EXPECT_EQ(m.Data()[m.Position()], 'e');
    m.Erase(0, 3); // removes "aXY"
    EXPECT_EQ(m.Data()[m.Position()], 'e');
    m.Erase(2, 100); // clamped
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Data()), m.Size()), "bc");
    EXPECT_EQ(m.Position(), 2u);
}

TEST(PageRelease, ReleasesOnlyWholePagesOfTheReadPart)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<uint8_t> buffer(64 * page, 0xAB);
    // The first whole page starts at or after the buffer's start; the read part ends mid-page.
    const size_t read = 10 * page + page / 2;
    ReleaseReadPages(buffer.data(), read);
    const size_t firstWhole = (page - uintptr_t(buffer.data()) % page) % page;
    const size_t lastWhole = (uintptr_t(buffer.data()) + read) / page * page - uintptr_t(buffer.data());
    ASSERT_LT(firstWhole, lastWhole);
    // Inside the released pages the bytes are gone; around them, and past the read part, they stay.
    EXPECT_EQ(buffer[firstWhole], 0);
    EXPECT_EQ(buffer[lastWhole - 1], 0);
    if (firstWhole > 0)
        EXPECT_EQ(buffer[firstWhole - 1], 0xAB);
    EXPECT_EQ(buffer[lastWhole], 0xAB);
    EXPECT_EQ(buffer[read], 0xAB);
    EXPECT_EQ(buffer.back(), 0xAB);
    ReleaseReadPages(nullptr, read); // nothing to release
    ReleaseReadPages(buffer.data(), page / 2); // no whole page inside
}

} // namespace
} // namespace vel
