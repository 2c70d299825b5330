/*
 * Makes private temp files, reads whole files and replaces files atomically. A TAtomicFileWriter
 * fills a temp file beside the target; Commit gives it the final mode, syncs it and renames it
 * over the target. When the thread's current TSyncBatch covers the target, Commit passes the
 * descriptor and temp path to the batch's worker thread, which syncs, closes and renames in queue
 * order. Batches chain through a thread-local pointer, so they must end in reverse order of
 * creation, on the thread that made them.
 */
#include "platform/Files.h"

#include "platform/Random.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vel {

namespace {

std::mutex gTempMutex;
fs::path gTempFolder;

// The one pending injected fault (tests only).
struct TFileFault {
    bool armed = false;
    TFileStep step = TFileStep::Open;
    int error = 0;
};
TFileFault gFault;

// True (with the error) when a fault was injected for this step; the fault is then used up.
bool TakeFault(TFileStep step, std::error_code& error)
{
    if (!gFault.armed || gFault.step != step)
        return false;
    // Disarmed before returning, so a second attempt at the same step goes through.
    gFault.armed = false;
    error = std::error_code(gFault.error, std::generic_category());
    return true;
}

bool IsPrivateFolderOfOurs(const fs::path& folder)
{
    struct stat st { };
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    // lstat does not follow links, so a symbolic link of that name fails S_ISDIR. The mask 077
    // covers the group and other bits: mode 0700 passes, 0750 does not.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

fs::path SystemTempRoot()
{
    const char* env = std::getenv("TMPDIR");
    if (env && *env && fs::is_directory(env))
        return env;
    return "/tmp";
}

fs::path MakePrivateTempFolder()
{
    const fs::path root = SystemTempRoot();
    const fs::path preferred = root / ("velmoria-" + std::to_string(geteuid()));
    // EEXIST is the normal case once the folder has been made, so it is accepted here, but the
    // ownership and mode check decides whether the folder is used.
    if (mkdir(preferred.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolderOfOurs(preferred))
            return preferred;
    }
    // The usual name is taken by someone else or has loose permissions: never use it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = root / ("velmoria-" + std::to_string(geteuid()) + "-" + RandomName(10));
        if (mkdir(candidate.c_str(), 0700) == 0)
            return candidate;
    }
    throw std::system_error(errno, std::generic_category(), "cannot create a private temp folder");
}

// A rename changes the folder, not the file, so syncing the file alone does not make its new name
// survive a crash. A folder that cannot be opened is skipped silently.
void SyncFolder(const fs::path& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Head of this thread's chain of batches; each batch keeps the previous head in outer_.
thread_local TSyncBatch* tCurrentSyncBatch = nullptr;

} // namespace

const fs::path& PrivateTempFolder()
{
    std::lock_guard lock(gTempMutex);
    // Checked again on each call, so a folder that was deleted or opened to others in the meantime
    // is replaced.
    if (gTempFolder.empty() || !IsPrivateFolderOfOurs(gTempFolder))
        gTempFolder = MakePrivateTempFolder();
    return gTempFolder;
}

void SetPrivateTempFolderForTesting(const fs::path& folder)
{
    std::lock_guard lock(gTempMutex);
    gTempFolder = folder;
    if (!folder.empty()) {
        fs::create_directories(folder);
        // Without mode 0700 PrivateTempFolder would reject this folder and make its own.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
}

fs::path CreateUniqueFile(std::string_view prefix, std::string_view suffix, const fs::path& folder)
{
    const fs::path dir = folder.empty() ? PrivateTempFolder() : folder;
    for (int attempt = 0; attempt < 64; ++attempt) {
        fs::path candidate = dir / (std::string(prefix) + RandomName(12) + std::string(suffix));
        // O_EXCL makes the check for an existing name and the creation one step. A taken name
        // leads to another try; other errors throw at once.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot create " + candidate.string());
    }
    throw std::system_error(EEXIST, std::generic_category(), "no free temp file name");
}

bool ReadFileBytes(const fs::path& file, std::string& out, std::error_code& ec)
{
    // Read with the system's calls rather than a stream: a stream's buffer throws on a read error
    // (a failing disk, a process record that went away while read), where a caller expects false.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = std::error_code(errno ? errno : ENOENT, std::generic_category());
        return false;
    }
    // A failed open leaves out as it was, while a later read error leaves the part read so far in
    // it.
    out.clear();
    struct stat info { };
    // The size only reserves memory. Files under /proc report size 0 and are still read whole,
    // because the loop runs until read returns 0.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        out.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, size_t(got));
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        ec = std::error_code(errno, std::generic_category());
        ::close(fd);
        return false;
    }
    ::close(fd);
    ec.clear();
    return true;
}

