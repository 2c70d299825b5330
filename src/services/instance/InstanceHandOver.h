// Running instances of the program and the hand-over of a second start's command line.
//
// One instance normally runs per user. A second start hands its file names to the instance that
// runs and ends; the running instance opens them in its idle time. Instances find each other in the
// user's private runtime folder: each holds a lock file there for its whole run (so a killed
// instance's lock is recognised as stale and taken over) and, once its main window exists, answers
// requests on a local socket. This file holds what does not depend on the transport: the requests,
// their wire form, the sender's steps and the receiver's answers.
#pragma once

#include "services/startup/CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

enum TInstanceRequest : uint8_t {
    irActivate = 0, // come to the front
    irWillTakeFiles = 1, // answers 1
    irOpenFile = 2, // the argument is a file to open
    irOpenAndPrintFile = 3, // the argument is a file to open, print and close
    irAreYouMinimized = 4,
    irMinimize = 5,
    irStartedWithDls = 6, // answers 1 for a test copy started with "-dls"
};
inline constexpr uint8_t kLastInstanceRequest = irStartedWithDls;

// Handed-over paths are kept whole up to this many bytes; a longer one is refused rather than cut
// into the name of some other file.
inline constexpr size_t kMaxHandedOverPath = 4096;

// What a sender looks for: kinds 0-2 ask "will you take files?", kind 3 asks for a "-dls" copy.
enum TInstanceQuery : int { iqAny = 0, iqOpen = 1, iqPrint = 2, iqTestCopy = 3 };
uint8_t QueryRequestOf(int kind);

// One request on the wire: the code, the path's length (32 bits, little-endian) and the path.
std::string EncodeInstanceRequest(uint8_t code, std::string_view path = {});
struct TDecodedRequest {
    uint8_t code = 0;
    std::string path;
    size_t consumed = 0; // bytes of the buffer the request took
};
// A whole request at the start of `buffer`, nothing while it is incomplete. Bad requests (an
// unknown code, an overlong path) come back with `code` = 255 so the receiver answers 0 and closes.
std::optional<TDecodedRequest> DecodeInstanceRequest(std::string_view buffer);
inline constexpr uint8_t kBadRequest = 255;
// The answer: a 32-bit little-endian integer.
std::string EncodeInstanceAnswer(int32_t answer);
std::optional<int32_t> DecodeInstanceAnswer(std::string_view buffer);

class IInstanceHost;

// Another running instance, as a sender reaches it.
class IInstancePeer {
public:
    virtual ~IInstancePeer() = default;
    // The peer's answer, nothing when it did not answer.
    virtual std::optional<int32_t> Send(uint8_t code, std::string_view path = {}) = 0;
};

// The other running instances of this user, and the lock that serialises hand-overs.
class IInstanceDirectory {
public:
    virtual ~IInstanceDirectory() = default;
    virtual std::vector<std::unique_ptr<IInstancePeer>> OtherInstances() = 0;
    // Waits up to `waitMs` for the hand-over lock and takes it; false when the wait ran out (the
    // hand-over then goes on without it).
    virtual bool LockHandOver(uint64_t waitMs) = 0;
    virtual void UnlockHandOver() = 0;
    // Waits between tries (a test passes a clock that only counts).
    virtual void Sleep(uint64_t ms) = 0;
};

// This instance among the others: its lock for the whole run and, once its main window exists, the
// endpoint that answers the others' requests.
class IInstanceRegistry {
public:
    virtual ~IInstanceRegistry() = default;
    // Takes this instance's lock; true when another instance already runs. The lock and endpoint of
    // an instance that was killed are recognised as stale and removed.
    virtual bool Register() = 0;
    // Starts answering requests (the main window exists); false when the endpoint cannot be made.
    virtual bool Listen(IInstanceHost& host) = 0;
    virtual void StopListening() = 0;
    // Drops the lock (the last step of the shut-down).
    virtual void Unregister() = 0;
    virtual IInstanceDirectory& Directory() = 0;
};

// The first instance that answers the kind's query non-zero.
std::unique_ptr<IInstancePeer> FindInstance(IInstanceDirectory& directory, int kind);
// The running instances that answer at all, this one included when it has its main window.
int CountInstances(IInstanceDirectory& directory, bool selfHasWindow);

// The choices of a hand-over besides the command line.
struct THandOverOptions {
    bool anotherInstanceRuns = false;
    bool severalInstancesAllowed = false; // the user's option (General FlagsDOff bit 14)
};

// Hands the command line to a running instance; true when this process is to end silently.
bool HandOverCommandLine(
    const TCommandLine& line, const THandOverOptions& options, IInstanceDirectory& directory);

// The receiving side: the running program as the requests see it.
class IInstanceHost {
public:
    virtual ~IInstanceHost() = default;
    // True while the program ends, its error handler runs, or it was started to print and quit:
    // every request is then answered 0.
    virtual bool IgnoresRequests() const = 0;
    virtual bool StartedWithDls() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Activate() = 0;
    virtual void Minimize() = 0;
    // Adds a file to the list the idle handler opens, one per call; `print` prints and closes it.
    virtual void AcceptHandedOverFile(const fs::path& path, bool print) = 0;
};

// The answer to one request (the host does what it asks).
int32_t AnswerInstanceRequest(uint8_t code, std::string_view path, IInstanceHost& host);

// The user's private folder for the instances of one display: $XDG_RUNTIME_DIR/velmoria/<display>,
// made with mode 0700, so that a start on one display never hands its files to a window on another
// display of the same user. A folder that is not ours or is open to others is refused and the
// private temp folder's "run" folder is used (as it is when there is no runtime folder).
fs::path InstanceRuntimeFolder();
// The display's part of the folder name: "display-" and the X display without its screen (or the
// Wayland display), "no-display" without either.
std::string InstanceDisplayKey();
// Why the last InstanceRuntimeFolder is not one that the other starts of this user on this display
// find (they then run as instances of their own); empty when it is.
const std::string& InstanceFolderProblem();
// True when the folder exists, is a real folder owned by this user and open to nobody else.
bool IsPrivateFolder(const fs::path& folder);

} // namespace vel
