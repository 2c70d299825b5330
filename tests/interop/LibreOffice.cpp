/*
 * Runs outside programs without a shell and drives LibreOffice's batch conversions through them. A
 * conversion finds the program, seeds an unused profile with the product version, then splits the
 * files into runs that go one after another through RunProcess. That function polls the child and
 * feeds processor time and output stamps to TStallWatch, whose verdict decides whether the process
 * group is killed. PrepareLibreOfficeProfile is a separate way in that fixes up a profile's
 * registry and proves the result with a timed conversion. Failures come back as error strings or
 * result fields, and the version cache is the only state kept between calls.
 */
#include "interop/LibreOffice.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// our environment.
extern char** environ;

namespace vel::test {

namespace fs = std::filesystem;

namespace {

// posix_spawn's attributes and file actions, freed on every path out.
struct TSpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    TSpawnSetup()
    {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    // A copy would destroy the same attributes and file actions a second time, so copying is ruled
    // out.
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

// Turns waitpid's status into one number the way shells do: exit code 3 gives 3, death by SIGKILL
// (signal 9) gives 128 + 9 = 137.
int StatusOf(int wait)
{
    if (WIFEXITED(wait))
        return WEXITSTATUS(wait);
    if (WIFSIGNALED(wait))
        return 128 + WTERMSIG(wait);
    return -1;
}

} // namespace

// The first call has nothing to compare with, so it only sets the baseline. Values are tested for
// difference, not growth, because the tick sum can also fall when a process leaves the group. With
// a limit of 300 s and the last change seen at second 40, the answer turns true at the first look
// from second 340 on.
bool TStallWatch::Stalled(std::chrono::steady_clock::time_point now, uint64_t cpuTicks, uint64_t outputStamp)
{
    if (!lastProgress_ || cpuTicks != cpuTicks_ || outputStamp != outputStamp_) {
        lastProgress_ = now;
        cpuTicks_ = cpuTicks;
        outputStamp_ = outputStamp;
        return false;
    }
    return now - *lastProgress_ >= limit_;
}

uint64_t ProcessGroupCpuTicks(int group)
{
    uint64_t ticks = 0;
    std::error_code ec;
    // In Linux's /proc the folders with all-digit names are the processes. One may vanish between
    // the listing and the read, so a failed read skips that process and leaves the rest of the sum
    // intact.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty()
            || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string stat;
        std::error_code readError;
        if (!ReadFileBytes(it->path() / "stat", stat, readError))
            continue; // gone meanwhile
        // The command name (field 2) may hold spaces and parentheses: fields are counted from after
        // its closing parenthesis, field 3 (the state) first.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // For "42 (a b) S 1 42 ..." the rest starts at "S", which is field 3; the parent 1 is
        // field 4 and the process group 42 is field 5.
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        long long pgrp = -1;
        uint64_t sum = 0;
        // Fields 14 to 17 are user time, system time, and the same two for waited-for children.
        // The sum is built before the group is compared, and a record too short to reach field 5
        // leaves pgrp at -1, which matches no real group.
        for (int number = 3; number <= 17 && fields >> field; ++number) {
            if (number == 5)
                pgrp = std::atoll(field.c_str());
            else if (number >= 14)
                sum += uint64_t(std::strtoull(field.c_str(), nullptr, 10));
        }
        if (pgrp == group)
            ticks += sum;
    }
    return ticks;
}

uint64_t FolderStamp(const fs::path& folder)
{
    // FNV-1a over each entry's name, size and modification time.
    uint64_t stamp = 1469598103934665603ull;
    const auto mix = [&stamp](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            stamp ^= static_cast<const unsigned char*>(data)[i];
            stamp *= 1099511628211ull;
        }
    };
    std::error_code ec;
    if (folder.empty() || !fs::exists(folder, ec))
        return 0;
    // A plain file is accepted too: RunProcess stamps its log this way.
    if (fs::is_regular_file(folder, ec)) {
        const uintmax_t size = fs::file_size(folder, ec);
        const auto time = fs::last_write_time(folder, ec).time_since_epoch().count();
        mix(&size, sizeof size);
        mix(&time, sizeof time);
        return stamp;
    }
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Errors on one entry go to a separate code, since the loop ends as soon as `ec` is set. A
        // file deleted during the walk therefore does not cut the stamp short.
        std::error_code entryError;
        const std::string name = it->path().string();
        const uintmax_t size = it->is_regular_file(entryError) ? it->file_size(entryError) : 0;
        const auto time = it->last_write_time(entryError).time_since_epoch().count();
        mix(name.data(), name.size());
        mix(&size, sizeof size);
        mix(&time, sizeof time);
    }
    return stamp;
}

