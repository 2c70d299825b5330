/*
 * Checks the bytes of the format entries written into a text buffer, and the store that holds the
 * last copied character and paragraph formats. Expected entries are built by a helper here, and
 * most tests compare the whole buffer with them, so a stray byte fails too. Text in the buffers
 * takes two bytes a character, low byte first. The store outlives a test, so its fixture empties
 * it afterwards.
 */
#include "services/formatrecords/ContentCodes.h"
#include "services/formatrecords/CopiedFormats.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace vel {
namespace {

std::vector<uint8_t> Bytes(const TMemory& m)
{
    return { m.Data(), m.Data() + m.Size() };
}

// Spells out the nine bytes of an entry: two zeros, the code, the value with its low byte first,
// then 1 and 0. Code 23 with 0x12345678 gives 0, 0, 23, 0x78, 0x56, 0x34, 0x12, 1, 0.
std::vector<uint8_t> Entry(uint8_t code, uint32_t value)
{
    return { 0, 0, code, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), 1,
        0 };
}

// Zero is a real value for a slot, so clearing the array is not enough: without FillUndefined the
// untouched slots would be written as entries.
std::array<uint32_t, kCharFormatSlots> UnsetSlots()
{
    std::array<uint32_t, kCharFormatSlots> slots {};
    FillUndefined(slots);
    return slots;
}

TEST(ContentCodes, AppendWritesNineBytesReadableFromBothEnds)
{
    TMemory buffer;
    const uint8_t text[] = { 'a', 0 };
    buffer.Append(text, 2);
    AppendContentCode(buffer, 23, 0x12345678);
    std::vector<uint8_t> expected = { 'a', 0 };
    const auto entry = Entry(23, 0x12345678);
    expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(Bytes(buffer), expected);
}

TEST(ContentCodes, InsertMovesTheRest)
{
    TMemory buffer;
    const uint8_t text[] = { 'a', 0, 'b', 0 };
    buffer.Append(text, 4);
    // Positions are byte offsets into the buffer as it is at the time of the call. Offset 2 lies
    // between the two characters; the next insert at 0 then pushes that entry nine bytes on.
    InsertContentCode(buffer, 2, 6, 0x80000000u);
    InsertContentCode(buffer, 0, 1, 24);
    InsertContentCode(buffer, 1000, 2, 7); // past the end: appended
    std::vector<uint8_t> expected = Entry(1, 24);
    expected.insert(expected.end(), { 'a', 0 });
    const auto middle = Entry(6, 0x80000000u);
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.insert(expected.end(), { 'b', 0 });
    const auto tail = Entry(2, 7);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Bytes(buffer), expected);
}

TEST(ContentCodes, CharFormatCodesSkipUnsetSlotsAndSlotsEqualToThePrevious)
{
    auto slots = UnsetSlots();
    slots[0] = 5;
    slots[1] = 24;
    slots[22] = 1031;
    TMemory all;
    AppendCharFormatCodes(all, slots);
    std::vector<uint8_t> expected;
    // Entries come out in slot order, and the slot number serves as the code.
    for (auto [code, value] : { std::pair<uint8_t, uint32_t> { 0, 5 }, { 1, 24 }, { 22, 1031 } }) {
        const auto e = Entry(code, value);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(Bytes(all), expected);

    auto previous = UnsetSlots();
    previous[0] = 5; // same: no entry
    previous[1] = 20; // differs: entry
    previous[6] = 3; // set only before: nothing (an unset slot writes nothing)
    TMemory diff;
    // Slot 22 is unset in previous and set now, which counts as a difference, so it gets an entry
    // next to slot 1.
    AppendCharFormatCodes(diff, slots, previous);
    expected.clear();
    for (auto [code, value] : { std::pair<uint8_t, uint32_t> { 1, 24 }, { 22, 1031 } }) {
        const auto e = Entry(code, value);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(Bytes(diff), expected);

    // The model's signed slots: slot 2 unset, slots 3-22 hold 0 (set): 22 entries, -1 as its bits.
    const std::array<int32_t, kCharFormatSlots> signedSlots = { -1, 24, int32_t(0x80000000u) };
    TMemory fromSigned;
    AppendCharFormatCodes(fromSigned, signedSlots);
    // The assert also guards the comparison below, which reads a whole entry from the buffer's
    // start.
    ASSERT_EQ(fromSigned.Size(), 22 * kContentCodeSize);
    const auto first = Entry(0, 0xFFFFFFFFu);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), fromSigned.Data()));
}

