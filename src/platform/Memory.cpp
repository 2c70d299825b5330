#include "platform/Memory.h"

#include <algorithm>

namespace vel {

void TMemory::SetSize(size_t size)
{
    data_.resize(size);
    pos_ = std::min(pos_, size);
}

void TMemory::Clear()
{
    data_.clear();
    pos_ = 0;
}

void TMemory::Write(const void* src, size_t count)
{
    if (count == 0)
        return;
    const size_t end = pos_ + count;
    if (end > data_.capacity())
        data_.reserve(std::max(end, data_.capacity() * 2));
    if (pos_ == data_.size()) {
        // Appending, the common case: the bytes are copied in once rather than zeroed and copied.
        const auto* bytes = static_cast<const uint8_t*>(src);
        data_.insert(data_.end(), bytes, bytes + count);
        pos_ = end;
        return;
    }
    if (end > data_.size())
        data_.resize(end);
    std::memcpy(data_.data() + pos_, src, count);
    pos_ = end;
}

void TMemory::Append(const void* src, size_t count)
{
    pos_ = data_.size();
    Write(src, count);
}

void TMemory::Insert(size_t offset, const void* src, size_t count)
{
    offset = std::min(offset, data_.size());
    const auto* bytes = static_cast<const uint8_t*>(src);
    data_.insert(data_.begin() + std::ptrdiff_t(offset), bytes, bytes + count);
    if (pos_ >= offset)
        pos_ += count;
}

void TMemory::Erase(size_t offset, size_t count)
{
    if (offset >= data_.size())
        return;
    count = std::min(count, data_.size() - offset);
    data_.erase(data_.begin() + std::ptrdiff_t(offset), data_.begin() + std::ptrdiff_t(offset + count));
    if (pos_ > offset)
        pos_ = pos_ >= offset + count ? pos_ - count : offset;
}

size_t TMemory::Read(void* dst, size_t count)
{
    const size_t n = std::min(count, data_.size() - pos_);
    if (n)
        std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

bool TMemory::ReadExact(void* dst, size_t count)
{
    if (data_.size() - pos_ < count)
        return false;
    Read(dst, count);
    return true;
}

} // namespace vel
