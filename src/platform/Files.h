// File-system primitives the rest of the program stands on: the private temp folder, unpredictable
// temp files, and the atomic write that never destroys the previous file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// The per-user private temp folder: $TMPDIR (or /tmp) / "velmoria-<uid>", mode 0700, owned by us.
// Created on first use. A folder of that name owned by someone else, or open to others, is not
// used: a fresh private folder with a random suffix is made instead.
const fs::path& PrivateTempFolder();
// Tests point the temp folder elsewhere (an empty path goes back to the default).
void SetPrivateTempFolderForTesting(const fs::path& folder);

// Makes a new empty file with an unpredictable name `<prefix><random><suffix>` in `folder`
// (the private temp folder when empty), created with O_EXCL and mode 0600. Throws on failure.
fs::path CreateUniqueFile(std::string_view prefix, std::string_view suffix, const fs::path& folder = {});

// Reads a whole file; false (with the error) when it cannot be read.
bool ReadFileBytes(const fs::path& file, std::string& out, std::error_code& ec);
std::string ReadFileBytes(const fs::path& file); // throws std::system_error

// The steps of an atomic write, for fault injection.
enum class TFileStep : uint8_t { Open, Write, Flush, Rename };
// Makes the next atomic write fail at the step with the error (ENOSPC, EACCES ...), once; tests use it
// to prove that a failure at any step leaves the old file as it was. ClearFileFault drops a fault
// that was never reached.
void InjectFileFault(TFileStep step, int error);
void ClearFileFault();

// Writes a file so that readers see either the old content or the new, never a mix, and a failure
// leaves the old file byte-identical: a temp file in the same folder is written, flushed and
// renamed over the target. The permissions of an existing target are kept.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(fs::path target);
    ~TAtomicFileWriter(); // abandons the temp file unless Commit succeeded
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // False once any write has failed; the error stays in Error().
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, syncs and renames. False (target untouched) when anything failed. Inside a TSyncBatch
    // that takes the file over, the sync and the rename are left to its worker, which reports failures.
    bool Commit();
    void Abandon();

    const std::error_code& Error() const { return error_; }
    const fs::path& TempPath() const { return tempPath_; }

private:
    fs::path target_;
    fs::path tempPath_;
    int fd_ = -1;
    std::error_code error_;
};

// One-shot form of TAtomicFileWriter; returns false and sets ec on failure.
bool WriteFileAtomic(const fs::path& target, std::span<const uint8_t> bytes, std::error_code& ec);
inline bool WriteFileAtomic(const fs::path& target, std::string_view text, std::error_code& ec)
{
    return WriteFileAtomic(target, { reinterpret_cast<const uint8_t*>(text.data()), text.size() }, ec);
}

// While one is alive on this thread, atomic writes leave the sync of the folder they renamed their file
// into to it, and it syncs each such folder once when it finishes: a run that writes many files into a
// few folders waits for a folder sync per folder rather than per file. A file written under the
// batch's own folder is also finished by a worker thread while the caller goes on (its data synced,
// then renamed over the target, so the old file stays whole until the new one is safely written);
// Finish waits for those and reports the ones that failed. Files elsewhere (temporary files a save
// reads back) are finished at once as usual.
class TSyncBatch {
public:
    explicit TSyncBatch(fs::path folder = {});
    ~TSyncBatch(); // finishes (nested batches hand their folders to the outer one)
    TSyncBatch(const TSyncBatch&) = delete;
    TSyncBatch& operator=(const TSyncBatch&) = delete;

    struct TFailure {
        fs::path Target;
        std::error_code Error;
    };
    // Waits until every file handed to the worker is in place (or has failed, leaving its target as
    // it was), then syncs the folders written into. Answers the failures since the last call.
    std::vector<TFailure> Finish();
    // Waits until every file handed to the worker is in place, for a caller about to read one back.
    void Settle();

    // The innermost batch of this thread, or null.
    static TSyncBatch* Current();

private:
    friend class TAtomicFileWriter;
    struct TWorker;
    bool TakesOver(const fs::path& target) const;
    void HandOver(int fd, fs::path temp, fs::path target);
    void AddFolder(const fs::path& folder);

    TSyncBatch* outer_ = nullptr;
    fs::path folder_;
    std::unique_ptr<TWorker> worker_;
    std::set<fs::path> folders_;
};

} // namespace vel
