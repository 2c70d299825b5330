// The content walkers of paragraph buffers. TextRunEnd reads several units at a time, so the table
// puts the code entry that ends a run at every place of an eight-byte word, with units whose bytes
// look like a 0 unit to a byte-wise or borrow-careless test, buffers that do not start on a word
// boundary and buffers ending in half a unit.
#include "document/model/ParContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

struct TRunEndCase {
    int unitsBefore; // text units before the code entry; -1: no entry, the run goes to the end
    size_t shift; // bytes between the start of the allocation and the content (alignment)
    bool halfUnitAtEnd; // a lone byte after everything
};

std::string RunEndCaseName(const ::testing::TestParamInfo<TRunEndCase>& info)
{
    const TRunEndCase& c = info.param;
    return (c.unitsBefore < 0 ? std::string("NoEntry") : "EntryAfter" + std::to_string(c.unitsBefore))
        + "Shift" + std::to_string(c.shift) + (c.halfUnitAtEnd ? "HalfUnit" : "");
}

class ParContentRunEnd : public ::testing::TestWithParam<TRunEndCase> { };

TEST_P(ParContentRunEnd, StopsAtTheFirstCodeEntryOrTheLastWholeUnit)
{
    const TRunEndCase& c = GetParam();
    // Units with a zero byte, a top bit set or the value 1 next to each other: none of them is 0.
    const char16_t kTricky[] = { 0x0100, 0x00FF, 0x8000, 0xFFFF, u'a', 0x0001, 0x0080, 0x7FFF };
    const int units = c.unitsBefore < 0 ? 19 : c.unitsBefore;
    TMemory content;
    std::u16string text;
    for (int i = 0; i < units; ++i)
        text += kTricky[size_t(i) % std::size(kTricky)];
    AppendContentText(content, text);
    if (c.unitsBefore >= 0) {
        AppendContentCode(content, pcSpecialChar, scTab);
        AppendContentText(content, u"tail text");
    }
    if (c.halfUnitAtEnd)
        content.WriteByte(0x41);
    std::vector<uint8_t> shifted(c.shift, 0xEE);
    shifted.insert(shifted.end(), content.Data(), content.Data() + content.Size());
    const uint8_t* data = shifted.data() + c.shift;

    const size_t expected = size_t(units) * 2;
    EXPECT_EQ(TextRunEnd(data, content.Size(), 0), expected);
    if (units > 0) {
        EXPECT_EQ(TextRunEnd(data, content.Size(), 2), expected) << "from the second unit";
    }
    if (c.unitsBefore >= 0) {
        // From the entry itself the run is empty; past it, the tail runs to the end.
        EXPECT_EQ(TextRunEnd(data, content.Size(), expected), expected);
        const size_t tailEnd = expected + kCodeEntrySize + 9 * 2;
        EXPECT_EQ(TextRunEnd(data, content.Size(), expected + kCodeEntrySize), tailEnd);
    }
}

std::vector<TRunEndCase> RunEndCases()
{
    std::vector<TRunEndCase> cases;
    for (int before : { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 17 })
        for (size_t shift : { size_t(0), size_t(1), size_t(2), size_t(6) })
            for (bool half : { false, true })
                cases.push_back({ before, shift, half });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Model, ParContentRunEnd, ::testing::ValuesIn(RunEndCases()), RunEndCaseName);

} // namespace
} // namespace vel
