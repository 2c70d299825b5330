/*
 * Maps clipboard command ids to calls on the clipboard manager and its clip bank.
 * RegisterClipCommands gives each listed id a handler, which passes the id to RunClipCommand with
 * the document current at that moment. The result is false when a manager or document that the
 * command needs is missing.
 */
#include "formats/clips/ClipboardCommands.h"

#include "document/doc/Doc.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/export/selection/SaveSelection.h"
#include "services/CommandIds.h"

#include <array>

namespace vel {

namespace {

constexpr std::array<int, 9> kClipCommands { cmClearClipHistory, cmCopy, cmCut, cmSaveSelectionAs,
    cmAppendToClipBank, cmCutToClipBank, cmEmptyClipBank, cmPasteFromClipBank,
    cmClipBankCollectsClipboardData };

} // namespace

bool RunClipCommand(int id, TDoc* doc, const std::function<void(int id)>& runCommand)
{
    TClipboardManager* manager = GetClipboardManager();
    switch (id) {
    case cmClearClipHistory:
        if (manager)
            manager->History().Clear();
        return manager != nullptr;
    case cmCopy:
        return doc && manager && manager->CopySelection(*doc);
    case cmCut:
        // The selection goes only once it is on the clipboard.
        if (!doc || !manager || doc->CheckReadOnly() || !manager->CopySelection(*doc))
            return false;
        if (runCommand)
            runCommand(cmDelete);
        return true;
    case cmSaveSelectionAs:
        return doc && SaveSelectionAs(*doc);
    case cmAppendToClipBank:
        // The bank is not appended to itself: the address test stops before AddSelection runs.
        return doc && manager && &manager->ClipBank().Doc() != doc && manager->ClipBank().AddSelection(*doc);
    case cmCutToClipBank:
        // The order of these tests matters: AddSelection changes the bank, so it comes last, after
        // a read-only document and the bank itself have been ruled out.
        if (!doc || !manager || doc->CheckReadOnly() || &manager->ClipBank().Doc() == doc
            || !manager->ClipBank().AddSelection(*doc))
            return false;
        if (runCommand)
            runCommand(cmDelete);
        return true;
    case cmEmptyClipBank:
        if (!manager)
            return false;
        manager->ClipBank().Clear();
        return true;
    case cmPasteFromClipBank:
        return doc && manager && !doc->CheckReadOnly() && manager->ClipBank().PasteInto(*doc);
    case cmClipBankCollectsClipboardData:
        if (!manager)
            return false;
        manager->SetBankCollects(!manager->BankCollects());
        return true;
    default:
        return false;
    }
}

void RegisterClipCommands(const TClipCommandRegistrar& registerHandler, std::function<TDoc*()> targetDoc,
    std::function<void(int id)> runCommand)
{
    // targetDoc is called when the command runs, not here, so no document is tied to a handler;
    // RunClipCommand's result is dropped.
    for (int id : kClipCommands)
        registerHandler(
            id, [targetDoc, runCommand](int command) { RunClipCommand(command, targetDoc(), runCommand); });
}

} // namespace vel
