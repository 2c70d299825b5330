/*
 * Connects the Headings panel's menu commands to the document map's engine. Display commands
 * change the stored depth or the shared look and refresh the panel, while heading commands go
 * through one wrapper that fetches the document and the targeted headings at the moment the
 * command runs. The panel is held by pointer and asked afresh each time, so no document is
 * remembered between commands.
 */
#include "commands/panels/DocMapHandlers.h"

#include "commands/manager/CommandManager.h"
#include "editing/navigation/DocMap.h"
#include "editing/undo/Operation.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

TDocMapLook& DocMapLook()
{
    // One look shared by all callers; it starts from the struct's defaults in each run of the
    // program.
    static TDocMapLook look;
    return look;
}

int32_t DocMapDepth()
{
    // A stored value outside the range is limited on reading and not rewritten: 12 reads as 8.
    return std::clamp(GetConfigMan().View().docMapLvls, 0, 8);
}

void RegisterDocMapHandlers(TCommandManager& commands, IDocMapPanel& map)
{
    const TRegistrarScope scope(commands, TRegistrar::DocMap);
    IDocMapPanel* panel = &map;
    commands.RegisterHandler(cmDocMapExpandAll, cmDocMapCollapseAll,
        [panel](int id) { panel->ExpandAll(id == cmDocMapExpandAll); });
    commands.RegisterHandler(cmDocMapSendMapToClipboard, [panel](int) { panel->CopyMapText(); });
    // The stored depth counts from zero, so cmDocMap1Only stores 0 and each following command one
    // more.
    commands.RegisterHandler(cmDocMap1Only, cmDocMapAll, [panel](int id) {
        GetConfigMan().View().docMapLvls = id - cmDocMap1Only;
        panel->Refresh();
    });
    commands.RegisterHandler(cmDocMapLargerFonts, cmDocMapLevel1InBold, [panel](int id) {
        TDocMapLook& look = DocMapLook();
        if (id == cmDocMapLargerFonts)
            look.LargeFonts = !look.LargeFonts;
        else
            look.BoldTopLevel = !look.BoldTopLevel;
        panel->Refresh();
    });
    // The commands on the targeted headings of the map's document; the map follows at once.
    using TAction = void (*)(TDoc&, const std::vector<int32_t>&, int);
    // Wraps an action so that it runs only with a document and is followed by a refresh. The
    // action is a plain function pointer, so the lambdas passed in cannot capture anything; what
    // they need comes through their parameters.
    const auto withMap = [panel](TAction action) {
        return [panel, action](int id) {
            TDoc* doc = panel->Doc();
            if (!doc)
                return;
            action(*doc, panel->TargetHeadings(), id);
            panel->Refresh();
        };
    };
    commands.RegisterHandler(
        cmDeleteHeadings, withMap([](TDoc& doc, const std::vector<int32_t>& headings, int) {
            DeleteDocMapSections(doc, headings, false, DocMapDepth());
        }));
    commands.RegisterHandler(cmDeleteHeadingsAndAssociatedBodyText,
        withMap([](TDoc& doc, const std::vector<int32_t>& headings, int) {
            DeleteDocMapSections(doc, headings, true, DocMapDepth());
        }));
    commands.RegisterHandler(cmConvertHeadingsToBodyText,
        withMap(
            [](TDoc& doc, const std::vector<int32_t>& headings, int) { MakeDocMapBodyText(doc, headings); }));
    commands.RegisterHandler(cmSelectHeadingsInDocumentWindow, cmSelectHeadingsWithBodyText,
        withMap([](TDoc& doc, const std::vector<int32_t>& headings, int id) {
            SelectDocMapSections(doc, headings, id == cmSelectHeadingsWithBodyText, DocMapDepth());
        }));
    commands.RegisterHandler(cmPromoteHeadings, cmDemoteHeadings,
        withMap([](TDoc& doc, const std::vector<int32_t>& headings, int id) {
            // Promoting lowers the level number by one and demoting raises it. The check covers
            // the whole set of headings first, so when it refuses, none of them is shifted.
            const int32_t delta = id == cmPromoteHeadings ? -1 : 1;
            if (CanShiftDocMapLevels(doc, headings, delta, DocMapDepth()))
                ShiftDocMapLevels(doc, headings, delta, okFormatParagraph);
        }));
}

} // namespace vel
