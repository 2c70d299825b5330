/*
 * Passes the command line of a second start to a running instance and answers such requests on the
 * other side. The sender, HandOverCommandLine, takes the hand-over lock, looks for an instance
 * that accepts files, sends it an activation and then one request per file, and unlocks. On the
 * receiving side DecodeInstanceRequest cuts requests out of a byte buffer and
 * AnswerInstanceRequest turns each into a call on the host. InstanceRuntimeFolder picks a private
 * folder per display and leaves its findings in a variable that InstanceFolderProblem returns, so
 * it has to run first.
 */
#include "services/instance/InstanceHandOver.h"

#include "platform/ByteOrder.h"
#include "platform/Files.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

// One byte for the code and four for the path's length.
constexpr size_t kRequestHeader = 5;
// A running instance that has not answered after this many tries, 100 ms apart, is taken as gone.
constexpr int kWindowTries = 31;
// The 31 tries have 30 pauses between them, 3000 ms in total plus the time the requests take. The
// lock wait below is longer than these pauses.
constexpr uint64_t kTryIntervalMs = 100;
// How long a second start waits for another one that is handing over.
constexpr uint64_t kHandOverLockWaitMs = 5100;

} // namespace

// The kinds iqAny, iqOpen and iqPrint share one query, so they accept the same instances.
uint8_t QueryRequestOf(int kind)
{
    return kind == iqTestCopy ? irStartedWithDls : irWillTakeFiles;
}

// For example, irOpenFile with the path "/a" gives seven bytes: 02, then 02 00 00 00, then the two
// characters. The length is not checked here; the decoder refuses one above kMaxHandedOverPath.
std::string EncodeInstanceRequest(uint8_t code, std::string_view path)
{
    std::string out(1, char(code));
    AppendLe32(out, uint32_t(path.size()));
    out += path;
    return out;
}

std::optional<TDecodedRequest> DecodeInstanceRequest(std::string_view buffer)
{
    if (buffer.size() < kRequestHeader)
        return std::nullopt;
    TDecodedRequest request;
    request.code = uint8_t(buffer[0]);
    const uint32_t length = ReadLe32(buffer, 1);
    // Checked before waiting for the path, so a length of 4097 is refused as soon as the header is
    // there. The whole buffer counts as consumed because the start of a following request cannot
    // be known.
    if (request.code > kLastInstanceRequest || length > kMaxHandedOverPath) {
        request.code = kBadRequest;
        request.consumed = buffer.size();
        return request;
    }
    // The caller keeps its bytes and tries again with more. Bytes after a complete request are
    // left alone, and `consumed` tells where the next one starts.
    if (buffer.size() < kRequestHeader + length)
        return std::nullopt;
    request.path = std::string(buffer.substr(kRequestHeader, length));
    request.consumed = kRequestHeader + length;
    return request;
}

std::string EncodeInstanceAnswer(int32_t answer)
{
    std::string out;
    // The cast keeps the bit pattern, so -1 travels as FF FF FF FF and is -1 again after decoding.
    AppendLe32(out, uint32_t(answer));
    return out;
}

std::optional<int32_t> DecodeInstanceAnswer(std::string_view buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    return int32_t(ReadLe32(buffer, 0));
}

std::unique_ptr<IInstancePeer> FindInstance(IInstanceDirectory& directory, int kind)
{
    const uint8_t query = QueryRequestOf(kind);
    for (auto& peer : directory.OtherInstances()) {
        const std::optional<int32_t> answer = peer->Send(query);
        // Zero is passed over like silence: an instance whose host ignores requests answers 0 and
        // is not chosen.
        if (answer && *answer != 0)
            return std::move(peer);
    }
    return nullptr;
}

int CountInstances(IInstanceDirectory& directory, bool selfHasWindow)
{
    int count = selfHasWindow ? 1 : 0;
    for (auto& peer : directory.OtherInstances()) {
        // Any answer counts, 0 included, since 0 here may just mean that the window is not
        // minimized.
        if (peer->Send(irAreYouMinimized))
            ++count;
    }
    return count;
}

