#include "document/model/CharFormatTable.h"

#include "platform/Rounding.h"
#include "services/Engine.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

// The records back to back, and an index from the records' bytes to their position so that interning
// does not search the whole table (the answer is the same as the linear search's: a record is only
// ever appended when no identical one exists, so there is one match at most).
struct TInternTable {
    std::vector<TCharFormat> records;
    std::unordered_map<std::string_view, uint32_t> index; // keys view into a stable copy below
    std::vector<std::unique_ptr<TCharFormat>> keys;
};

TInternTable& Table()
{
    static TInternTable table;
    return table;
}

std::string_view KeyOf(const TCharFormat& record)
{
    return std::string_view(reinterpret_cast<const char*>(&record), sizeof(TCharFormat));
}

void SetUpTable()
{
    ClearInternedCharFormats();
}
void TearDownTable()
{
    ClearInternedCharFormats();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::CharFormatTable, "interned character formats", SetUpTable, TearDownTable);

TCharFormatHandle InternPropRecord(const TCharFormat& record)
{
    TInternTable& t = Table();
    if (const auto found = t.index.find(KeyOf(record)); found != t.index.end())
        return TCharFormatHandle(found->second * sizeof(TCharFormat));
    const uint32_t index = uint32_t(t.records.size());
    t.records.push_back(record);
    t.keys.push_back(std::make_unique<TCharFormat>(record));
    t.index.emplace(KeyOf(*t.keys.back()), index);
    return TCharFormatHandle(index * sizeof(TCharFormat));
}

const TCharFormat& InternedCharFormat(TCharFormatHandle handle)
{
    return Table().records[handle / sizeof(TCharFormat)];
}

int32_t LayoutToTwipsScale(int32_t value)
{
    if (value >= 0)
        return int32_t(DivRoundUpAt(value, 16, 8));
    return int32_t(1 - DivRoundUpAt(1 - int64_t(value), 16, 8));
}

void RestoreCharFormat(TCharFormatHandle handle, TCharFormat& record)
{
    RestoreCharFormat(handle, record, LayoutToTwipsScale);
}

void RestoreCharFormat(TCharFormatHandle handle, TCharFormat& record, int32_t (*layoutToTwips)(int32_t))
{
    record = InternedCharFormat(handle);
    record[csSize] = layoutToTwips(record[csSize]);
    if (record[csKerning] > 0)
        record[csKerning] = layoutToTwips(record[csKerning]);
}

size_t InternedCharFormatBytes()
{
    return Table().records.size() * sizeof(TCharFormat);
}

void ClearInternedCharFormats()
{
    TInternTable& t = Table();
    t.index.clear();
    t.keys.clear();
    t.records.clear();
}

} // namespace vel
