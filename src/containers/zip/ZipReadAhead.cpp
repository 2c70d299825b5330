/*
 * Hands the inflated ends of an archive entry from a worker to a reader through one list of
 * requests guarded by a mutex. RequestEntryEnds adds a pending request, FulfilEntryEnds inflates
 * it outside the lock and stores the answer, and TakeEntryEnds waits for that answer and removes
 * the request. A pending request must be followed by FulfilEntryEnds or DropEntryEnds, or a reader
 * asking for it would wait without end.
 */
#include "containers/zip/ZipReadAhead.h"

#include "containers/zip/ZipReader.h"

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <unistd.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

struct TRequest {
    uint64_t id = 0;
    fs::path file;
    TFileIdentity identity;
    size_t headBytes = 0;
    size_t tailBytes = 0;
    size_t minEntryBytes = 0;
    size_t maxEntryBytes = 0;
    // Leaves Pending once, under the mutex and together with the ends, so a reader that sees Ready
    // also sees the bytes.
    enum class TState { Pending, Ready, Failed } state = TState::Pending;
    TEntryEnds ends;
};

struct TReadAhead {
    std::mutex mutex;
    std::condition_variable done;
    std::list<TRequest> requests;
    uint64_t nextId = 1;
};

TReadAhead& ReadAhead()
{
    static TReadAhead readAhead;
    return readAhead;
}

// The ends of the largest XML entry of at least `minEntryBytes` of the file, when it is still the
// version asked about.
std::optional<TEntryEnds> InflateEnds(const TRequest& request)
{
    // Never waits: a named pipe put in the file's place opens without a writer.
    const int fd = ::open(request.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<TEntryEnds> ends;
    // Built from a bare descriptor, the zip does not own it, which is why it is closed below. The
    // mapping outlives that close.
    TUnpackedZip zip(fd, {});
    // The identity comes from the opened descriptor, so a file replaced since the request is
    // noticed here.
    if (zip.Identity() == request.identity) {
        // This is the read-ahead itself: it must not wait for its own answer.
        zip.UseReadAhead(false);
        const TZipEntry* largest = nullptr;
        for (int i = 0; i < zip.Count(); ++i) {
            const TZipEntry& entry = zip.Entry(i);
            if (entry.size >= request.minEntryBytes && entry.size <= request.maxEntryBytes
                && entry.name.ends_with(".xml") && (!largest || entry.size > largest->size))
                largest = &entry;
        }
        TEntryEnds found;
        if (largest
            && zip.ReadEntryEnds(*largest, request.headBytes, request.tailBytes, found.head, found.tail)) {
            found.entryName = largest->name;
            ends = std::move(found);
        }
    }
    ::close(fd);
    return ends;
}

} // namespace

bool RequestEntryEnds(
    const fs::path& file, size_t headBytes, size_t tailBytes, size_t minEntryBytes, size_t maxEntryBytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    const std::optional<TFileIdentity> identity = FileIdentityOf(file);
    // A cheap test before any inflating: for a minimum entry of 1048576 bytes, the archive must
    // have at least 16384.
    if (!identity || identity->size < int64_t(minEntryBytes / 64))
        return false;
    TReadAhead& readAhead = ReadAhead();
    std::lock_guard lock(readAhead.mutex);
    TRequest& request = readAhead.requests.emplace_back();
    request.id = readAhead.nextId++;
    request.file = file;
    request.identity = *identity;
    request.headBytes = headBytes;
    request.tailBytes = tailBytes;
    request.minEntryBytes = minEntryBytes;
    request.maxEntryBytes = maxEntryBytes;
    return true;
}

void FulfilEntryEnds()
{
    TReadAhead& readAhead = ReadAhead();
    for (;;) {
        TRequest pending;
        {
            std::lock_guard lock(readAhead.mutex);
            const auto it = std::find_if(readAhead.requests.begin(), readAhead.requests.end(),
                [](const TRequest& r) { return r.state == TRequest::TState::Pending; });
            if (it == readAhead.requests.end())
                return;
            // The lock is let go before inflating, so that other threads can add, look up or drop
            // requests meanwhile.
            pending = *it; // nothing inflated yet: a copy of the question
        }
        std::optional<TEntryEnds> ends = InflateEnds(pending);
        {
            std::lock_guard lock(readAhead.mutex);
            // Looked up again by id, since the request may have been erased while the lock was
            // free; then the answer is discarded.
            for (TRequest& request : readAhead.requests)
                if (request.id == pending.id) {
                    request.state = ends ? TRequest::TState::Ready : TRequest::TState::Failed;
                    if (ends)
                        request.ends = std::move(*ends);
                }
        }
        // One condition serves all requests, so every waiting reader is woken and checks its own.
        readAhead.done.notify_all();
    }
}

bool TakeEntryEnds(const TFileIdentity& file, std::string_view entryName, size_t headBytes, size_t tailBytes,
    std::vector<uint8_t>& head, std::vector<uint8_t>& tail)
{
    TReadAhead& readAhead = ReadAhead();
    std::unique_lock lock(readAhead.mutex);
    const auto matching = [&] {
        return std::find_if(readAhead.requests.begin(), readAhead.requests.end(), [&](const TRequest& r) {
            return r.identity == file && r.headBytes == headBytes && r.tailBytes == tailBytes;
        });
    };
    auto it = matching();
    if (it == readAhead.requests.end())
        return false;
    readAhead.done.wait(lock, [&] {
        // Searched anew at each wake-up: the list may have been cleared during the wait, leaving
        // the old iterator invalid.
        it = matching();
        return it == readAhead.requests.end() || it->state != TRequest::TState::Pending;
    });
    if (it == readAhead.requests.end())
        return false;
    // The request did not know which entry would be largest, so the name is compared only now. On
    // a mismatch or a failed request the output vectors stay untouched, the request is still
    // erased, and the reader inflates the entry itself.
    const bool taken = it->state == TRequest::TState::Ready && it->ends.entryName == entryName;
    if (taken) {
        head = std::move(it->ends.head);
        tail = std::move(it->ends.tail);
    }
    readAhead.requests.erase(it);
    return taken;
}

void DropEntryEnds()
{
    TReadAhead& readAhead = ReadAhead();
    {
        // A request being inflated goes too: its answer finds it gone.
        std::lock_guard lock(readAhead.mutex);
        readAhead.requests.clear();
    }
    // Wakes readers still waiting, which then find their request gone and return false.
    readAhead.done.notify_all();
}

} // namespace vel
