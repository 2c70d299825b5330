// The sound manager as the start-up creates it: one of the shell's managers, heard by the program
// events, around the engine's sound manager and the audio sink the shell gives it.
#pragma once

#include "services/sound/SoundManager.h"
#include "shell/ShellManagers.h"

#include <memory>

namespace vel {

class TShellSoundManager final : public ISoundManager {
public:
    explicit TShellSoundManager(std::unique_ptr<IAudioSink> sink)
        : manager_(std::move(sink))
    {
    }
    std::string_view ClassName() const override { return "TSoundManager"; }
    void OnProgramEvent(int eventId, bool repeated) override { manager_.OnProgramEvent(eventId, repeated); }
    TSoundManager& Manager() { return manager_; }

private:
    TSoundManager manager_;
};

} // namespace vel
