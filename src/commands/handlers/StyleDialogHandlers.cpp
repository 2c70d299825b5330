#include "commands/handlers/StyleDialogHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/styles/Style.h"
#include "document/styles/StyleManager.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "services/CommandIds.h"

namespace vel {

TTemplateStyles::TTemplateStyles(TDoc& doc)
    : doc_(doc)
{
}

void TTemplateStyles::Apply(TDoc& source)
{
    if (!source.Styles)
        return;
    if (applied_)
        Revert();
    // The user's redo history is kept aside while the template's step is in place: committing it
    // would otherwise end that history for good.
    stashedRedo_ = TakeRedoHistory(doc_);
    auto info = std::make_unique<TFormatStyleListInfo>(&doc_);
    TImportStylesInfo request(source.Styles.get());
    request.Flags = kImportOverwrite;
    for (int32_t i = 0; i < source.Styles->Count(); ++i)
        request.Requested.push_back(i);
    info->Styles->ImportStyles(request, info.get(), false);
    info->Options |= sloChangedIndexesOnly;
    ExecuteCommand<dcApplyStyleList>(doc_, { std::move(info) });
    applied_ = true;
}

void TTemplateStyles::Revert()
{
    if (!applied_)
        return;
    applied_ = false;
    Undo(doc_);
    // The template's own step leaves the redo history and the user's comes back.
    ClearRedoHistory(doc_);
    PutBackRedoHistory(doc_, std::move(stashedRedo_));
    stashedRedo_ = {};
}

void RegisterStyleDialogHandlers(TCommandManager& commands, IStyleDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::StyleDialogs);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmStyleDialog, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || !doc->Styles)
            return;
        std::unique_ptr<TFormatStyleListInfo> changes = dialogs.StyleList(*doc);
        // The dialog ran its own event loop: the document may have gone meanwhile.
        if (!changes || manager->GetTargetDoc() != doc)
            return;
        ExecuteCommand<dcApplyStyleList>(*doc, { std::move(changes) });
    });
    commands.RegisterHandler(cmApplyDocumentTemplate, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || !doc->Styles)
            return;
        TTemplateStyles styles(*doc);
        dialogs.ApplyTemplate(styles);
    });
}

} // namespace vel
