/*
 * Packs plain tab stops into the engine's table form and returns the interned table's pool index.
 */
#include "TabTables.h"

#include "document/model/TabStops.h"

namespace vel::test {

int32_t InternStops(const std::vector<TStop>& stops)
{
    TTabTable table;
    for (const TStop& s : stops)
        table.Stops.push_back(PackTabStop(s.position, s.alignment, s.leader));
    return TabManager().InternTable(table);
}

} // namespace vel::test
