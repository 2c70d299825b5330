// Tab stops packed into 32 bits, tab tables, and the program-wide pool of shared tab tables that
// paragraph formats refer to by index.
#pragma once

#include "document/model/ParFormat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vel {

// Packed stop: bits 0-23 position in twips (never below 15), 24-27 alignment, 28-31 leader.
enum TTabAlign : uint8_t { taLeft = 0, taCenter = 1, taRight = 2, taDecimal = 3, taBar = 4 };
enum TTabLeader : uint8_t { tlNone = 0, tlDots = 1, tlHyphens = 2, tlUnderline = 3 };

inline constexpr int32_t kMinTabPosition = 15;
// The widest a tab-stop expansion reaches (22 inches), less the paragraph's right indent.
inline constexpr int32_t kTabExpansionLimit = 31680;

struct TTabStopInfo {
    int32_t Position = 0;
    uint8_t Alignment = 0;
    uint8_t Leader = 0;
};

// A list of packed stops. Operations that keep it sorted say so; adding appends.
struct TTabTable {
    std::vector<uint32_t> Stops;

    int32_t Count() const { return int32_t(Stops.size()); }
    bool operator==(const TTabTable& other) const { return Stops == other.Stops; }
};

// The most stops a table holds (the tabs dialog and the ruler read it too).
int32_t MaxTabStops();

uint32_t PackTabStop(int32_t position, uint8_t alignment, uint8_t leader);
void UnpackTabStop(uint32_t packed, TTabStopInfo& out);
inline int32_t TabStopPosition(uint32_t packed)
{
    return int32_t(packed & 0xFFFFFF);
}
inline uint8_t TabStopAlignment(uint32_t packed)
{
    return uint8_t((packed >> 24) & 0xF);
}
inline uint8_t TabStopLeader(uint32_t packed)
{
    return uint8_t(packed >> 28);
}

// The index of a stop at the position (the last when several share it), or -1.
int32_t FindTabStop(const TTabTable& table, int32_t position);
bool HasTabStop(const TTabTable& table, int32_t position);
// Nothing when the table is full; a position below 15 is raised to 15; an identical value is not
// added twice (stops at one position with different alignment or leader may coexist).
void AddPackedTabStop(TTabTable& table, uint32_t packed);
void AddTabStop(TTabTable& table, int32_t position, uint8_t alignment, uint8_t leader);
void DeleteTabStop(TTabTable& table, int32_t position);
void SortTabStops(TTabTable& table);
// The first stop in table order that is not a bar and lies after the position; else the stop packed
// from position 0x7FFFFFFF (position 16777215). The table is expected to be sorted.
uint32_t NextTabStop(const TTabTable& table, int32_t position);

// The shared pool. Entry 0 is the work table holding the last expansion; an index below 1 in a
// paragraph format means "no stops of its own". Pooled tables are never changed or freed before
// teardown, so equal tab settings anywhere share one index and comparing them is an integer compare.
class TTabManager {
public:
    TTabManager();

    // The index of an equal pooled table, or of a copy appended to the pool; 0 for an empty table.
    // Callers sort before interning, so equal settings compare equal.
    int32_t InternTable(const TTabTable& table);
    // The pooled table at an index (index 1 and above); null for 0, a negative or an unknown index.
    const TTabTable* Table(int32_t index) const;
    int32_t TableCount() const { return int32_t(pool_.size()); }

    // Fills WorkTable() with the paragraph format's effective stops for the document's default tab
    // width: its own stops up to the limit, then default stops after the last of them.
    void BuildParTabs(const TParFormat& format, int32_t defaultTabWidth);
    const TTabTable& WorkTable() const { return *pool_[0]; }

private:
    std::vector<std::unique_ptr<TTabTable>> pool_;
    std::map<std::vector<uint32_t>, int32_t> index_;
    int32_t cachedTableIndex_;
    int32_t cachedDefaultTab_;
};

// The program-wide pool, created at set-up.
TTabManager& TabManager();

} // namespace vel
