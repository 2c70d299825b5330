#include "services/Utilities.h"

#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/files/Restart.h"
#include "services/files/TempFiles.h"
#include "services/folders/Mounts.h"
#include "services/formatrecords/CopiedFormats.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/units/ScreenUnits.h"

namespace vel {

void ResetUtilitiesState()
{
    ClearCopiedFormats();
    CancelScheduledRestart();
    ClearRemovableDriveCache();
    SetScreenDpi(kDefaultScreenDpi);
    SetUiFontHeight(kDefaultUiFontHeight);
    ProgramEvents().Reset();
    ReleaseInstanceTempFolder();
    MessageBoxes().ResetOneShots();
}

void SetUpUtilities()
{
    // Timers and idle work stay inactive until the start-up has opened its documents.
    ProcessState().startingUp = true;
}

} // namespace vel
