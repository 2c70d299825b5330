#include "platform/Memory.h"
#include "platform/PageRelease.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utility>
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

std::string Text(const TMemory& m)
{
    return std::string(reinterpret_cast<const char*>(m.Data()), m.Size());
}

// Short blocks keep their bytes inside the record and move to the heap when they grow: every edit,
// copy and move on either side of that limit keeps the bytes and the position, as a string would.
class MemoryAroundLocalLimit : public testing::TestWithParam<size_t> { };

TEST_P(MemoryAroundLocalLimit, EditsCopiesAndMovesKeepTheBytes)
{
    const size_t n = GetParam();
    std::string model;
    for (size_t i = 0; i < n; ++i)
        model += char('a' + i % 26);
    TMemory m;
    m.WriteText(model);
    m.Seek(n / 2);
    m.Insert(n / 3, "XYZ", 3);
    model.insert(n / 3, "XYZ");
    EXPECT_EQ(Text(m), model);
    EXPECT_EQ(m.Position(), n / 2 + 3);

    TMemory copy(m);
    TMemory assigned;
    assigned.WriteText("old bytes of another block");
    assigned = m;
    TMemory moved(std::move(m));
    EXPECT_EQ(Text(copy), model);
    EXPECT_EQ(Text(assigned), model);
    EXPECT_EQ(Text(moved), model);
    EXPECT_EQ(moved.Position(), n / 2 + 3);
    EXPECT_TRUE(m.Empty()); // NOLINT(bugprone-use-after-move): a moved-from block is empty and usable
    m.WriteText("again");
    EXPECT_EQ(Text(m), "again");

    moved.Erase(1, 2);
    model.erase(1, 2);
    moved.SetSize(model.size() + 4);
    model.append(4, '\0');
    EXPECT_EQ(Text(moved), model);
    moved.Append("tail", 4);
    model += "tail";
    EXPECT_EQ(Text(moved), model);
    EXPECT_TRUE(moved == TMemory(moved.Bytes()));
    EXPECT_FALSE(moved == copy);

    TMemory target;
    target.WriteText(std::string(40, 'q')); // on the heap
    target = std::move(moved);
    EXPECT_EQ(Text(target), model);
}

// Around the local room: 17 bytes and the insertion of three fill it, 18 cross it while inserting,
// 21 cross it on the first write.
INSTANTIATE_TEST_SUITE_P(Sizes, MemoryAroundLocalLimit,
    testing::Values(size_t(0), size_t(1), size_t(17), size_t(18), size_t(21), size_t(100)));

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
    if (firstWhole > 0) {
        EXPECT_EQ(buffer[firstWhole - 1], 0xAB);
    }
    EXPECT_EQ(buffer[lastWhole], 0xAB);
    EXPECT_EQ(buffer[read], 0xAB);
    EXPECT_EQ(buffer.back(), 0xAB);
    ReleaseReadPages(nullptr, read); // nothing to release
    ReleaseReadPages(buffer.data(), page / 2); // no whole page inside
}

} // namespace
} // namespace vel
