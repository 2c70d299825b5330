#include "services/Utilities.h"

#include "services/Engine.h"
#include "services/files/Restart.h"
#include "services/folders/Mounts.h"
#include "services/formatrecords/CopiedFormats.h"
#include "services/units/ScreenUnits.h"

namespace vel {

void ResetUtilitiesState()
{
    ClearCopiedFormats();
    CancelScheduledRestart();
    ClearRemovableDriveCache();
    SetScreenDpi(kDefaultScreenDpi);
    SetUiFontHeight(kDefaultUiFontHeight);
}

namespace {

void TearDownUtilities()
{
    ResetUtilitiesState();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::Utilities, "utilities", nullptr, TearDownUtilities);

} // namespace vel