TEST(ContentCodes, ParagraphEndIsTwoMarksAndTheRecord)
{
    // Neighbouring bytes differ, so a record that is shifted or has bytes swapped does not pass.
    std::array<uint8_t, kParFormatSize> record {};
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i + 1);
    TMemory buffer;
    AppendParagraphEnd(buffer, record);
    std::vector<uint8_t> expected = { 0x1D, 0, 0x1E, 0 };
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(Bytes(buffer), expected);
}

TEST(ContentCodes, FillUndefinedMarksEveryValue)
{
    std::array<int32_t, 5> values = { 1, 2, 3, 4, 5 };
    // A count of 4 for five values: the last one must keep its 5, which shows that the fill stops
    // at the count.
    FillUndefined(values.data(), 4);
    EXPECT_EQ(values, (std::array<int32_t, 5> { INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 5 }));
}

class CopiedFormatsTest : public ::testing::Test {
protected:
    // The store is shared by the tests in this process. Without clearing it,
    // NothingBeforeTheFirstCopy would depend on the order in which they run.
    void TearDown() override { ClearCopiedFormats(); }
};

TEST_F(CopiedFormatsTest, NothingBeforeTheFirstCopy)
{
    EXPECT_FALSE(CopiedCharFormat().has_value());
    EXPECT_FALSE(CopiedParFormat().has_value());
}

TEST_F(CopiedFormatsTest, CharFormatIsKeptAsGiven)
{
    auto slots = UnsetSlots();
    slots[2] = 1;
    StoreCopiedCharFormat(slots);
    slots[2] = 0; // the store holds its own copy
    ASSERT_TRUE(CopiedCharFormat().has_value());
    EXPECT_EQ((*CopiedCharFormat())[2], 1u);
}

TEST_F(CopiedFormatsTest, ParFormatLosesItsPlaceButKeepsItsLook)
{
    std::array<uint8_t, kParFormatSize> record {};
    // 0x11 differs from both marker bytes, 0x00 and 0x80, so a byte that was wrongly reset or
    // wrongly kept shows up.
    record.fill(0x11);
    StoreCopiedParFormat(record, u"Heading 1");
    const auto copied = CopiedParFormat();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->styleName, u"Heading 1");
    EXPECT_TRUE(copied->tabs.empty());
    std::array<uint8_t, kParFormatSize> expected = record;
    // style (2 bytes at 22), outline level (24), list (4 bytes at 27), list level (31), in table (32),
    // collapsed (33): the markers 0x8000, 0x80, 0x80000000, 0x80, 0x80, 0x80, little-endian.
    const std::vector<std::pair<size_t, uint8_t>> unset = { { 22, 0x00 }, { 23, 0x80 }, { 24, 0x80 },
        { 27, 0x00 }, { 28, 0x00 }, { 29, 0x00 }, { 30, 0x80 }, { 31, 0x80 }, { 32, 0x80 }, { 33, 0x80 } };
    // The marker 0x8000 at offset 22 becomes 0x00, 0x80. Bytes 25 and 26 lie between the reset
    // fields and must keep their 0x11.
    for (auto [offset, byte] : unset)
        expected[offset] = byte;
    EXPECT_EQ(copied->record, expected);
}

} // namespace
} // namespace vel
