#include "platform/Memory.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vel
