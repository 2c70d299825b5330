#include "services/Progress.h"

namespace vel {

namespace {

TNullProgress gNullProgress;

// Passes everything to the installed sink and remembers what runs now.
class TProgressRelay final : public IProgress {
public:
    void Begin(std::string_view text, int64_t total) override
    {
        running = true;
        caption = text;
        this->total = total;
        done = 0;
        target->Begin(text, total);
    }
    void Step(int64_t reached) override
    {
        done = reached;
        target->Step(reached);
    }
    void End() override
    {
        running = false;
        target->End();
    }
    bool Cancelled() const override { return target->Cancelled(); }

    IProgress* target = &gNullProgress;
    bool running = false;
    std::string caption;
    int64_t total = 0;
    int64_t done = 0;
};

TProgressRelay gRelay;

} // namespace

IProgress& ProgressRelay()
{
    return gRelay;
}

void SetProgress(IProgress* progress)
{
    gRelay.target = progress ? progress : &gNullProgress;
    gRelay.running = false;
}

TProgressPhase::TProgressPhase(std::string_view caption, int64_t total)
    : outerRunning_(gRelay.running)
    , outerCaption_(gRelay.caption)
    , outerTotal_(gRelay.total)
    , outerDone_(gRelay.done)
{
    gRelay.Begin(caption, total);
}

TProgressPhase::~TProgressPhase()
{
    gRelay.End();
    if (outerRunning_) {
        gRelay.Begin(outerCaption_, outerTotal_);
        gRelay.Step(outerDone_);
    }
}

} // namespace vel
