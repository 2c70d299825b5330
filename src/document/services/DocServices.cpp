#include "document/services/DocServices.h"

#include "document/services/DateFormats.h"
#include "services/Engine.h"

namespace vel {

namespace {

void ResetServices()
{
    DocServices() = TDocServices {};
    SetDateFormatService(nullptr);
}

} // namespace

TDocServices& DocServices()
{
    static TDocServices services;
    return services;
}

const char* DefaultExtensionOfFormat(int32_t formatCode)
{
    static const char* const extensions[7] = { ".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt" };
    if (formatCode < 0 || formatCode > 6)
        return extensions[0];
    return extensions[formatCode];
}

// Installed services belong to the run (or the test) that installed them; none outlives it. Set-up
// leaves them alone, because a test installs its fakes before the engine comes up.
VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentEngine, "document services", nullptr, ResetServices);

} // namespace vel
