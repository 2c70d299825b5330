#include "commands/handlers/ListDialogHandlers.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/lists/ListCommands.h"
#include "services/CommandIds.h"

#include <array>

namespace vel {

namespace {

// Bit of a list's kind byte: its levels keep their own indents instead of their paragraphs'.
constexpr uint8_t kListKeepsIndents = 0x10;

// The list of the caret's paragraph; the paragraphs' list when the selection has one list, null with
// none or several (`mixed`).
TAutoList* SelectionList(TDoc& doc, bool& mixed)
{
    mixed = false;
    TAutoList* found = nullptr;
    bool first = true;
    for (const int32_t p : cmdq::SelectedPars(doc)) {
        const TPar* par = doc.ParAt(p);
        TAutoList* list = par ? ListOfHandle(par->Format.List()) : nullptr;
        if (first)
            found = list;
        else if (list != found)
            mixed = true;
        first = false;
    }
    return mixed ? nullptr : found;
}

int32_t CaretListLevel(TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    const int32_t level = par ? par->Format.Get(ppListLevel) : 0;
    return level >= 0 && level < kListLevelCount ? level : 0;
}

// Format > List: the selection's list edited in the dialog and applied as one undo step.
void ListCommand(TCommandManager& commands, IListDialogs& dialogs)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !CheckStyleListNumbering(*doc))
        return;
    bool mixed = false;
    TAutoList* old = SelectionList(*doc, mixed);
    TListFormRequest request;
    request.List = old;
    request.Mixed = mixed;
    request.Level = CaretListLevel(*doc);
    if (old && !(old->ListKind & kListKeepsIndents)) {
        // The levels take over the indents all of their paragraphs share.
        std::array<TParFormat, kListLevelCount> pars;
        std::array<TCharFormat, kListLevelCount> chars;
        GetListLevelFormats(*doc, *old, pars, chars);
        auto edited = CloneAutoList(*old);
        for (int i = 0; i < (old->IsSingleLevel() ? 1 : kListLevelCount); ++i)
            for (const int slot : { int(ppFirstIndent), int(ppLeftIndent) })
                if (pars[size_t(i)].Get(slot) != kUnset32)
                    edited->Levels[size_t(i)].ParFormat.Set(slot, pars[size_t(i)].Get(slot));
        request.List = edited.get();
        const bool ok = dialogs.ListFormat(request, *doc);
        if (!ok || commands.GetTargetDoc() != doc)
            return;
    } else if (!dialogs.ListFormat(request, *doc) || commands.GetTargetDoc() != doc) {
        return;
    }
    if (!request.Chosen) {
        ExecuteCommand<dcRemoveListFormatting>(*doc);
        return;
    }
    if (old && request.ApplyTo == 1) {
        if (!old->Equals(*request.Chosen))
            ExecuteCommand<dcFormatAutoList>(*doc, { .List = old, .Definition = request.Chosen.get() });
        return;
    }
    if (TAutoList* list = FindListToContinue(*doc, *request.Chosen, nullptr))
        ExecuteCommand<dcApplyList>(*doc, { .List = list });
    else
        ApplyNewList(*doc, std::move(request.Chosen));
}

// Choose bullet symbol or picture: a copy of the caret's level with the new bullet, for the whole list when
// all of it is selected, else as a new list for the selection.
void ChooseBulletCommand(TCommandManager& commands, IListDialogs& dialogs, bool picture)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !CheckStyleListNumbering(*doc))
        return;
    const TPar* par = doc->ParAt(doc->Caret.Par);
    TAutoList* list = par ? ListOfHandle(par->Format.List()) : nullptr;
    if (!list)
        return;
    auto copy = CloneAutoList(*list);
    TListLevel& level = copy->Levels[size_t(copy->IsSingleLevel() ? 0 : CaretListLevel(*doc))];
    const bool chosen = picture ? dialogs.BulletPicture(level, *doc) : dialogs.BulletSymbol(level);
    if (!chosen || commands.GetTargetDoc() != doc)
        return;
    if (IsListWithinSelection(*doc, *list, kUnset32)) {
        ExecuteCommand<dcFormatAutoList>(*doc, { .List = list, .Definition = copy.get() });
        return;
    }
    ApplyNewList(*doc, std::move(copy));
}

} // namespace

void RegisterListDialogHandlers(TCommandManager& commands, IListDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::ListDialogs);
    TCommandManager* manager = &commands;
    for (const int id : { int(cmList), int(cmEditBulletedListFormat), int(cmEditNumberedListFormat) })
        commands.RegisterHandler(id, [manager, &dialogs](int) { ListCommand(*manager, dialogs); });
    commands.RegisterHandler(
        cmChooseBulletSymbol, [manager, &dialogs](int) { ChooseBulletCommand(*manager, dialogs, false); });
    commands.RegisterHandler(
        cmChooseBulletPicture, [manager, &dialogs](int) { ChooseBulletCommand(*manager, dialogs, true); });
    commands.RegisterHandler(cmSendBulletPictureToClipboard, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        const TPar* par = doc ? doc->ParAt(doc->Caret.Par) : nullptr;
        if (const TAutoList* list = par ? ListOfHandle(par->Format.List()) : nullptr)
            dialogs.CopyBulletPicture(list->LevelFor(CaretListLevel(*doc)));
    });
}

} // namespace vel
