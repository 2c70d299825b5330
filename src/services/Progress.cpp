/*
 * Forwards progress reports through one process-wide relay, so a reference to it stays valid when
 * the sink behind it changes.
 */
#include "services/Progress.h"

namespace vel {

namespace {

TNullProgress gNullProgress;

// Passes everything to the installed sink.
class TProgressRelay final : public IProgress {
public:
    void Begin(std::string_view text, int64_t total) override { target->Begin(text, total); }
    void Step(int64_t reached) override { target->Step(reached); }
    void End() override { target->End(); }
    bool Cancelled() const override { return target->Cancelled(); }

    IProgress* target = &gNullProgress;
};

TProgressRelay gRelay;

} // namespace

IProgress& ProgressRelay()
{
    return gRelay;
}

void SetProgress(IProgress* progress)
{
    // Null restores the do-nothing sink, which lets the relay call its target unchecked; the sink
    // is not owned and must outlive its installation.
    gRelay.target = progress ? progress : &gNullProgress;
}

TProgressPhase::TProgressPhase(std::string_view caption, int64_t total)
{
    gRelay.Begin(caption, total);
}

TProgressPhase::~TProgressPhase()
{
    gRelay.End();
}

} // namespace vel
