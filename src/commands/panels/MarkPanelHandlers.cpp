/*
 * Carries out the commands of the Bookmarks and Index panels on the active document. Each action
 * takes its marks from the panel, gives up when there is no document or no mark, and, if it would
 * edit, when the document is read-only. Actions that open a prompt check the active document again
 * afterwards, because it can change while the prompt is up. Deletions work out which mark the
 * panel should land on before they remove anything. The Index commands also bring their panel into
 * view before they act.
 */
#include "commands/panels/MarkPanelHandlers.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/BuiltInStyleNames.h"
#include "editing/EditServices.h"
#include "editing/executor/Executor.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkPanelRows.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/undo/Operation.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"

namespace vel {

namespace {

constexpr int kLinksFollowQuestion = 38;

// A document without a form has no window to activate, and nothing happens.
void FocusDocument(TDoc& doc)
{
    if (doc.Form)
        doc.Form->Activate();
}

// --- Bookmarks ---

void GoToPanelBookmark(TCommandManager& commands, IBookmarkPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    TField* mark = panel.Highlighted();
    if (!doc || !mark)
        return;
    // The preview is ended before the jump, so that it is not still running when the caret moves.
    if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
    GoToBookmark(*doc, mark->Text, false);
    FocusDocument(*doc);
}

void RenamePanelBookmark(TCommandManager& commands, IBookmarkPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    TField* mark = panel.Highlighted();
    if (!doc || !mark || doc->CheckReadOnly())
        return;
    // A copy, because the old name is still needed after the rename to find the hyperlinks that
    // point at it.
    const std::u16string oldName = mark->Text;
    const std::optional<std::u16string> name = panel.AskNewBookmarkName(oldName,
        [doc, mark](const std::u16string& typed) { return ValidateBookmarkName(*doc, mark, typed); });
    // The prompt ran its own event loop: another document may have become the active one.
    if (!name || commands.GetTargetDoc() != doc || *name == oldName)
        return;
    // The flag and the panel item are set before the rename, and the flag stays up through the
    // question about the links. Each PushFlagSet needs its PopFlag, so an early return added
    // between the two would leave the flag set.
    doc->PushFlagSet(TModeFlag::KeepPanelItems);
    doc->BookmarkPanelItem = mark;
    RenameBookmark(*doc, *mark, *name);
    // The links are looked up by the old name, which their targets still carry after the rename.
    // With none found, the question is not asked.
    const std::vector<TField*> links = HyperlinksToBookmark(*doc, oldName);
    if (!links.empty()
        && ShowOptionalMessageBox(
               "The bookmark that you just renamed was the target of one or several hypertext links present "
               "in "
               "this document. As a consequence, these hyperlinks are now inoperative.\r\rWould you like "
               "Velmoria to update these hypertext links so that in the future they use the renamed bookmark "
               "as "
               "a target?",
               TMessageKind::Confirm, kLinksFollowQuestion)
            == mrYes)
        RetargetHyperlinks(*doc, links, *name);
    doc->PopFlag();
    RequestBarRefresh();
}

void DeletePanelBookmarks(TCommandManager& commands, IBookmarkPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !panel.Exists() || doc->CheckReadOnly())
        return;
    const std::vector<TField*> chosen = panel.Chosen();
    if (chosen.empty())
        return;
    // The rows are built in the panel's present order, by name or not, and the neighbour is picked
    // while the chosen marks still exist. After the deletion the rows would hold pointers to marks
    // that are gone.
    const TMarkRows rows = BookmarkPanelRows(*doc, BookmarkPanelByName());
    TField* next = MarkLeftAfterDeletion(rows, chosen, panel.CurrentRow(), true);
    DeleteBookmarks(*doc, chosen);
    doc->BookmarkPanelItem = next;
    panel.Refresh();
    RequestBarRefresh();
}

void LinkPanelSelectionToBookmark(TCommandManager& commands, IBookmarkPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    TField* mark = panel.Highlighted();
    if (!doc || !mark || doc->CheckReadOnly())
        return;
    // The link is made by the bookmark's name, not by its field, which is why renaming has to look
    // for links to retarget.
    LinkSelectionToBookmark(*doc, mark->Text);
    RequestBarRefresh();
}

// --- Index entries ---

void GoToIndexEntry(TCommandManager& commands, IIndexPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    TField* entry = panel.Highlighted();
    if (!doc || !entry)
        return;
    if (SelectionPreviewRuns(*doc))
        FinishSelectionPreview(*doc, true);
    // The entry lies in the main text: a header or footer being edited is left first.
    if (doc->EditedHeaderFooter)
        commands.Execute(cmHeaderFooter);
    // The range is taken only after the preview and any header or footer editing have ended, so it
    // describes the document in the state the caret will move in.
    const TTextRange range = MarkRange(*doc, *entry);
    Deselect(*doc, 0);
    {
        // The hold covers only the caret move. Its block ends before ScrollToCaret, so the view
        // scrolls once, on purpose, and not as a side effect of placing the caret.
        TModeFlagHold hold(*doc, TModeFlag::NoScrollToCaret);
        SetCaretPosLineStart(*doc, range.Start, 0);
    }
    ScrollToCaret(*doc, 1);
    FocusDocument(*doc);
}

void ModifyIndexEntry(TCommandManager& commands, IIndexPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    TField* entry = panel.Highlighted();
    if (!doc || !entry || doc->CheckReadOnly())
        return;
    const std::optional<std::u16string> instruction = panel.AskIndexEntry(*doc, entry->Text);
    // The dialog ran its own event loop: the document or the entry may have gone meanwhile.
    if (!instruction || commands.GetTargetDoc() != doc || !IsMarkInDocument(*doc, entry))
        return;
    // The command gets a pointer to the local string, which has to live until the call returns.
    ExecuteCommand<dcEditFieldInstruction>(*doc, { .Field = entry, .Text = &*instruction });
    // Makes the edited entry the panel's item, so the panel keeps its place on it.
    doc->SetIndexPanelItem(entry);
    RequestBarRefresh();
}

void DeleteIndexEntries(TCommandManager& commands, IIndexPanel& panel)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || doc->CheckReadOnly())
        return;
    const std::vector<TField*> chosen = panel.Chosen();
    if (chosen.empty())
        return;
    // As with bookmarks, the entry to land on is found before the deletion, here in the Index
    // panel's own order, alphabetical or not.
    const TMarkRows rows = IndexPanelRows(*doc, IndexPanelAlphabetical());
    TField* next = MarkLeftAfterDeletion(rows, chosen, panel.CurrentRow(), false);
    // The operation kind has to be set before the command that it applies to.
    SetForcedOperationKind(*doc, okIndex);
    ExecuteCommand<dcDeleteMarks>(*doc, { .Marks = &chosen });
    doc->IndexPanelItem = next;
    doc->SetIndexPanelItem(next);
    panel.Refresh();
    RequestBarRefresh();
}

} // namespace

