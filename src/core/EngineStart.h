// The program's start and end of the engine: the engine's set-up list, then every engine service
// installed in one step and checked complete (the headless implementations answer for the parts of the
// program that have no engine yet). The program, its tools, benchmarks and fuzz targets start the
// engine here, so they all run it as the program does.
#pragma once

namespace vel {

struct TEngineServices;

// The program's implementation of every engine service.
TEngineServices ProgramEngineServices();

// Sets the engine up and installs ProgramEngineServices(); throws when a service is missing.
void StartEngine();
// Tears the engine down and forgets the services.
void StopEngine();

} // namespace vel
