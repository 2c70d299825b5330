// The program's start and end of the engine: the engine's set-up list, then every engine service
// installed in one step and checked complete (the headless implementations answer for the parts of the
// program that have no engine yet). The program, its tools, benchmarks and fuzz targets start the
// engine here, so they all run it as the program does.
#pragma once

#include "services/Engine.h"

namespace vel {

struct TEngineServices;

// The program's implementation of every engine service.
TEngineServices ProgramEngineServices();

// Sets the engine up and installs ProgramEngineServices(); throws when a service is missing.
void StartEngine(const TEngineLog& log = {});
// Tears the engine down and puts back the services installed before StartEngine (none in the program).
void StopEngine(const TEngineLog& log = {});

} // namespace vel
