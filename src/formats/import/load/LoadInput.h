// The buffered input every reader scans: a window of at most 32 KB of new data over a file, or the
// whole of a memory block. Readers look at the bytes between `pos` and `end` and ask for a refill once
// fewer than kLookAhead unread bytes remain, so short look-aheads need no check against the file.
// The input never writes into a caller's memory block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <vector>

namespace vel {

// Ends reading at once after the user has been told why (a read error box, a cancelled question);
// the reader catches it and reports failure without a further message.
class ELoadAbort : public std::exception {
public:
    const char* what() const noexcept override { return "load aborted"; }
};

// Works on the bytes of a file as they are read, before any reader sees them (the password-protected
// format deciphers here). `offset` is the place of `data` in the source; a filter may end the load
// with ELoadAbort.
class ILoadInputFilter {
public:
    virtual ~ILoadInputFilter() = default;
    virtual void Filter(uint8_t* data, size_t size, int64_t offset) = 0;
};

class TLoadInput {
public:
    static constexpr size_t kChunk = 32768;
    static constexpr size_t kLookAhead = 64;

    // The whole block is the input; end of input is set at once.
    void InitMemory(const uint8_t* data, size_t size);
    // Reads from an open file of `size` bytes; nothing is read until the first Refill.
    void InitFile(int fd, int64_t size, std::filesystem::path name);
    // Moves the unread rest to the buffer's start and reads up to kChunk more bytes behind it. A read
    // error shows "Error reading file "%s"." and throws ELoadAbort. Nothing at the end of input.
    void Refill();
    void RefillIfNeeded()
    {
        if (!eof_ && size_t(end - pos) < kLookAhead)
            Refill();
    }
    // Back to the file's start with an empty buffer (files only).
    bool Rewind();

    bool AtEnd() const { return pos >= end && eof_; }
    bool EndOfInput() const { return eof_; }
    size_t Available() const { return size_t(end - pos); }
    // Bytes of the source before `pos`.
    int64_t Offset() const { return consumed_ + (pos - base_); }
    int64_t SourceSize() const { return sourceSize_; }
    bool IsFile() const { return fd_ >= 0; }
    // Steps over up to n bytes, refilling as needed; stops early at the end of the input.
    void Skip(uint64_t n);
    // Reports the bytes read so far to the progress display after every refill.
    void SetProgress(bool on) { progress_ = on; }
    bool ShowsProgress() const { return progress_; }
    // Passes every block read from now on through the filter (files only; null: none).
    void SetFilter(ILoadInputFilter* filter) { filter_ = filter; }
    // The input ends after `size` bytes of the file (a trailer the readers never see).
    void LimitSourceSize(int64_t size) { sourceSize_ = size; }
    // A length in the input claimed more bytes than the input still held; the reader that met it
    // noted it here, and the load tells the user the file is damaged.
    void NoteClaimBeyondEnd() { claimBeyondEnd_ = true; }
    bool ClaimedBeyondEnd() const { return claimBeyondEnd_; }

    const uint8_t* pos = nullptr;
    const uint8_t* end = nullptr;

private:
    const uint8_t* base_ = nullptr; // start of the buffered window
    std::vector<uint8_t> buffer_;
    int64_t consumed_ = 0;
    int64_t sourceSize_ = 0;
    bool eof_ = true;
    bool progress_ = false;
    ILoadInputFilter* filter_ = nullptr;
    bool claimBeyondEnd_ = false;
    int fd_ = -1;
    std::filesystem::path name_;
};

} // namespace vel
