/*
 * Connects the clip library's command ids to work on the highlighted clip, the panel and the
 * target document. Registration stores small lambdas, and those that need a clip or document look
 * it up when the command runs, so nothing is remembered here between commands. The highlighted
 * clip comes from RecentClip, while the panel supplies the open folder and the dialogs. Delete,
 * rename and add refresh the panel only after the change to the library succeeded.
 */
#include "shell/cliplib/ClipLibHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/styles/StyleList.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "shell/cliplib/ClipCommands.h"
#include "shell/cliplib/SavePictures.h"
#include "shell/dispatcher/DocDispatcher.h"

namespace vel {

namespace {

// The successor is found before the deletion, while the folder's list still holds the clip, and is
// kept as a path, not an index. Of A, B and C, deleting B leads to C and deleting C leads to B; a
// lone clip, or one not in the open folder, leaves the highlight empty.
void DeleteHighlightedClip(IClipLibPanel& panel)
{
    const std::filesystem::path clip = RecentClip();
    TClipLibFolder* folder = panel.CurrentFolder();
    if (clip.empty() || !folder)
        return;
    // The clip after it (or before it, for the last) becomes the highlighted one.
    std::filesystem::path next;
    for (size_t i = 0; i < folder->Files.size(); ++i)
        if (folder->ClipPath(i) == clip) {
            if (i + 1 < folder->Files.size())
                next = folder->ClipPath(i + 1);
            else if (i > 0)
                next = folder->ClipPath(i - 1);
        }
    if (!DeleteClip(clip))
        return;
    SetRecentClip(next);
    panel.Refresh();
}

// A document clip opens in the program itself. A picture clip, or any clip when there is no
// dispatcher, goes to the desktop launcher, and the message appears when that fails too.
void EditHighlightedClip()
{
    const std::filesystem::path clip = RecentClip();
    TDocDispatcher* docs = GetDocDispatcher();
    if (clip.empty())
        return;
    if (!IsPictureClip(clip) && docs) {
        docs->OpenFile(clip);
        return;
    }
    IDesktopLauncher* desktop = DesktopLauncher();
    if (!desktop || !desktop->OpenPath(clip))
        ShowInfoBoxFmt("Unable to launch editor for clip \"%s\".", clip.filename().string());
}

// The clip is inserted into a windowless scratch document and everything in it is then copied, so
// the clipboard is filled the same way as from a selection. The built-in styles are ensured before
// the insertion.
void CopyHighlightedClip()
{
    const std::filesystem::path clip = RecentClip();
    TClipboardManager* clipboard = GetClipboardManager();
    if (clip.empty() || !clipboard)
        return;
    std::unique_ptr<TDoc> scratch = NewDocWithoutForm();
    scratch->Styles->EnsureBuiltInStyles();
    if (!InsertClip(*scratch, clip))
        return;
    SelectAll(*scratch);
    clipboard->CopySelection(*scratch);
}

void EditQuickTables(IClipLibPanel& panel, IBoardPanels& board)
{
    board.Show(bpClipLibrary);
    std::error_code ignored;
    std::filesystem::create_directories(ClipLibrary().Folder() / std::string(kClipTablesFolder), ignored);
    RequestClipLibraryUpdate(true);
    // The refresh comes before the search, so that a Tables folder created just now is already in
    // the tree that FindClipFolder looks through.
    if (panel.Exists()) {
        panel.Refresh();
        panel.ChooseFolder(
            FindClipFolder(ClipLibrary().Root(), ClipLibrary().Folder() / std::string(kClipTablesFolder)));
    }
    ShowInfoBox("Quick Tables are stored under the \"Tables\" folder of the Clip Library. They can be "
                "inserted directly from the Clip Library panel. Quick Tables can be also edited as any other "
                "clip of the Clip Library.");
}

} // namespace

void RegisterClipLibHandlers(TCommandManager& commands, IClipLibPanel& clipPanel, IBoardPanels& boards)
{
    const TRegistrarScope scope(commands, TRegistrar::ClipLibrary);
    // The lambdas outlive this call, so they hold copies of these pointers instead of references
    // to the parameters.
    TCommandManager* manager = &commands;
    IClipLibPanel* panel = &clipPanel;
    IBoardPanels* board = &boards;
    commands.RegisterHandler(cmInsertClip, [manager, panel](int) {
        if (TDoc* doc = manager->GetTargetDoc()) {
            InsertClip(*doc, RecentClip(), panel->KeepsClipFormatting());
            if (doc->Form)
                doc->Form->Activate();
        }
    });
    commands.RegisterHandler(cmDeleteClip, [panel](int) { DeleteHighlightedClip(*panel); });
    commands.RegisterHandler(cmEditClip, [](int) { EditHighlightedClip(); });
    commands.RegisterHandler(cmRenameClip, [panel](int) {
        const std::filesystem::path clip = RecentClip();
        if (clip.empty())
            return;
        // No value means Cancel and an empty path means the rename failed; either way the panel is
        // not refreshed.
        const std::optional<std::u16string> name = panel->AskClipName(clip);
        if (name && !RenameClip(clip, *name).empty())
            panel->Refresh();
    });
    commands.RegisterHandler(cmCopyToClipboard, [](int) { CopyHighlightedClip(); });
    commands.RegisterHandler(cmClipLibraryOptions, [panel](int) {
        panel->EditOptions();
        RequestClipLibraryUpdate();
    });
    commands.RegisterHandler(cmAddDocumentSelectionToClipLibrary, [manager, panel, board](int) {
        if (TDoc* doc = manager->GetTargetDoc(); doc && AddSelectionToClipLibrary(*doc))
            if (board->IsShown(bpClipLibrary))
                panel->Refresh();
    });
    commands.RegisterHandler(cmEditQuickTables, [panel, board](int) { EditQuickTables(*panel, *board); });
    commands.RegisterHandler(cmSavePictureAs, [manager, panel](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            SaveSelectedPictures(
                *doc, [panel](TSavePictureRequest& request) { return panel->ChooseSavedPicture(request); });
    });
    commands.RegisterHandler(cmPasteSpecial, [manager, panel](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        const std::optional<std::string> format = panel->AskPasteFormat();
        if (!format || format->empty())
            return;
        // The command gets the address of this local, which is valid only until the handler
        // returns.
        TPasteData data;
        data.Source = psClipboard;
        data.CommandId = pmPaste;
        data.ClipFormat = *format;
        ExecuteCommand<dcPaste>(*doc, { .Data = &data });
    });
}

} // namespace vel
