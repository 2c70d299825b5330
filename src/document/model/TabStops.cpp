#include "document/model/TabStops.h"

#include "services/Engine.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace vel {

namespace {

constexpr int32_t kMaxTabStops = 50;
// A document default tab width of zero or less (from a damaged file) would make the expansion divide
// by zero or never end; such a width is expanded as the usual half inch.
constexpr int32_t kFallbackDefaultTab = 720;
// Tab-table indexes live in a 2-byte property; 0x8000 is its unset marker, so 32767 is the last index.
constexpr int32_t kMaxTableIndex = 32767;

std::optional<TTabManager>& Manager()
{
    static std::optional<TTabManager> manager;
    return manager;
}

void SetUpTabManager()
{
    Manager().emplace();
}
void TearDownTabManager()
{
    Manager().reset();
}

uint32_t RaisePosition(uint32_t packed)
{
    if (TabStopPosition(packed) < kMinTabPosition)
        packed = (packed & 0xFF000000u) | uint32_t(kMinTabPosition);
    return packed;
}

void AddStop(TTabTable& table, uint32_t packed, int32_t maxStops)
{
    if (table.Count() >= maxStops)
        return;
    packed = RaisePosition(packed);
    if (std::find(table.Stops.begin(), table.Stops.end(), packed) == table.Stops.end())
        table.Stops.push_back(packed);
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::TabManager, "tab tables", SetUpTabManager, TearDownTabManager);

int32_t MaxTabStops()
{
    return kMaxTabStops;
}

uint32_t PackTabStop(int32_t position, uint8_t alignment, uint8_t leader)
{
    if (position <= kMinTabPosition)
        position = kMinTabPosition;
    return (uint32_t(position) & 0xFFFFFF) | (uint32_t(alignment & 0xF) << 24)
        | (uint32_t(leader & 0xF) << 28);
}

void UnpackTabStop(uint32_t packed, TTabStopInfo& out)
{
    out.Position = TabStopPosition(packed);
    out.Alignment = TabStopAlignment(packed);
    out.Leader = TabStopLeader(packed);
}

int32_t FindTabStop(const TTabTable& table, int32_t position)
{
    for (int32_t i = table.Count() - 1; i >= 0; --i)
        if (TabStopPosition(table.Stops[size_t(i)]) == position)
            return i;
    return -1;
}

bool HasTabStop(const TTabTable& table, int32_t position)
{
    return FindTabStop(table, position) >= 0;
}

void AddPackedTabStop(TTabTable& table, uint32_t packed)
{
    AddStop(table, packed, kMaxTabStops);
}

void AddTabStop(TTabTable& table, int32_t position, uint8_t alignment, uint8_t leader)
{
    AddPackedTabStop(table, PackTabStop(position, alignment, leader));
}

void DeleteTabStop(TTabTable& table, int32_t position)
{
    const int32_t i = FindTabStop(table, position);
    if (i >= 0)
        table.Stops.erase(table.Stops.begin() + i);
}

void SortTabStops(TTabTable& table)
{
    std::stable_sort(table.Stops.begin(), table.Stops.end(),
        [](uint32_t a, uint32_t b) { return TabStopPosition(a) < TabStopPosition(b); });
}

uint32_t NextTabStop(const TTabTable& table, int32_t position)
{
    for (uint32_t stop : table.Stops)
        if (TabStopAlignment(stop) != taBar && TabStopPosition(stop) > position)
            return stop;
    return PackTabStop(0x7FFFFFFF, 0, 0);
}

TTabManager::TTabManager()
    : cachedTableIndex_(kUnset16)
    , cachedDefaultTab_(kUnset32)
{
    pool_.push_back(std::make_unique<TTabTable>());
}

int32_t TTabManager::InternTable(const TTabTable& table)
{
    if (table.Stops.empty())
        return 0;
    if (const auto found = index_.find(table.Stops); found != index_.end())
        return found->second;
    // The pool is full only after 32767 distinct tab settings in one run. The paragraph then keeps
    // no stops of its own rather than an index that reads as unset or as another table.
    if (TableCount() > kMaxTableIndex)
        return 0;
    const int32_t index = TableCount();
    pool_.push_back(std::make_unique<TTabTable>(table));
    index_.emplace(table.Stops, index);
    return index;
}

const TTabTable* TTabManager::Table(int32_t index) const
{
    if (index < 1 || index >= TableCount())
        return nullptr;
    return pool_[size_t(index)].get();
}

void TTabManager::BuildParTabs(const TParFormat& format, int32_t defaultTabWidth)
{
    int32_t tableIndex = format.Get(ppTabs);
    if (tableIndex == kUnset32)
        tableIndex = 0;
    if (cachedTableIndex_ != kUnset16 && cachedTableIndex_ == tableIndex
        && cachedDefaultTab_ == defaultTabWidth)
        return;
    TTabTable& work = *pool_[0];
    work.Stops.clear();
    cachedTableIndex_ = tableIndex;
    cachedDefaultTab_ = defaultTabWidth;

    int32_t rightIndent = format.Get(ppRightIndent);
    if (rightIndent == kUnset32)
        rightIndent = 0;
    const int64_t limit = int64_t(kTabExpansionLimit) - rightIndent;
    int64_t running = 0;
    // Own stops may lie anywhere; the default stops that follow are increasing, so a duplicate check
    // is needed only at or below the farthest stop so far.
    int64_t farthest = -1;
    auto add = [&](uint32_t packed) {
        packed = RaisePosition(packed);
        const int64_t pos = TabStopPosition(packed);
        if (pos > farthest)
            work.Stops.push_back(packed);
        else
            AddStop(work, packed, INT_MAX);
        farthest = std::max(farthest, pos);
    };

    if (const TTabTable* own = Table(tableIndex)) {
        for (uint32_t stop : own->Stops) {
            if (TabStopAlignment(stop) == taBar)
                continue;
            running = TabStopPosition(stop);
            if (running >= limit && !work.Stops.empty())
                break;
            add(stop);
        }
    }
    const int64_t width = defaultTabWidth > 0 ? defaultTabWidth : kFallbackDefaultTab;
    for (;;) {
        const int64_t next = (running / width + 1) * width;
        if (!work.Stops.empty() && next > limit)
            break;
        add(PackTabStop(int32_t(std::min<int64_t>(next, 0xFFFFFF)), taLeft, tlNone));
        running = next;
    }
}

TTabManager& TabManager()
{
    auto& manager = Manager();
    // Reached before set-up (a tool or test without the engine): create it then.
    if (!manager)
        manager.emplace();
    return *manager;
}

} // namespace vel
