/*
 * Supplies the engine unit that derives the process state, the command line and the folder setup
 * from the stored arguments, and the teardown that clears the state again. Each step feeds the
 * next: the executable's path gives the program folder, that folder decides portable mode, and
 * portable mode shapes the folders from which the system data is loaded.
 */
#include "services/startup/ProcessEnvironment.h"

#include "services/Engine.h"
#include "services/files/Restart.h"
#include "services/folders/AppFolders.h"
#include "services/folders/Mounts.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/CommandLine.h"
#include "services/startup/SystemData.h"

#include <array>
#include <optional>

namespace vel {

namespace {

TProcessState gState;
// Only an absent list skips the set-up; an empty list still runs it.
std::optional<std::vector<std::string>> gArguments;

// Where the system installs programs; a copy there is never portable.
constexpr std::array<std::string_view, 5> kSystemProgramFolders
    = { "/usr", "/opt", "/bin", "/sbin", "/snap" };

void SetUpProcessEnvironment()
{
    gState = TProcessState {};
    if (!gArguments)
        return;
    SetCmdLine(ParseCommandLine(*gArguments));
    SetSettingsSwitches(SettingsSwitchesOf(CmdLine()));
    gState.exePath = CurrentExecutablePath();
    gState.programFolder = gState.exePath.parent_path();
    gState.programDrive = MountRootOf(gState.programFolder);
    gState.runsFromRemovableDrive = IsRemovableDrive(gState.programFolder);
    gState.portableMode = IsPortableInstallation(gState.programFolder, gState.runsFromRemovableDrive);
    TFolderSetup setup = DefaultFolderSetup();
    setup.portable = gState.portableMode;
    // Must come before LoadSystemData, which asks the folder setup where its file lies.
    SetFolderSetup(setup);
    LoadSystemData();
}

// The stored arguments are kept, so a later set-up parses the same ones again.
void FinishProcessEnvironment()
{
    FreeSystemData();
    SetCmdLine({});
    gState = TProcessState {};
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::ProcessEnvironment, "process environment", SetUpProcessEnvironment,
    FinishProcessEnvironment);

TProcessState& ProcessState()
{
    return gState;
}

void SetProcessArguments(std::optional<std::vector<std::string>> args)
{
    gArguments = std::move(args);
}

bool IsPortableInstallation(const fs::path& programFolder, bool removableDrive)
{
    // A removable drive decides alone: neither the system folders nor a settings file matter then.
    if (removableDrive)
        return true;
    for (std::string_view system : kSystemProgramFolders) {
        if (PathHasPrefix(programFolder, fs::path(system)))
            return false;
    }
    std::error_code ec;
    // If the check fails with an error, the copy counts as not portable.
    return fs::is_regular_file(programFolder / kSettingsFileName, ec);
}

} // namespace vel