// Polls the child instead of blocking on it, so that progress can be judged meanwhile. `started`
// stays false for an empty argument list or a failed spawn, and exitStatus stays -1 when no status
// could be collected.
TProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::seconds stallLimit,
    const fs::path& log, const fs::path& outputFolder)
{
    TProcessResult result;
    if (argv.empty())
        return result;
    // The pointers lead into the strings of `argv`, which must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    TSpawnSetup setup;
    // A group of its own, so that its progress is the processor time of all its processes, and a
    // hung run is killed with every helper process it started.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    // The group setting is ignored without this flag. Group 0 means the child's own pid becomes
    // the group id, which is why `pid` serves below both for counting ticks and for killing the
    // group.
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP);
    // A child that reads standard input gets end of file at once instead of waiting for a
    // terminal.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added, so descriptor 1 must already be the log here.
    // Sharing one open file also keeps output and errors from overwriting each other.
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] has to be a path already.
    if (posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ) != 0)
        return result;
    result.started = true;
    TStallWatch watch(stallLimit);
    auto nextLook = start;
    int wait = 0;
    for (;;) {
        // With WNOHANG the call answers 0 while the child still runs, and the loop goes on to the
        // progress check.
        const pid_t done = waitpid(pid, &wait, WNOHANG);
        if (done == pid) {
            result.exitStatus = StatusOf(wait);
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        // Progress is looked at about once a second: reading every process's record costs more
        // than waiting for the end.
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextLook) {
            nextLook = now + std::chrono::seconds(1);
            // Without an output folder its stamp is 0, and the combined value is just the log's
            // stamp.
            const uint64_t output = FolderStamp(log) ^ FolderStamp(outputFolder);
            if (watch.Stalled(now, ProcessGroupCpuTicks(pid), output)) {
                result.stalled = true;
                // A negative pid addresses the whole process group, helpers included.
                kill(-pid, SIGKILL);
                // Collects the killed child so that it does not stay behind as a zombie, and fills
                // `wait` for the status below, normally 137.
                while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) { }
                result.exitStatus = StatusOf(wait);
                break;
            }
        }
        // The end of the child is noticed up to about 50 ms late, and the measured seconds include
        // that delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

fs::path FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
    // For "/a:/b" (size 5) `begin` takes the values 0 and 3, then 6, which ends the loop. The `<=`
    // also admits an empty last entry, as in "/a:", which the test below skips.
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(begin, end - begin);
        // Empty and relative entries depend on the current folder and are passed over, so a found
        // path is absolute.
        if (!dir.empty() && dir[0] == '/') {
            const fs::path candidate = fs::path(dir) / name;
            // Folders can pass the X_OK test too, hence the check for a regular file.
            if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate))
                return candidate;
        }
        begin = end + 1;
    }
    return {};
}

fs::path FindSoffice()
{
    // A variable that is set but empty counts as unset. A chosen path is returned without a look
    // at the disk, so a wrong one shows only when it is run.
    if (const char* chosen = std::getenv("VEL_SOFFICE"); chosen && *chosen)
        return chosen;
    return FindOnPath("soffice");
}

