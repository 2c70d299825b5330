// Progress of long work (loading, saving, exporting): the core reports, the window shows. An engine
// service (services/EngineServices.h).
#pragma once

#include "services/EngineServices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Begin(std::string_view text, int64_t total) = 0;
    virtual void Step(int64_t done) = 0;
    virtual void End() = 0;
    // True once the user asked to stop; long work checks it between steps.
    virtual bool Cancelled() const = 0;
};

// Shows nothing: the program without a window, and its tools.
class TNullProgress final : public IProgress {
public:
    void Begin(std::string_view, int64_t) override { }
    void Step(int64_t) override { }
    void End() override { }
    bool Cancelled() const override { return false; }
};

// The installed engine service.
inline IProgress& Progress()
{
    return EngineService<IProgress>();
}

// The program's progress service: a relay that passes everything to the sink the window installs
// with SetProgress (a null one until then). Work may begin inside other work; the sink gets every
// Begin matched by one End and shows the outer work again when the inner one ends.
IProgress& ProgressRelay();
void SetProgress(IProgress* progress);

// A short phase inside long work (deriving a key while a document is saved, checking a file while it
// is opened), or work of its own: it shows its own caption and steps, and when it ends the work it
// interrupted shows again with the step it had reached.
class TProgressPhase {
public:
    TProgressPhase(std::string_view caption, int64_t total);
    ~TProgressPhase();
    TProgressPhase(const TProgressPhase&) = delete;
    TProgressPhase& operator=(const TProgressPhase&) = delete;
    void Step(int64_t done) { ProgressRelay().Step(done); }
};

} // namespace vel
