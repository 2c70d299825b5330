/*
 * Answers the style and list commands by turning them into edits or selections on the target
 * document, looked up on each run; without one they do nothing. Applying the chosen style goes
 * back through the manager as cmStyle, so both ways of naming a style meet in one handler.
 * Selecting a list gathers the paragraphs that share the caret's list and makes each its own
 * range.
 */
#include "commands/handlers/StyleHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/lists/ListCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"

#include <string>

namespace vel {

namespace {

// Every paragraph of the caret's story with the caret's list (and, for `sameLevel`, its level)
// becomes one range of the selection. A paragraph in a table cell counts only when its whole cell
// does.
void SelectCaretList(TDoc& doc, bool sameLevel)
{
    const TPar* caretPar = doc.ParAt(doc.Caret.Par);
    // A caret outside a list gives null, and the selection stays as it was.
    TAutoList* list = caretPar ? ListOfHandle(caretPar->Format.List()) : nullptr;
    if (!list)
        return;
    const int32_t level = caretPar->Format.Get(ppListLevel);
    const int story = doc.StoryOfPar(doc.Caret.Par);
    auto passes = [&](int32_t p) {
        const TPar* par = doc.ParAt(p);
        return par && par->Format.List() == list->Handle()
            && (!sameLevel || par->Format.Get(ppListLevel) == level);
    };
    std::vector<int32_t> chosen;
    for (const int32_t p : ListParagraphs(doc, *list, lsAll)) {
        if (doc.StoryOfPar(p) != story || !passes(p))
            continue;
        chosen.push_back(p);
    }
    if (chosen.empty())
        return;
    std::vector<TTextRange> ranges;
    // Each range ends at CharCount - 1: a paragraph with CharCount 12 is taken from 0 to 11.
    for (const int32_t p : chosen)
        ranges.push_back({ { p, 0, 0, 0 }, { p, doc.ParAt(p)->CharCount - 1, 0, 0 } });
    SelectRanges(doc, ranges);
    RepaintView(doc);
}

} // namespace

void RegisterStyleHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Styles);
    TCommandManager* manager = &commands;
    commands.RegisterArgHandler<cmStyle>([manager](int, const std::u16string& name) {
        if (TDoc* doc = manager->GetTargetDoc())
            ApplyStyleByName(*doc, name);
    });
    commands.RegisterHandler(cmApplyStyleToDocumentSelection, [manager](int) {
        const std::string name = manager->Host().StyleChosenName();
        if (!name.empty())
            manager->ExecuteWithArg<cmStyle>(Utf8ToUtf16(name));
    });
    // One handler covers the ids from the first to the last given, so their order in CommandIds.h
    // matters; an id that is not one of the two promote ids lowers the level.
    commands.RegisterHandler(cmPromoteBulletedListItem, cmDemoteNumberedListItem, [manager](int id) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const bool promote = id == cmPromoteBulletedListItem || id == cmPromoteNumberedListItem;
        ExecuteCommand<dcStepParFormat>(*doc, { .Action = promote ? saRaiseListLevel : saLowerListLevel });
    });
    commands.RegisterHandler(cmSelectBulletedList, cmSelectNumberedListLevel, [manager](int id) {
        // Bulleted and numbered commands do the same; only the level ids narrow the choice to the
        // caret's level.
        if (TDoc* doc = manager->GetTargetDoc())
            SelectCaretList(*doc, id == cmSelectBulletedListLevel || id == cmSelectNumberedListLevel);
    });
}

} // namespace vel
