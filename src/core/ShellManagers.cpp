#include "core/ShellManagers.h"

#include "core/PendingManagers.h"
#include "services/Engine.h"

namespace vel {

namespace {

std::unique_ptr<ICommandManager> gCommandManager;
std::unique_ptr<IHotKeyManager> gHotKeyManager;

void SetUpCommandTable()
{
    gCommandManager = std::make_unique<TPendingCommandManager>();
}

void FreeCommandManager()
{
    gCommandManager.reset();
}

void SetUpHotKeys()
{
    gHotKeyManager = std::make_unique<TPendingHotKeyManager>();
}

void FreeHotKeyManager()
{
    gHotKeyManager.reset();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::CommandTable, "command manager", SetUpCommandTable, FreeCommandManager);
VEL_ENGINE_UNIT(TEngineUnitOrder::HotKeys, "hot-key manager", SetUpHotKeys, FreeHotKeyManager);

TShellManagers& ShellManagers()
{
    static TShellManagers managers;
    return managers;
}

ICommandManager* CommandManager()
{
    return gCommandManager.get();
}

IHotKeyManager* HotKeyManager()
{
    return gHotKeyManager.get();
}

bool RunCommand(int commandId)
{
    ICommandManager* manager = CommandManager();
    return manager && manager->RunCommand(commandId);
}

} // namespace vel
