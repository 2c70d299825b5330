/*
 * Keeps the distinct border sets in one table and hands out their indexes, along with rules for
 * ranking two meeting borders and comparing lengths with a tolerance. InternBorderSet looks for an
 * equal entry before appending, and GetBorderSet turns an index back into a set. Both create the
 * table with its "no border" entry if it is empty, so index 0 can be relied on. Entries are not
 * removed one by one; set-up and teardown clear the whole table, after which earlier indexes no
 * longer hold.
 */
#include "document/borders/BorderSet.h"

#include "services/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vel {

namespace {

std::vector<TBorderSet>& Table()
{
    static std::vector<TBorderSet> table;
    return table;
}

int32_t ClampSpacing(int32_t spacing)
{
    return std::clamp(spacing, 0, kMaxBorderSpacing);
}

// The stored side is already clamped, so only the candidate's spacing is clamped here: 700 matches
// a stored 620. Without a border, width, colour and spacing do not count.
bool SidesMatch(const TBorderSide& stored, const TBorderSide& candidate, int32_t candidateSpacing)
{
    if (stored.Style != candidate.Style)
        return false;
    if (candidate.Style == kNoBorderStyle)
        return true;
    return stored.Width == candidate.Width && stored.Colour == candidate.Colour
        && stored.Spacing == ClampSpacing(candidateSpacing);
}

bool SetsMatch(const TBorderSet& stored, const TBorderSet& candidate)
{
    for (int side = 0; side < 5; ++side) {
        // The between side is compared by the candidate's top spacing, just as InternBorderSet
        // stores it; otherwise a set could fail to match its own entry.
        const int32_t spacing
            = side == bsBetween ? candidate.Sides[bsTop].Spacing : candidate.Sides[side].Spacing;
        if (!SidesMatch(stored.Sides[side], candidate.Sides[side], spacing))
            return false;
    }
    return true;
}

} // namespace

int32_t BorderSideExtent(const TBorderSide& side)
{
    if (side.Style == kNoBorderStyle)
        return 0;
    // A double border of width 15 takes 45.
    return side.Style == kDoubleBorderStyle ? side.Width * 3 : side.Width;
}

void InitBorderSet(TBorderSet& set)
{
    std::memset(&set, 0, sizeof(set));
    for (TBorderSide& side : set.Sides) {
        side.Style = kNoBorderStyle;
        side.Colour = kAutoColor;
        side.Spacing = kDefaultBorderSpacing;
    }
}

uint16_t InternBorderSet(const TBorderSet& set)
{
    auto& table = Table();
    if (table.empty())
        SetUpBorderTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // The first match wins, so a set with five borderless sides gives 0 whatever its spacings
        // are.
        if (SetsMatch(table[i], set))
            return uint16_t(i);
    }
    // Paragraph formats keep the index in 16 bits. The table cannot realistically fill up, but if it
    // does, a new set falls back to "no border" rather than to an index that wraps onto another set.
    if (table.size() > 0xFFFF)
        return 0;
    TBorderSet stored = set;
    for (int side = 0; side < 4; ++side)
        stored.Sides[side].Spacing = ClampSpacing(stored.Sides[side].Spacing);
    stored.Sides[bsBetween].Spacing = stored.Sides[bsTop].Spacing;
    // Appending may move the entries, so a reference from GetBorderSet should not be kept across
    // this call.
    table.push_back(stored);
    return uint16_t(table.size() - 1);
}

const TBorderSet& GetBorderSet(int32_t index)
{
    auto& table = Table();
    if (table.empty())
        SetUpBorderTable();
    if (index < 0 || size_t(index) >= table.size())
        return table[0];
    return table[size_t(index)];
}

size_t BorderSetCount()
{
    // Does not set the table up, so it gives 0 after teardown.
    return Table().size();
}

int32_t ColourBrightness(int32_t colour)
{
    if (colour == kAutoColor)
        return 0;
    const uint32_t value = uint32_t(colour);
    const int32_t r = int32_t(value & 0xFF);
    const int32_t g = int32_t((value >> 8) & 0xFF);
    const int32_t b = int32_t((value >> 16) & 0xFF);
    // Weighted as the eye sees the channels.
    return r * 299 + g * 587 + b * 114;
}

int CompareBorderSides(
    const TBorderSide* a, const TBorderSide* b, const uint8_t* priorityA, const uint8_t* priorityB)
{
    const bool aUnset = !a || a->Style == kUnset32;
    const bool bUnset = !b || b->Style == kUnset32;
    if (aUnset && bUnset)
        return 0;
    if (bUnset)
        return 1;
    if (aUnset)
        return -1;
    if (a->Style == b->Style) {
        if (a->Style == kNoBorderStyle)
            return 0;
        if (a->Width != b->Width)
            return a->Width > b->Width ? 1 : -1;
        // The priority bytes decide only when both are given and exactly one is set.
        if (priorityA && priorityB && (*priorityA != 0) != (*priorityB != 0))
            return *priorityA != 0 ? -1 : 1;
        if (a->Colour == b->Colour)
            return 0;
        return ColourBrightness(a->Colour) > ColourBrightness(b->Colour) ? 1 : -1;
    }
    return a->Style == 1 ? 1 : -1;
}

int32_t SignificantDifference(int32_t a, int32_t b)
{
    // Subtracted in 64 bits, as two distant 32-bit values could overflow. 100 and 97 give 0, 100
    // and 96 give 4.
    const int64_t difference = int64_t(a) - int64_t(b);
    if (std::llabs(difference) <= 3)
        return 0;
    return int32_t(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}

bool LengthsNearlyEqual(int32_t a, int32_t b)
{
    return std::llabs(int64_t(a) - int64_t(b)) < 4;
}

int32_t SnapToNearValue(int32_t length, const std::vector<int32_t>& values)
{
    // The last near value wins, not the nearest: with 100 and 103 in the list, 101 becomes 103.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        if (LengthsNearlyEqual(*it, length))
            return *it;
    }
    return length;
}

void SetUpBorderTable()
{
    auto& table = Table();
    table.clear();
    TBorderSet none;
    InitBorderSet(none);
    table.push_back(none);
}

void TearDownBorderTable()
{
    auto& table = Table();
    table.clear();
    table.shrink_to_fit();
}

VEL_ENGINE_UNIT(TEngineUnitOrder::BorderTable, "border table", SetUpBorderTable, TearDownBorderTable);

} // namespace vel
