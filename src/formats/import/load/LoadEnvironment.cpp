#include "formats/import/load/LoadEnvironment.h"

#include "services/Engine.h"

namespace vel {

TLoadEnvironment& LoadEnvironment()
{
    static TLoadEnvironment environment;
    return environment;
}

void ResetLoadEnvironment()
{
    LoadEnvironment() = TLoadEnvironment {};
}

namespace {

// The program installs its encoding question before the engine starts (as it installs its other
// windows); the start keeps it, while the settings and remembered answers begin anew.
void StartLoadEnvironment()
{
    ITextEncodingDialog* const installed = LoadEnvironment().EncodingDialog;
    ResetLoadEnvironment();
    LoadEnvironment().EncodingDialog = installed;
}

} // namespace

VEL_ENGINE_UNIT(
    TEngineUnitOrder::RtfKeywords, "load environment", StartLoadEnvironment, ResetLoadEnvironment);

} // namespace vel
