/*
 * Fills the engine's service set with the list numbering, command executor and page field
 * services.
 */
#include "editing/EditingEngineServices.h"

#include "document/layout/LayoutServices.h"
#include "editing/executor/Executor.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/lists/ListNumbering.h"
#include "services/EngineServices.h"

namespace vel {

void ProvideEditingServices(TEngineServices& services)
{
    // The layout layer goes first, so that the assignments below have the last word.
    ProvideLayoutServices(services);
    services.ListNumbering = &ListNumberingService();
    services.Executor = &CommandExecutorService();
    services.PageFields = &PageFieldService();
}

} // namespace vel
