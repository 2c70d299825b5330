/*
 * Forwards the editing engine's requests to the shell, command, proofing, find and window
 * services, each looked up through EngineService at the moment of the call.
 */
#include "editing/EditServices.h"

#include "document/doc/Doc.h"
#include "document/interfaces/CommandServices.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/FindServices.h"
#include "document/interfaces/ProofingServices.h"
#include "document/interfaces/ShellServices.h"
#include "services/EngineServices.h"

namespace vel {

void RequestBarRefresh()
{
    EngineService<IDocShell>().RequestUpdateBars();
}

// Adds the command states to the bar request: RequestBarRefresh alone leaves them unmarked, so a
// change in what the commands show needs this one.
void UpdateBarsNow()
{
    RequestBarRefresh();
    EngineService<ICommandService>().MarkStatesForRefresh();
}

void SetStateMarker(int marker)
{
    EngineService<IDocShell>().SetStateMarker(marker);
}

void RestartSpellcheck(TDoc& doc)
{
    EngineService<IProofingService>().RestartSpellcheck(doc);
}

void CancelSameWordHighlight(TDoc& doc)
{
    EngineService<IFindService>().CancelSameWordHighlight(doc);
}

void ActivateDocWindow(TDoc& doc)
{
    EngineService<IDocSaver>().ActivateWindow(doc);
}

} // namespace vel
