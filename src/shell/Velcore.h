// velcore gathers the engine's layers into one library for the program and the tools.
#pragma once

namespace vel {

} // namespace vel
