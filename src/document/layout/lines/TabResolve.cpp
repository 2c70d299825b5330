// Tab stops as line breaking resolves them (kept apart from the font code, whose platform header
// names text alignments with the same identifiers as the tab alignments).
#include "document/layout/lines/MeasureState.h"
#include "document/model/Par.h"
#include "document/model/TabStops.h"

namespace vel {

void LoadParTabs(TMeasureState& m, const TPar& par, int32_t defaultTabWidth)
{
    TabManager().BuildParTabs(par.Format, defaultTabWidth);
    m.Tabs = TabManager().WorkTable().Stops;
    const TTabTable* own = TabManager().Table(par.Format.Get(ppTabs));
    m.OwnTabs = own ? own->Stops : std::vector<uint32_t> {};
}

TResolvedTab ResolveTab(
    const TMeasureState& m, int32_t xTwips, bool firstLine, int32_t leftIndent, int32_t firstIndent)
{
    TTabTable table;
    table.Stops = m.Tabs;
    TTabStopInfo info;
    UnpackTabStop(NextTabStop(table, xTwips), info);
    TResolvedTab r { info.Position, info.Alignment, info.Leader };
    if (firstLine && firstIndent < 0 && xTwips < leftIndent) {
        bool ownStopFirst = false;
        for (uint32_t s : m.OwnTabs)
            if (TabStopAlignment(s) != taBar && TabStopPosition(s) > xTwips
                && TabStopPosition(s) <= leftIndent)
                ownStopFirst = true;
        if (!ownStopFirst)
            r = { leftIndent, taLeft, tlNone };
    }
    return r;
}

} // namespace vel