std::string ReadFileBytes(const fs::path& file)
{
    std::string out;
    std::error_code ec;
    if (!ReadFileBytes(file, out, ec))
        throw std::system_error(ec, "cannot read " + file.string());
    return out;
}

void InjectFileFault(TFileStep step, int error)
{
    gFault = TFileFault { true, step, error };
}

void ClearFileFault()
{
    gFault = TFileFault {};
}

// A failure here is kept in error_ rather than thrown; Write and Commit then return false.
TAtomicFileWriter::TAtomicFileWriter(fs::path target)
    : target_(std::move(target))
{
    if (TakeFault(TFileStep::Open, error_))
        return;
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // The temp file shares the target's folder because rename cannot cross file systems. For
    // notes.rtf the name starts with .notes.rtf. and ends with a random part and .tmp.
    const std::string stem = "." + target_.filename().string() + ".";
    for (int attempt = 0; attempt < 64; ++attempt) {
        fs::path candidate = folder / (stem + RandomName(8) + ".tmp");
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            tempPath_ = candidate;
            break;
        }
        if (errno != EEXIST) {
            error_ = std::error_code(errno, std::generic_category());
            return;
        }
    }
    if (fd_ < 0 && !error_)
        error_ = std::make_error_code(std::errc::file_exists);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    Abandon();
}

bool TAtomicFileWriter::Write(const void* data, size_t size)
{
    if (error_ || fd_ < 0)
        return false;
    if (TakeFault(TFileStep::Write, error_))
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    // write may take fewer bytes than asked: if 60 of 100 are taken, the next round offers the
    // remaining 40.
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = std::error_code(errno, std::generic_category());
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool TAtomicFileWriter::Commit()
{
    if (error_ || fd_ < 0)
        return false;
    // Keep the permissions of the file we replace; a new file gets the usual 0666 & ~umask.
    struct stat st { };
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 a new file gets 0644.
        mode = 0666 & ~mask;
    }
    if (TakeFault(TFileStep::Flush, error_))
        return false;
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    TSyncBatch* batch = TSyncBatch::Current();
    if (batch && batch->TakesOver(target_)) {
        if (::fchmod(fd_, mode) != 0) {
            error_ = std::error_code(errno, std::generic_category());
            return false;
        }
        if (TakeFault(TFileStep::Rename, error_))
            return false;
        // The worker now owns the descriptor and the temp file. Both fields are reset so that the
        // destructor neither closes nor unlinks them. True here means handed over; a later error
        // lands in the worker's failures.
        batch->HandOver(fd_, std::move(tempPath_), target_);
        batch->AddFolder(folder);
        fd_ = -1;
        tempPath_.clear();
        return true;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content. The mode is set first so the target never appears with the temp file's
    // 0600.
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        error_ = std::error_code(errno, std::generic_category());
        return false;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        error_ = std::error_code(errno, std::generic_category());
        return false;
    }
    fd_ = -1;
    if (TakeFault(TFileStep::Rename, error_))
        return false;
    // On failure tempPath_ stays set, so Abandon still removes the temp file.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error_ = std::error_code(errno, std::generic_category());
        return false;
    }
    tempPath_.clear();
    // Make the rename itself durable, now or when the batch of writes this one belongs to ends.
    if (batch)
        batch->AddFolder(folder);
    else
        SyncFolder(folder);
    return true;
}

// Can run repeatedly and does nothing after a successful Commit. Afterwards Write and Commit
// return false because fd_ is -1.
void TAtomicFileWriter::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

// The files handed over by one batch, finished in order by one thread.
struct TSyncBatch::TWorker {
    struct TJob {
        int fd;
        fs::path temp;
        fs::path target;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<TJob> jobs;
    // True while a job has left the queue but is unfinished, so an empty queue alone does not mean
    // idle.
    bool busy = false;
    bool stop = false;
    std::vector<TFailure> failures;
    // Declared last, because the thread starts at once and uses the members above, which must
    // already be built.
    std::thread thread;