// The checks run from cheap to costly and stop at the first refusal, so the user sees one message
// at a time. A false result means the name is not to be used.
bool ValidateBookmarkName(TDoc& doc, const TField* bookmark, const std::u16string& name)
{
    if (name.empty()) {
        ReportBlankValue();
        return false;
    }
    if (IsReservedBookmarkName(name)) {
        ShowMessageBoxFmtW("\"%s\" is a reserved bookmark name. Please choose another name.", name,
            TMessageKind::Information, mbOK);
        return false;
    }
    // The correcting function works on a copy: a name it would have to change, such as one
    // starting with a digit, is refused and not silently altered.
    std::u16string valid = name;
    if (MakeValidBookmarkName(valid) || !IsValidBookmarkName(name)) {
        ShowInfoBox(
            "A bookmark name can contain only letters, digits, and underscores, and cannot begin with a "
            "digit.");
        return false;
    }
    for (const auto& [other, mark] : GetBookmarkNames(doc, false)) {
        // The bookmark being renamed is skipped, so changing only the case of its name, \"Intro\"
        // to \"intro\", is no clash. Against the other bookmarks the comparison ignores case.
        if (mark == bookmark || !SameTextIgnoringCase(other, name))
            continue;
        const std::string text = "Bookmark \"" + Utf16ToUtf8(name)
            + "\" already exists.\rWould you like to delete the existing bookmark \"" + Utf16ToUtf8(name)
            + "\" first?";
        // Yes only lets the name through; nothing is deleted here.
        return ShowMessageBox(text, TMessageKind::Confirm, mbYesNo) == mrYes;
    }
    return true;
}

void RegisterBookmarkPanelHandlers(TCommandManager& commands, IBookmarkPanel& panel)
{
    const TRegistrarScope scope(commands, TRegistrar::BookmarkPanel);
    // The handlers run long after this function returns, so they capture copies of these pointers
    // and not references to locals.
    TCommandManager* manager = &commands;
    IBookmarkPanel* on = &panel;
    commands.RegisterHandler(cmGoToBookmark, [manager, on](int) { GoToPanelBookmark(*manager, *on); });
    commands.RegisterHandler(cmRenameBookmark, [manager, on](int) { RenamePanelBookmark(*manager, *on); });
    commands.RegisterHandler(cmDeleteBookmark, [manager, on](int) { DeletePanelBookmarks(*manager, *on); });
    commands.RegisterHandler(
        cmLinkSelectionToBookmark, [manager, on](int) { LinkPanelSelectionToBookmark(*manager, *on); });
}

void RegisterIndexPanelHandlers(TCommandManager& commands, IIndexPanel& panel, IBoardPanels& board)
{
    const TRegistrarScope scope(commands, TRegistrar::IndexPanel);
    // Builds a handler around an action. The wrapper itself captures pointers by value, so the
    // handlers it returns do not depend on this local.
    auto on = [manager = &commands, panel = &panel, board = &board](
                  void (*action)(TCommandManager&, IIndexPanel&)) {
        return [manager, panel, board, action](int) {
            // From a menu or a key with the panel not on show, the panel comes up to say what it acts on.
            if (!panel->Exists() || !board->IsShown(bpIndex)) {
                board->Show(bpIndex);
                if (panel->Exists())
                    panel->Refresh();
            }
            // Checked again because showing the board does not prove that the panel was made;
            // without one the command does nothing.
            if (panel->Exists())
                action(*manager, *panel);
        };
    };
    commands.RegisterHandler(cmGoToIndexEntry, on(&GoToIndexEntry));
    commands.RegisterHandler(cmEditIndexEntry, on(&ModifyIndexEntry));
    commands.RegisterHandler(cmDeleteIndexEntry, on(&DeleteIndexEntries));
}

} // namespace vel
