// What the model needs of the command manager.
#pragma once

#include <string>

namespace vel {

// The command-unavailability reason of a document opened read-only.
inline constexpr int kReasonReadOnly = 110;

class ICommandService {
public:
    virtual ~ICommandService() = default;
    // The enabling and check states of the commands must be refreshed.
    virtual void MarkStatesForRefresh() = 0;
    // 0 off, 1 on, 2 mixed.
    virtual int GetCommandState(int commandId) = 0;
    virtual void RunCommand(int commandId) = 0;
    // Records why commands are unavailable (reason numbers, for example kReasonReadOnly).
    virtual void RecordUnavailableReason(int reason) = 0;
};

} // namespace vel
