#include "shell/Velcore.h"

namespace vel {

} // namespace vel
