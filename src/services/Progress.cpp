#include "services/Progress.h"

namespace vel {

namespace {
TNullProgress gNullProgress;
IProgress* gProgress = &gNullProgress;
} // namespace

IProgress& Progress()
{
    return *gProgress;
}

void SetProgress(IProgress* progress)
{
    gProgress = progress ? progress : &gNullProgress;
}

} // namespace vel
