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

} // namespace vel
