#include "document/interfaces/ServiceRelays.h"

#include "document/interfaces/UiPresenters.h"
#include "services/Engine.h"

namespace vel {

void TShellRelay::Detach(const IDocShell& shell)
{
    if (target_ == &shell)
        target_ = nullptr;
}

void TWindowFactoryRelay::Detach(const IDocWindowFactory& factory)
{
    if (target_ == &factory)
        target_ = nullptr;
}

void TDialogRelay::Detach(const IDialogService& dialogs)
{
    if (target_ == &dialogs)
        target_ = nullptr;
}

TDialogRelay& DialogRelay()
{
    static TDialogRelay relay;
    return relay;
}

TShellRelay& ShellRelay()
{
    static TShellRelay relay;
    return relay;
}

TWindowFactoryRelay& WindowFactoryRelay()
{
    static TWindowFactoryRelay relay;
    return relay;
}

TUiPresenters& UiPresenters()
{
    static TUiPresenters presenters;
    return presenters;
}

namespace {

void ForgetAttachedParts()
{
    UiPresenters() = TUiPresenters {};
    ShellRelay() = TShellRelay {};
    WindowFactoryRelay() = TWindowFactoryRelay {};
    DialogRelay() = TDialogRelay {};
}

} // namespace

// What the window layer attached belongs to the run (or the test) that attached it; none outlives it.
// Set-up leaves it alone, because a test attaches its fakes before the engine comes up.
VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentEngine, "attached window parts", nullptr, ForgetAttachedParts);

} // namespace vel
