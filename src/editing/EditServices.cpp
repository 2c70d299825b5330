#include "editing/EditServices.h"

#include "document/doc/Doc.h"
#include "document/services/DocServices.h"

namespace vel {

void RequestBarRefresh()
{
    if (IDocShell* shell = DocServices().Shell)
        shell->RequestUpdateBars();
}

void UpdateBarsNow()
{
    RequestBarRefresh();
    if (ICommandService* commands = DocServices().Commands)
        commands->MarkStatesForRefresh();
}

void SetStateMarker(int marker)
{
    if (IDocShell* shell = DocServices().Shell)
        shell->SetStateMarker(marker);
}

void RestartSpellcheck(TDoc& doc)
{
    if (IProofingService* proofing = DocServices().Proofing)
        proofing->RestartSpellcheck(doc);
}

void CancelSameWordHighlight(TDoc& doc)
{
    if (IFindService* find = DocServices().Find)
        find->CancelSameWordHighlight(doc);
}

void ActivateDocWindow(TDoc& doc)
{
    if (IDocSaver* saver = DocServices().Saver)
        saver->ActivateWindow(doc);
}

} // namespace vel
