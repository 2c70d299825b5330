#include "editing/EditServices.h"

#include "document/doc/Doc.h"
#include "document/services/CommandServices.h"
#include "document/services/ExportServices.h"
#include "document/services/FindServices.h"
#include "document/services/ProofingServices.h"
#include "document/services/ShellServices.h"
#include "services/EngineServices.h"

namespace vel {

void RequestBarRefresh()
{
    EngineService<IDocShell>().RequestUpdateBars();
}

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
