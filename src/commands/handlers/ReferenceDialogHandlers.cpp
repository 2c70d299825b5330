/*
 * Both editing commands follow one pattern: take the target document, prepare a proposal, ask the
 * dialog, check that the document is still the target, then run one command. The table of contents
 * also links the dialog to the settings: the stored instruction supplies the proposal, and the
 * confirmed choices are written back for the next table.
 */
#include "commands/handlers/ReferenceDialogHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/references/TableOfContents.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

namespace vel {

void RunNewBookmark(TCommandManager& commands, IReferenceDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // An empty range at the caret is the fallback when nothing is selected. The range serves only
    // to propose a name; the insert command is given just the name.
    TTextRange range { SelStartOrCaret(*doc), SelStartOrCaret(*doc) };
    if (doc->Selection && doc->Selection->Count() > 0)
        range = (*doc->Selection)[0];
    const std::optional<std::u16string> name = dialogs.BookmarkName(*doc, MakeBookmarkName(*doc, range));
    // The prompt ran its own event loop: the document may have gone meanwhile.
    if (!name || commands.GetTargetDoc() != doc)
        return;
    ExecuteCommand<dcInsertBookmark>(*doc, { .Name = &*name });
    // The mark is looked up by its name after the command; if none is found, the panel keeps its
    // present item.
    if (TField* mark = BookmarkByName(*doc, *name))
        doc->SetBookmarkPanelItem(mark);
    commands.MarkStatesForRefresh();
}

void RunTableOfContents(TCommandManager& commands, IReferenceDialogs& dialogs, bool modify)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    std::u16string& stored = GetConfigMan().General().toc;
    TTOC_Options options;
    std::u16string instruction = stored.empty() ? DefaultTocInstruction() : stored;
    // When no table is found at the caret, the stored default instruction remains the proposal.
    if (modify)
        if (TField* toc = FindFieldAtCaret(*doc, nullptr, ftToc))
            instruction = toc->Text;
    ParseTocInstruction(instruction, options);
    std::u16string& templ = GetConfigMan().General().tocTempl;
    options.FormatsFrom = templ;
    // The dialog may leave a template document in here. `sheet` below points into it, so it has to
    // live until the command has run.
    TWorkDoc formats;
    const std::optional<TTOC_Options> chosen = dialogs.TableOfContents(*doc, options, formats);
    if (!chosen || commands.GetTargetDoc() != doc)
        return;
    // A new table's choices become the default of the next one; editing a table keeps the default.
    // The bookmark is never remembered: it names a place in this document only.
    if (!modify) {
        TTOC_Options next = *chosen;
        next.Bookmark.clear();
        stored = BuildTocInstruction(next);
    }
    // `templ` refers to the setting itself, so this stores the template name. It happens for an
    // edited table as well, unlike the instruction above.
    templ = chosen->FormatsFrom;
    TTOC_Options run = *chosen;
    run.UpdateExisting = modify ? 1 : 0;
    // The template's styles are used only if a template was named and its document was really
    // loaded; otherwise the command gets a null pointer.
    const TStyleList* sheet = !chosen->FormatsFrom.empty() && formats ? formats->Styles.get() : nullptr;
    ExecuteCommand<dcGenerateToc>(*doc, { .Options = &run, .Formats = sheet });
}

void RegisterReferenceDialogHandlers(TCommandManager& commands, IReferenceDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::ReferenceDialogs);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmGoTo, [&dialogs](int) { dialogs.GoTo(-1); });
    commands.RegisterArgHandler<cmGoToPlace>([&dialogs](int, int32_t type) { dialogs.GoTo(type); });
    for (const int id : { cmNewBookmark, cmNewBookmarkAlias })
        commands.RegisterHandler(id, [manager, &dialogs](int) { RunNewBookmark(*manager, dialogs); });
    commands.RegisterHandler(
        cmTableOfContents, [manager, &dialogs](int) { RunTableOfContents(*manager, dialogs, false); });
    commands.RegisterHandler(
        cmModifyTableOfContents, [manager, &dialogs](int) { RunTableOfContents(*manager, dialogs, true); });
}

} // namespace vel