    TWorker()
        : thread([this] { Run(); })
    {
    }
    // Queued jobs are still finished: Run returns only when the queue is empty.
    ~TWorker()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (jobs.empty())
                return;
            TJob job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            // The lock is dropped during the disk work, so HandOver does not wait for a sync.
            lock.unlock();
            std::error_code error;
            if (::fsync(job.fd) != 0)
                error = std::error_code(errno, std::generic_category());
            // Close runs even after a failed sync, and the first error is the one kept. Any error
            // skips the rename, leaving the old target in place.
            if (::close(job.fd) != 0 && !error)
                error = std::error_code(errno, std::generic_category());
            if (!error && ::rename(job.temp.c_str(), job.target.c_str()) != 0)
                error = std::error_code(errno, std::generic_category());
            if (error)
                ::unlink(job.temp.c_str());
            lock.lock();
            busy = false;
            // Recorded before idle is signalled, so whoever waits finds the failure in the list.
            if (error)
                failures.push_back({ job.target, error });
            if (jobs.empty())
                idle.notify_all();
        }
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return jobs.empty() && !busy; });
    }
};

TSyncBatch::TSyncBatch(fs::path folder)
    : outer_(tCurrentSyncBatch)
    , folder_(std::move(folder).lexically_normal())
{
    tCurrentSyncBatch = this;
}

TSyncBatch::~TSyncBatch()
{
    Settle();
    tCurrentSyncBatch = outer_;
    if (outer_) {
        // The set drops duplicates, so a folder written by both batches is synced once, when the
        // outer one finishes.
        outer_->folders_.merge(folders_);
        return;
    }
    Finish();
}

// Compares whole path parts by text alone: /a/docs covers /a/docs/x.txt but not /a/docs2/x.txt.
// Links are not resolved, and a relative folder does not match an absolute target.
bool TSyncBatch::TakesOver(const fs::path& target) const
{
    // A batch without a folder uses no worker and only gathers folder syncs.
    if (folder_.empty())
        return false;
    const fs::path normal = target.lexically_normal();
    auto it = normal.begin();
    for (auto part = folder_.begin(); part != folder_.end(); ++part, ++it) {
        if (part->empty())
            continue; // the empty last part of a folder written with a trailing separator
        if (it == normal.end() || *it != *part)
            return false;
    }
    return true;
}

void TSyncBatch::HandOver(int fd, fs::path temp, fs::path target)
{
    // The thread starts with the first file handed over.
    if (!worker_)
        worker_ = std::make_unique<TWorker>();
    {
        std::lock_guard lock(worker_->mutex);
        worker_->jobs.push_back({ fd, std::move(temp), std::move(target) });
    }
    worker_->wake.notify_one();
}

void TSyncBatch::AddFolder(const fs::path& folder)
{
    folders_.insert(folder);
}

void TSyncBatch::Settle()
{
    if (worker_)
        worker_->Wait();
}

std::vector<TSyncBatch::TFailure> TSyncBatch::Finish()
{
    // The renames must come before the folder syncs, which would otherwise miss names put in place
    // later.
    Settle();
    std::vector<TFailure> failures;
    if (worker_) {
        std::lock_guard lock(worker_->mutex);
        failures.swap(worker_->failures);
    }
    for (const fs::path& folder : folders_)
        SyncFolder(folder);
    // Emptied so that a second Finish, such as the destructor's, does not sync the same folders
    // again.
    folders_.clear();
    return failures;
}

TSyncBatch* TSyncBatch::Current()
{
    return tCurrentSyncBatch;
}

bool WriteFileAtomic(const fs::path& target, std::span<const uint8_t> bytes, std::error_code& ec)
{
    // Empty input still replaces the target, with an empty file. On failure the writer's
    // destructor removes the temp file.
    TAtomicFileWriter writer(target);
    if (writer.Write(bytes.data(), bytes.size()) && writer.Commit()) {
        ec.clear();
        return true;
    }
    ec = writer.Error();
    return false;
}

} // namespace vel
