// The formatting-run pages of the Word binary writer (512-byte pages of character and paragraph
// runs), the standard colours, operand clamping and the 8-bit text of the format.
#include "formats/export/doc/DocWriterCore.h"
#include "formats/import/doc/DocReaderCore.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vel::docwrite {

namespace {

constexpr size_t kPageSize = 512;
constexpr size_t kCountByte = 511;
// A paragraph run's entry after its FC: the offset byte and 12 bytes of layout hints left zero.
constexpr size_t kBxSize = 13;

// Windows-1252 at 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
    0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

int16_t ClampToInt16(int32_t value)
{
    return int16_t(
        std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t ClampToByte(int32_t value)
{
    return uint8_t(std::clamp<int32_t>(value, 0, 255));
}

uint8_t NearestColorIndex(int32_t colour)
{
    if (colour == kAutoColor || colour < 0)
        return 0;
    uint8_t best = 1;
    int bestDistance = std::numeric_limits<int>::max();
    for (uint8_t index = 1; index <= 16; ++index) {
        const int32_t standard = docread::ColorOfIndex(index);
        int distance = 0;
        for (int shift = 0; shift < 24; shift += 8)
            distance += std::abs(int((colour >> shift) & 0xFF) - int((standard >> shift) & 0xFF));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

bool ColorNeeds24Bits(int32_t colour)
{
    if (colour == kAutoColor || colour < 0)
        return false;
    return docread::ColorOfIndex(NearestColorIndex(colour)) != colour;
}

bool FitsWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return std::find(std::begin(kHighControls), std::end(kHighControls), c) != std::end(kHighControls);
}

uint8_t ToWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return uint8_t(c);
    const auto it = std::find(std::begin(kHighControls), std::end(kHighControls), c);
    return it != std::end(kHighControls) ? uint8_t(0x80 + (it - std::begin(kHighControls))) : uint8_t('?');
}

// ---------------------------------------------------------------------------------------------------
// Run pages

TFkpWriter::TFkpWriter(bool paragraphs)
    : paragraphs_(paragraphs)
{
}

void TFkpWriter::AddRun(uint32_t fcStart, uint32_t fcEnd, std::span<const uint8_t> props)
{
    if (fcEnd <= fcStart)
        return;
    if (fcs_.empty())
        fcs_.push_back(fcStart);
    if (!TryPlace(fcEnd, props)) {
        ClosePage();
        fcs_.push_back(fcStart);
        TryPlace(fcEnd, props);
    }
    ++runs_;
}

// The page's run entries end where its property blocks begin; a block is placed at the highest
// free even offset, and one equal to a block of the page already there is shared.
bool TFkpWriter::TryPlace(uint32_t fcEnd, std::span<const uint8_t> props)
{
    const size_t runCount = offsets_.size() + 1;
    const size_t entries = 4 * (runCount + 1) + runCount * (paragraphs_ ? kBxSize : 1);
    std::vector<uint8_t> block;
    if (!props.empty()) {
        if (paragraphs_) {
            // The long form: a zero byte, the size in words, the istd and grpprl padded to words.
            const size_t words = (props.size() + 1) / 2;
            block.push_back(0);
            block.push_back(uint8_t(words));
            block.insert(block.end(), props.begin(), props.end());
            block.resize(2 + 2 * words);
        } else {
            block.push_back(uint8_t(props.size()));
            block.insert(block.end(), props.begin(), props.end());
        }
    }
    uint8_t offset = 0;
    if (!block.empty()) {
        const auto same = std::find_if(
            blocks_.rbegin(), blocks_.rend(), [&](const TBlock& b) { return b.Bytes == block; });
        if (same != blocks_.rend()) {
            offset = same->Offset;
        } else {
            if (block.size() > low_)
                return false;
            const size_t at = (low_ - block.size()) & ~size_t(1);
            if (entries > at)
                return false;
            low_ = at;
            offset = uint8_t(at / 2);
            blocks_.push_back({ offset, std::move(block) });
        }
    }
    if (entries > low_)
        return false;
    fcs_.push_back(fcEnd);
    offsets_.push_back(offset);
    return true;
}

void TFkpWriter::ClosePage()
{
    if (!offsets_.empty())
        WritePage();
    fcs_.clear();
    offsets_.clear();
    blocks_.clear();
    low_ = kCountByte;
}

void TFkpWriter::WritePage()
{
    std::array<uint8_t, kPageSize> page {};
    const size_t count = offsets_.size();
    for (size_t i = 0; i < fcs_.size(); ++i)
        for (int b = 0; b < 4; ++b)
            page[4 * i + size_t(b)] = uint8_t(fcs_[i] >> (8 * b));
    const size_t entryStart = 4 * (count + 1);
    for (size_t i = 0; i < count; ++i)
        page[entryStart + i * (paragraphs_ ? kBxSize : 1)] = offsets_[i];
    for (const TBlock& block : blocks_)
        std::copy(block.Bytes.begin(), block.Bytes.end(), page.begin() + 2 * block.Offset);
    page[kCountByte] = uint8_t(count);
    if (pageFcs_.empty())
        pageFcs_.push_back(fcs_.front());
    else
        pageFcs_.back() = fcs_.front();
    pageFcs_.push_back(fcs_.back());
    pages_.push_back(page);
}

void TFkpWriter::Finish()
{
    ClosePage();
}

} // namespace vel::docwrite
