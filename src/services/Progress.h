// Progress of long work (loading, saving, exporting): the core reports, the window shows.
#pragma once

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

// Does nothing: for working documents and tools without a window.
class TNullProgress final : public IProgress {
public:
    void Begin(std::string_view, int64_t) override { }
    void Step(int64_t) override { }
    void End() override { }
    bool Cancelled() const override { return false; }
};

// The progress sink in force (a null one unless the window installed another).
IProgress& Progress();
void SetProgress(IProgress* progress);

} // namespace vel
