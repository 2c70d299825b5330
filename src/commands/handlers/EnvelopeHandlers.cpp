/*
 * Carries envelopes from a dialog into the end of a document's main text, and sends envelope pages
 * already standing there back through the same dialog. The command handler asks the dialog first
 * and creates a document only when there are envelopes to add and no target.
 * OfferAttachedEnvelopes hands its pages to that handler through the selection, so the selection
 * has to be made before the command runs.
 */
#include "commands/handlers/EnvelopeHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "editing/envelopes/Envelope.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "formats/envelopes/EnvelopeDocs.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

namespace vel {

namespace {

constexpr int kTextAttachedEnvelopes = 548;
constexpr int kOptionalAttachedEnvelopes = 13;

} // namespace

void AddEnvelopes(TDoc& doc, const TEnvelopeInsertion& envelopes)
{
    if (doc.EditedHeaderFooter)
        ToggleHeaderFooterEditing(doc);
    Deselect(doc, 0);
    // InsertEnvelopes gets no position, so the caret is placed first, in front of the last
    // main-text paragraph mark.
    SetPosBeforeParMark(doc, doc.Caret, doc.LastParOfStory(stMain));
    InsertEnvelopes(doc, envelopes.Deliveries, envelopes.ReturnAddress, false);
}

void RegisterEnvelopeDialogHandler(TCommandManager& commands, IEnvelopeDialog& dialog)
{
    const TRegistrarScope scope(commands, TRegistrar::Envelope);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmEnvelopes, [manager, &dialog](int) {
        TDoc* doc = manager->GetTargetDoc();
        const std::optional<TEnvelopeInsertion> envelopes = dialog.Envelopes(doc);
        if (!envelopes || envelopes->Deliveries.empty())
            return;
        // Into the target document, or a new one.
        if (!doc) {
            manager->Execute(cmCreateNewDocument);
            doc = manager->GetTargetDoc();
        }
        // Creating a document may still leave no target, so the pointer is tested again before it
        // is dereferenced.
        if (!doc)
            return;
        AddEnvelopes(*doc, *envelopes);
        // With several typed deliveries only the first address is offered for keeping.
        if (envelopes->TypedAddress)
            dialog.OfferToAddAddress(envelopes->Deliveries.front());
    });
}

void OfferAttachedEnvelopes(TDoc& doc, TCommandManager& manager)
{
    const int32_t envelopes = CountEnvelopePages(doc);
    if (envelopes <= 0)
        return;
    if (ShowOptionalMessageBox(
            UiText(kTextAttachedEnvelopes), TMessageKind::Confirm, kOptionalAttachedEnvelopes)
        != mrYes)
        return;
    // The envelope pages are selected, so the dialog prints them.
    const int32_t firstPage = PageCount(doc) - envelopes;
    // Page numbers count from 0: with 10 pages and 2 envelopes, firstPage is 8. The walk goes back
    // from the last paragraph while the one before it is still on page 8 or later, and stops at
    // paragraph 0 at the latest.
    int32_t firstPar = doc.LastParOfStory(stMain);
    while (firstPar > 0 && PageOfPar(doc, firstPar - 1) >= firstPage)
        --firstPar;
    TTextRange range;
    MakeRange(firstPar, 0, firstPar, 0, range);
    SetPosBeforeParMark(doc, range.End, doc.LastParOfStory(stMain));
    SelectRange(doc, range, 0);
    manager.Execute(cmEnvelopes);
    Deselect(doc, 0);
    SetPosBeforeParMark(doc, doc.Caret, doc.LastParOfStory(stMain));
    RepaintView(doc);
}

} // namespace vel
