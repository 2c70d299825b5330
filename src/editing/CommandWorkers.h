// Where the command workers come into the executor's table. Each piece of editing work registers the
// workers of its commands from its own file; InstallCommandWorkers calls them all at the engine's
// set-up (a new command's registration is added there).
#pragma once

namespace vel {

// The executor's own code-specific steps (kinds that depend on arguments, preparations, follow-ups).
void InstallExecutorSteps();
void InstallCommandWorkers();

} // namespace vel
