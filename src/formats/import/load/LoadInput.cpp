/*
 * Feeds readers the bytes between pos and end, taken whole from memory or in chunks from a file
 * descriptor. An Init call comes first; Refill then slides the window forward, passes only the new
 * bytes through the filter and decides whether the input has ended. A place in the source is the
 * bytes consumed before the window plus the distance into it.
 */
#include "formats/import/load/LoadInput.h"

#include "formats/import/load/ImportTexts.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/Progress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vel {

void TLoadInput::InitMemory(const uint8_t* data, size_t size)
{
    // Null data points at this static array, so pos and end are valid, equal pointers for empty
    // input.
    static const uint8_t kEmpty[4] = {};
    base_ = pos = data ? data : kEmpty;
    end = pos + (data ? size : 0);
    consumed_ = 0;
    sourceSize_ = int64_t(data ? size : 0);
    eof_ = true;
    fd_ = -1;
    claimBeyondEnd_ = false;
}

void TLoadInput::InitFile(int fd, int64_t size, std::filesystem::path name)
{
    fd_ = fd;
    sourceSize_ = size;
    name_ = std::move(name);
    consumed_ = 0;
    buffer_.assign(kChunk + kLookAhead + 4, 0);
    base_ = pos = end = buffer_.data();
    eof_ = size <= 0;
    claimBeyondEnd_ = false;
}

void TLoadInput::Refill()
{
    if (eof_ || fd_ < 0)
        return;
    const size_t used = size_t(pos - base_);
    const size_t rest = size_t(end - pos);
    consumed_ += int64_t(used);
    // For a 40000-byte file with 10 bytes unread after the first full chunk, consumed_ becomes
    // 32758 and left is 7232.
    const int64_t left = sourceSize_ - consumed_ - int64_t(rest);
    const size_t want = size_t(std::clamp<int64_t>(left, 0, int64_t(kChunk)));
    // The rest may sit inside the buffer itself: move it to the front before growing.
    std::vector<uint8_t> keep(pos, end);
    if (buffer_.size() < rest + want + 4)
        buffer_.resize(rest + want + 4);
    std::copy(keep.begin(), keep.end(), buffer_.begin());
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd_, buffer_.data() + rest + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ShowMessageBoxFmtW(
                ImportText(txt::kErrorReadingFile), name_.u16string(), TMessageKind::Error, mbOK);
            throw ELoadAbort();
        }
        if (n == 0)
            break; // the file became shorter while we read it
        got += size_t(n);
    }
    if (filter_ && got > 0)
        filter_->Filter(buffer_.data() + rest, got, consumed_ + int64_t(rest));
    base_ = pos = buffer_.data();
    end = pos + rest + got;
    // Four zero bytes follow end, outside the range that Available counts; the buffer sizes above
    // reserve room for them.
    std::memset(buffer_.data() + rest + got, 0, 4);
    if (got < want || consumed_ + int64_t(rest + got) >= sourceSize_)
        eof_ = true;
    if (progress_)
        Progress().Step(consumed_);
}

bool TLoadInput::Rewind()
{
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return false;
    consumed_ = 0;
    base_ = pos = end = buffer_.data();
    eof_ = sourceSize_ <= 0;
    claimBeyondEnd_ = false;
    return true;
}

void TLoadInput::Skip(uint64_t n)
{
    while (n > 0) {
        RefillIfNeeded();
        // Nothing left even after a refill means the source is exhausted, so an n beyond it cannot
        // loop forever.
        if (pos >= end)
            return;
        const size_t take = size_t(std::min<uint64_t>(n, uint64_t(end - pos)));
        pos += take;
        n -= take;
    }
}

} // namespace vel
