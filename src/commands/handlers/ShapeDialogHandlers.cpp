/*
 * Handles the horizontal line and picture format commands: each finds the objects in the
 * selection, asks a dialog where one is needed, and passes the answer to the editing code.
 * Selecting lines is shared, since the delete command first selects the lines and then deletes
 * that selection. The insert and format commands share one question, which also updates the stored
 * default line and the option to skip the dialog.
 */
#include "commands/handlers/ShapeDialogHandlers.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/TypedCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/shapes/HorizontalLines.h"
#include "editing/shapes/PictureFormatState.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <vector>

namespace vel {

// Brings the caret and the view to a selection that was just made. The caret moves to the start
// only when it touches none of the selected ranges, and with no selection it stays where it is.
void FollowObjectSelection(TDoc& doc)
{
    if (doc.Selection && doc.Selection->Count() > 0) {
        bool inside = false;
        for (int32_t i = 0; i < doc.Selection->Count() && !inside; ++i)
            inside = RangeTouchesPos(doc.Caret, (*doc.Selection)[i]);
        if (!inside)
            CaretToSelectionStart(doc);
    }
    if (IsSelectionOutOfView(doc))
        ScrollToSelection(doc);
}

// Reduces the selection to the horizontal lines inside it. Answers false, with the selection
// unchanged, when there are none.
bool SelectHorizontalLines(TDoc& doc)
{
    TCompoundFragment ranges;
    if (CollectSelectedShapes(doc, nullptr, &ranges, csHorizontalRules) == 0)
        return false;
    // Painting is held back while the selection, the caret and the scroll position change, so the
    // view is drawn once at the end. Each push needs its PopFlag, and RepaintView has to follow
    // the pop.
    doc.PushFlagSet(TModeFlag::NoRepaint);
    SelectRanges(doc, ranges);
    // The lines are now selected as text ranges, so shapes that were selected as objects must not
    // stay selected beside them.
    doc.SelectedShapes.clear();
    FollowObjectSelection(doc);
    doc.PopFlag();
    RepaintView(doc);
    return true;
}

namespace {

// Asks the dialog and keeps the option and the default line it answers, whether or not the user
// then pressed OK; the chosen line, or nullopt on Cancel.
std::optional<TShapeProps> AskHorizontalLine(
    IHorizontalLineDialog& dialogs, const TShapeProps& props, int32_t available)
{
    TGeneralOptions& general = GetConfigMan().General();
    THorizontalLineAnswer answer
        = dialogs.HorizontalLine(props, available, (general.flags & kGfHorizontalLineNoDialog) != 0);
    if (answer.noDialog)
        general.flags |= kGfHorizontalLineNoDialog;
    else
        general.flags &= ~kGfHorizontalLineNoDialog;
    // Only an answer that carries a default line replaces the stored one; otherwise the old
    // default stays.
    if (answer.defaultLine)
        general.hrProps = std::move(*answer.defaultLine);
    return std::move(answer.props);
}

} // namespace

void RegisterHorizontalLineHandlers(TCommandManager& commands, IHorizontalLineDialog& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::HorizontalLine);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmInsertHorizontalLine, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const TGeneralOptions& general = GetConfigMan().General();
        TShapeProps props = DefaultHorizontalLine(general.hrProps);
        // With the option set, the default line goes in without a question. The format command
        // below still asks, and its dialog can clear the option again.
        if (!(general.flags & kGfHorizontalLineNoDialog)) {
            const std::optional<TShapeProps> chosen
                = AskHorizontalLine(dialogs, props, HorizontalLineTextWidth(*doc));
            if (!chosen)
                return;
            props = *chosen;
        }
        InsertHorizontalLine(*doc, props);
    });
    commands.RegisterHandler(cmHorizontalLineFormat, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const std::vector<TShape*> lines = SelectedHorizontalLines(*doc);
        if (lines.empty())
            return;
        // The dialog starts from the first selected line, but the answer goes to all of them, so
        // lines that differed end up with the same chosen properties.
        if (const std::optional<TShapeProps> chosen
            = AskHorizontalLine(dialogs, lines.front()->Props, HorizontalLineTextWidth(*doc)))
            FormatHorizontalLines(*doc, lines, *chosen);
    });
    commands.RegisterHandler(cmSelectHorizontalLine, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            SelectHorizontalLines(*doc);
    });
    commands.RegisterHandler(cmDeleteHorizontalLine, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        // Deletes only if a line was found; without this test, the command would delete whatever
        // else happened to be selected.
        if (doc && SelectHorizontalLines(*doc))
            ExecuteCommand<dcDeleteText>(*doc, { .Flags = uint32_t(dfWithShapes) });
    });
}

void RegisterPictureFormatHandler(TCommandManager& commands, IPictureFormatDialog& dialog)
{
    const TRegistrarScope scope(commands, TRegistrar::PictureFormat);
    TCommandManager* manager = &commands;
    // The lambda holds a reference to the dialog object itself, so that object must live as long
    // as the handler stays registered.
    commands.RegisterHandler(cmPictureFormat, [manager, &dialog](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        std::vector<TShape*> shapes = cmdq::SelectedPictures(*doc);
        if (shapes.empty())
            return;
        // The shape list is moved into `format`, so `shapes` must not be used after this. The
        // dialog edits `format`, and Apply runs only on OK.
        TPictureFormat format(*doc, std::move(shapes));
        if (dialog.PictureFormat(format))
            format.Apply();
    });
}

} // namespace vel