std::string FileUrl(const fs::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

namespace {

bool WriteWhole(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    // Closing flushes the buffer, so the state tested afterwards also covers write errors that
    // surface only then. A file that could not be opened answers false as well.
    out.close();
    return bool(out);
}

// LibreOffice's major.minor version ("7.4") as `soffice --version` prints it, or "".
std::string ProductVersion(const fs::path& soffice, const fs::path& log)
{
    // The log doubles as the channel for the answer. RunProcess truncates it at the start, so it
    // holds this run's output alone.
    const TProcessResult run = RunProcess({ soffice.string(), "--version" }, kOutsideProgramStallLimit, log);
    std::string printed;
    std::error_code ec;
    if (!run.started || run.exitStatus != 0 || !ReadFileBytes(log, printed, ec))
        return {};
    std::smatch m;
    if (!std::regex_search(printed, m, std::regex(R"((\d+)\.(\d+)\.\d+)")))
        return {};
    return m[1].str() + "." + m[2].str();
}

// The opening half of a registry item; whoever uses it appends the version and the closing tags.
const char* const kSetupVersionItem = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                                      "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>";

// LibreOffice's version, asked once per program run and LibreOffice program.
std::string CachedProductVersion(const fs::path& soffice, const fs::path& log)
{
    static std::mutex guard;
    static fs::path asked;
    static std::string version;
    // The lock is held while LibreOffice is asked, so a second thread waits for the answer instead
    // of starting the program again.
    const std::lock_guard<std::mutex> lock(guard);
    // Only the last program asked about is remembered. An empty answer is kept too, so a failed
    // query is not repeated for the same program.
    if (asked != soffice) {
        version = ProductVersion(soffice, log);
        asked = soffice;
    }
    return version;
}

// A profile folder LibreOffice has not used yet gets a registry that already records the product
// version, as a user's installed copy has after its first windowed start. Without it every start
// counts as the first after an upgrade and reruns the graphics self-test: about 15 s of processor
// time per start, more than most batches take to convert. A used profile is left as it is.
void SeedProfile(const fs::path& soffice, const fs::path& profileDir)
{
    const fs::path registry = profileDir / "user" / "registrymodifications.xcu";
    std::error_code ec;
    // The registry file is the sign of a used profile. Later batches on the same profile, such as
    // the web pages after the shared text batch, return here without needing the version.
    if (fs::exists(registry, ec))
        return;
    const std::string version = CachedProductVersion(soffice, profileDir / "version.log");
    if (version.empty())
        return; // LibreOffice makes its profile as usual, self-test and all
    fs::create_directories(registry.parent_path(), ec);
    WriteWhole(registry,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
        "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            + std::string(kSetupVersionItem) + version + "</value></prop></item>\n</oor:items>\n");
}

} // namespace

// Seeds the profile, checks every path, then runs the batches in order, adding up their seconds
// and output. An empty list starts no conversion and gives no error as long as LibreOffice is
// found.
TConversion ConvertWithLibreOffice(const std::vector<fs::path>& files, const std::string& target,
    const fs::path& outDir, const fs::path& profileDir, std::chrono::seconds stallLimit)
{
    TConversion conversion;
    const fs::path soffice = FindSoffice();
    if (soffice.empty()) {
        conversion.error = "LibreOffice (soffice) was not found on PATH: install libreoffice-writer-nogui "
                           "(scripts/deps.txt) or point VEL_SOFFICE at it";
        return conversion;
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    fs::create_directories(profileDir, ec);
    SeedProfile(soffice, profileDir);
    // All paths are checked before the first run, so one relative path means that nothing is
    // converted.
    for (const fs::path& file : files) {
        // Absolute paths start with '/', so no file name can pass for an option.
        if (!file.is_absolute()) {
            conversion.error = "not an absolute path: " + file.string();
            return conversion;
        }
    }
    // 450 files make runs of 200, 200 and 50. The first error ends the loop, and what earlier runs
    // wrote stays in `outDir`.
    for (size_t first = 0; first < files.size() && conversion.error.empty();
         first += kMostFilesPerLibreOfficeRun) {
        // Outputs are named after the input's stem and share one folder, so inputs need distinct
        // stems; the callers' flat names provide them.
        std::vector<std::string> argv = { soffice.string(), "--headless", "--norestore", "--nologo",
            "--nodefault", "--nolockcheck", "-env:UserInstallation=" + FileUrl(profileDir), "--convert-to",
            target, "--outdir", outDir.string() };
        const size_t last = std::min(files.size(), first + kMostFilesPerLibreOfficeRun);
        for (size_t i = first; i < last; ++i)
            argv.push_back(files[i].string());
        const fs::path log = profileDir / "soffice.log";
        const TProcessResult run = RunProcess(argv, stallLimit, log, outDir);
        conversion.seconds += run.seconds;
        std::string printed;
        std::error_code readError;
        // Every run truncates the same log file, so its text must be gathered before the next one
        // starts.
        ReadFileBytes(log, printed, readError);
        conversion.log += printed;
        // The order matters: a run that never started or was killed also has a nonzero status, and
        // the last test would hide the real cause.
        if (!run.started)
            conversion.error = "could not start " + soffice.string();
        else if (run.stalled)
            conversion.error = "LibreOffice made no progress for " + std::to_string(stallLimit.count())
                + " s (no processor time, no new output) after " + std::to_string(int(run.seconds))
                + " s and was stopped";
        else if (run.exitStatus != 0)
            conversion.error = "LibreOffice ended with status " + std::to_string(run.exitStatus);
    }
    return conversion;
}

namespace {

// Converts a one-line RTF to PDF in the profile.
TProcessResult OneLineConversion(const fs::path& soffice, const fs::path& profileDir)
{
    const fs::path work = profileDir / "one-line";
    std::error_code ec;
    fs::create_directories(work, ec);
    const fs::path source = work / "one-line.rtf";
    WriteWhole(source, R"({\rtf1 one line\par})");
    // The log lies inside the output folder `work`, and a growing log or a new PDF both count as
    // progress.
    return RunProcess({ soffice.string(), "--headless", "--norestore", "--nologo", "--nodefault",
                          "--nolockcheck", "-env:UserInstallation=" + FileUrl(profileDir), "--convert-to",
                          "pdf", "--outdir", work.string(), source.string() },
        kOutsideProgramStallLimit, work / "soffice.log", work);
}

} // namespace

// Creates the profile if needed, adds the version to its registry, then converts once more to see
// whether the self-test log changes. Every failure sets `error` and answers -1.
double PrepareLibreOfficeProfile(const fs::path& soffice, const fs::path& profileDir, std::string& error)
{
    std::error_code ec;
    fs::create_directories(profileDir, ec);
    const std::string version = ProductVersion(soffice, profileDir / "version.log");
    if (version.empty()) {
        error = "could not read LibreOffice's version from " + soffice.string() + " --version";
        return -1;
    }
    const fs::path registry = profileDir / "user" / "registrymodifications.xcu";
    // The outcome of this run is not looked at; the registry read below decides whether a profile
    // was made.
    if (!fs::exists(registry, ec))
        OneLineConversion(soffice, profileDir); // makes the profile (and runs the self-test once)
    std::string text;
    if (!ReadFileBytes(registry, text, ec)) {
        error = "LibreOffice made no profile registry in " + profileDir.string();
        return -1;
    }
    // A registry that already holds the item is not rewritten, so preparing the same profile again
    // goes straight to the check conversion.
    if (text.find("oor:name=\"ooSetupLastVersion\"") == std::string::npos) {
        const size_t end = text.rfind("</oor:items>");
        if (end == std::string::npos) {
            error = "the profile registry " + registry.string() + " has no item list";
            return -1;
        }
        // Inserting in front of the last closing tag keeps the new item inside the list.
        text.insert(end, kSetupVersionItem + version + "</value></prop></item>\n");
        if (!WriteWhole(registry, text)) {
            error = "could not write " + registry.string();
            return -1;
        }
    }
    const fs::path selfTestLog = profileDir / "user" / "GraphicsRenderTests.log";
    // A missing log gives a default time, so a log that first appears during the check conversion
    // also counts as a change.
    const auto stamp = [&] {
        return fs::exists(selfTestLog, ec) ? fs::last_write_time(selfTestLog, ec) : fs::file_time_type {};
    };
    // Taken only after the profile exists, because the conversion that makes it may write the
    // self-test log itself.
    const fs::file_time_type before = stamp();
    const TProcessResult run = OneLineConversion(soffice, profileDir);
    if (!run.started || run.stalled || run.exitStatus != 0) {
        error = "LibreOffice failed the one-line check conversion";
        return -1;
    }
    if (stamp() != before) {
        error = "LibreOffice still ran its graphics self-test in " + profileDir.string();
        return -1;
    }
    // Only the check conversion is timed; the version query and the making of the profile are left
    // out.
    return run.seconds;
}

} // namespace vel::test
