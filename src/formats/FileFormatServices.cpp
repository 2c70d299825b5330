/*
 * Registers the document loader and saver after the editing and paint services; both are
 * function-local statics because the service set stores pointers that must outlive the call.
 */
#include "formats/FileFormatServices.h"

#include "document/paint/PaintServices.h"
#include "editing/EditingEngineServices.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "services/EngineServices.h"

namespace vel {

void ProvideFileFormatServices(TEngineServices& services)
{
    ProvideEditingServices(services);
    ProvidePaintServices(services);
    static TDocLoader loader;
    static TDocSaver saver;
    services.Loader = &loader;
    services.Saver = &saver;
}

} // namespace vel
