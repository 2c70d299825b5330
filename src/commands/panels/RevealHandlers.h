// What the links of the Reveal formatting report do (select fragments, open the dialogs that change
// them, remove direct formatting or make it the style's, delete styles, walk through comparing two
// fragments), and the commands around the report: Find similar formatting, Compare formatting and
// the hyper-box menu's Expand all and Collapse all.
#pragma once

#include "commands/panels/BoardPanels.h"

namespace vel {

class TCommandManager;
class TDoc;
struct TRevealReport;

// Runs the link `id` with `param` of `report` (made from `doc`) as a click does; `ctrl` adds the
// fragment to the locked fragments instead of selecting it. The panel refreshes afterwards.
void RunRevealLink(TDoc& doc, const TRevealReport& report, int id, int param, bool ctrl);

// The board must outlive the manager's handlers.
void RegisterRevealPanelHandlers(TCommandManager& commands, IBoardPanels& board);

} // namespace vel
