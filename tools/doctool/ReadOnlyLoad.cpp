/*
 * Loads a document with the shared load environment switched to read-only opening around the call.
 */
#include "ReadOnlyLoad.h"

#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadEnvironment.h"

namespace vel {

bool LoadForReading(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags)
{
    TLoadEnvironment& env = LoadEnvironment();
    const uint16_t openFlags = env.OpenFlags;
    env.OpenFlags |= ofReadOnly | ofNoCopyOffer;
    const bool loaded = LoadDocument(doc, options, flags);
    // The environment outlives this call; left set, the added flags would also apply to later
    // loads.
    env.OpenFlags = openFlags;
    return loaded;
}

bool LoadForReading(TDoc& doc, TDocOpeningOptions& options)
{
    return LoadForReading(doc, options, DefaultLoadFlags(doc));
}

} // namespace vel