bool HandOverCommandLine(
    const TCommandLine& line, const THandOverOptions& options, IInstanceDirectory& directory)
{
    // A start with its own settings runs on its own.
    if (!options.anotherInstanceRuns || line.Has(csDontLoadSettings) || line.Has(csSettingsFileName))
        return false;
    int kind = iqAny;
    switch (line.mode) {
    case TStartMode::NoFiles:
        // When several instances are allowed, a start without files opens its own window;
        // otherwise it only brings the running one to the front.
        if (options.severalInstancesAllowed)
            return false;
        kind = iqAny;
        break;
    case TStartMode::Open:
        kind = iqOpen;
        break;
    case TStartMode::PrintAndQuit:
        // Printing to a named printer, or without the dialog, is done by this process itself.
        if (!line.printerName.empty() || line.Has(csNoPrintDialog))
            return false;
        kind = iqPrint;
        break;
    }
    // The lock stays held until the last file is sent, so both ways out below have to release it.
    directory.LockHandOver(kHandOverLockWaitMs);
    std::unique_ptr<IInstancePeer> running;
    for (int attempt = 0; attempt < kWindowTries && !running; ++attempt) {
        running = FindInstance(directory, iqAny);
        // There is no pause after the last try, as nothing follows it.
        if (!running && attempt + 1 < kWindowTries)
            directory.Sleep(kTryIntervalMs);
    }
    // The instance is asked again for the actual kind; if it has stopped accepting files since,
    // the target is null and this process runs on its own.
    std::unique_ptr<IInstancePeer> target = running ? FindInstance(directory, kind) : nullptr;
    if (!target) {
        // Nobody answers: this process carries on as the running instance.
        directory.UnlockHandOver();
        return false;
    }
    target->Send(irActivate);
    const uint8_t code = kind == iqOpen ? irOpenFile : irOpenAndPrintFile;
    for (const fs::path& file : line.files) {
        std::error_code ec;
        // The receiver has its own working directory, so a relative name would mean another file
        // there. If the path cannot be made absolute, it goes as typed.
        const fs::path full = fs::absolute(file, ec);
        target->Send(code, (ec ? file : full).string());
    }
    directory.UnlockHandOver();
    return true;
}

int32_t AnswerInstanceRequest(uint8_t code, std::string_view path, IInstanceHost& host)
{
    // Tested before the switch, so even an activation has no effect on a host that ignores
    // requests.
    if (host.IgnoresRequests())
        return 0;
    switch (code) {
    case irActivate:
        host.Activate();
        return 0;
    case irWillTakeFiles:
        return 1;
    case irOpenFile:
    case irOpenAndPrintFile:
        if (path.empty() || path.size() > kMaxHandedOverPath)
            return 0;
        host.AcceptHandedOverFile(fs::path(std::string(path)), code == irOpenAndPrintFile);
        // The 1 means that the host was given the path; the file is opened later, in idle time.
        return 1;
    case irAreYouMinimized:
        return host.IsMinimized() ? 1 : 0;
    case irMinimize:
        host.Minimize();
        return 0;
    case irStartedWithDls:
        return host.StartedWithDls() ? 1 : 0;
    // kBadRequest ends up here too and gets 0.
    default:
        return 0;
    }
}

bool IsPrivateFolder(const fs::path& folder)
{
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test. The mask 077
    // covers the group and other bits: mode 0700 passes, 0750 does not.
    struct stat st { };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

std::string InstanceDisplayKey()
{
    // An X display is "host:number.screen": the screens of one display share the instance.
    std::string name;
    if (const char* x = std::getenv("DISPLAY"); x && *x) {
        name = x;
        // The dot is searched for after the last colon because a host name may contain dots:
        // "box.lan:0.1" becomes "box.lan:0", and the key is "display-box.lan_0".
        const size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            const size_t dot = name.find('.', colon);
            if (dot != std::string::npos)
                name.erase(dot);
        }
    } else if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        name = std::string("wayland-") + wayland;
    } else {
        return "no-display";
    }
    std::string key = "display-";
    // A slash becomes "_" as well, so the key stays a single folder name. The cast is needed
    // because isalnum is undefined for negative values.
    for (const char c : name)
        key += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    return key.substr(0, 64);
}

namespace {

// Describes the latest InstanceRuntimeFolder call only.
std::string gFolderProblem;

// The folder, made with mode 0700 where missing, when it is private to this user.
bool MakePrivate(const fs::path& folder)
{
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is not needed: it fails for an existing folder, and this check decides
    // in either case.
    return IsPrivateFolder(folder);
}

} // namespace

fs::path InstanceRuntimeFolder()
{
    gFolderProblem.clear();
    const std::string key = InstanceDisplayKey();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        const fs::path base = fs::path(runtime) / "velmoria";
        // mkdir makes one level only, so the base has to come before the display's folder.
        if (MakePrivate(base) && MakePrivate(base / key))
            return base / key;
    }
    // The per-user temp folder is shared by the starts of this user, like the runtime folder.
    const fs::path& temp = PrivateTempFolder();
    const fs::path base = temp / "run";
    if (MakePrivate(base) && MakePrivate(base / key)) {
        // The folder is usable, but under another name than "velmoria-" and the user id other
        // starts may not look in it, so the text is set although the call succeeds.
        if (temp.filename() != "velmoria-" + std::to_string(::geteuid()))
            gFolderProblem = "its usual private temporary folder is taken: " + temp.parent_path().string()
                + "/velmoria-" + std::to_string(::geteuid());
        return base / key;
    }
    gFolderProblem = "no private folder could be made in " + base.string();
    return base;
}

// The reference is to the shared text, which changes with the next InstanceRuntimeFolder call;
// copy it to keep it.
const std::string& InstanceFolderProblem()
{
    return gFolderProblem;
}

} // namespace vel
