/*
 * Manages a block that lives either in the record's own 20 bytes or on the heap, with onHeap_
 * deciding which fields hold the size and position. Grow is the one place that allocates, and a
 * block that has gone to the heap stays there, even after Clear, until it is freed or taken by a
 * move. The position is kept at or below the size, and Read and ReadExact rely on that when they
 * subtract one from the other.
 */
#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace vel {

TMemory::TMemory(std::span<const uint8_t> bytes)
{
    Grow(bytes.size());
    if (!bytes.empty())
        std::memcpy(Data(), bytes.data(), bytes.size());
    SetSize32(bytes.size());
}

TMemory::TMemory(const TMemory& other)
    : TMemory(other.Bytes())
{
    SetPos(other.Position());
}

TMemory::TMemory(TMemory&& other) noexcept
{
    // There is nothing to free first, because the new record starts out local and empty.
    TakeFrom(other);
}

TMemory& TMemory::operator=(const TMemory& other)
{
    if (this != &other) {
        const size_t size = other.Size();
        // With size and position at zero, Grow copies none of the old content, which is about to
        // be overwritten.
        SetPos(0);
        SetSize32(0);
        Grow(size);
        if (size)
            std::memcpy(Data(), other.Data(), size);
        SetSize32(size);
        SetPos(other.Position());
    }
    return *this;
}

TMemory& TMemory::operator=(TMemory&& other) noexcept
{
    if (this != &other) {
        FreeHeap();
        TakeFrom(other);
    }
    return *this;
}

// Takes over the raw bytes, whether they are content or a block address, so the target must no
// longer own a heap block. Resetting the source's onHeap_ keeps two records from freeing the same
// block.
void TMemory::TakeFrom(TMemory& other)
{
    std::memcpy(store_, other.store_, kLocalBytes);
    localSize_ = other.localSize_;
    localPos_ = other.localPos_;
    onHeap_ = other.onHeap_;
    other.onHeap_ = 0;
    other.localSize_ = 0;
    other.localPos_ = 0;
}

void TMemory::FreeHeap()
{
    if (onHeap_) {
        ::operator delete(HeapData());
        onHeap_ = 0;
        localSize_ = 0;
        localPos_ = 0;
    }
}

void TMemory::SetSize32(size_t size)
{
    if (onHeap_)
        Store(kSizeAt, uint32_t(size));
    else
        localSize_ = uint8_t(size);
}

void TMemory::SetPos(size_t pos)
{
    if (onHeap_)
        Store(kPosAt, uint32_t(pos));
    else
        localPos_ = uint8_t(pos);
}

void TMemory::Grow(size_t capacity)
{
    if (capacity <= Capacity())
        return;
    if (capacity > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    // Allocating comes before any change, so a throw leaves the content as it was.
    auto* block = static_cast<uint8_t*>(::operator new(capacity));
    const size_t size = Size();
    const size_t pos = Position();
    if (size)
        std::memcpy(block, Data(), size);
    if (onHeap_)
        ::operator delete(HeapData());
    // The address overwrites the first local bytes, so the content must have been copied out by
    // now.
    std::memcpy(store_, &block, sizeof block);
    onHeap_ = 1;
    Store(kSizeAt, uint32_t(size));
    Store(kCapacityAt, uint32_t(capacity));
    Store(kPosAt, uint32_t(pos));
}

void TMemory::Reserve(size_t capacity)
{
    Grow(capacity);
}

void TMemory::SetSize(size_t size)
{
    const size_t old = Size();
    if (size > old) {
        if (size > Capacity())
            Grow(std::max(size, old * 2));
        std::memset(Data() + old, 0, size - old);
    }
    SetSize32(size);
    SetPos(std::min(Position(), size));
}

void TMemory::Clear()
{
    SetSize32(0);
    SetPos(0);
}

void TMemory::Write(const void* src, size_t count)
{
    if (count == 0)
        return;
    const size_t pos = Position();
    const size_t end = pos + count;
    // One byte written after 20 local ones gives an end of 21 and a new capacity of 40.
    if (end > Capacity())
        Grow(std::max(end, Capacity() * 2));
    std::memcpy(Data() + pos, src, count);
    SetSize32(std::max(Size(), end));
    SetPos(end);
}

void TMemory::Append(const void* src, size_t count)
{
    SetPos(Size());
    Write(src, count);
}

void TMemory::Insert(size_t offset, const void* src, size_t count)
{
    if (count == 0)
        return;
    const size_t old = Size();
    offset = std::min(offset, old);
    const size_t size = old + count;
    if (size > Capacity())
        Grow(std::max(size, old * 2));
    uint8_t* data = Data();
    std::memmove(data + offset + count, data + offset, old - offset);
    std::memcpy(data + offset, src, count);
    SetSize32(size);
    const size_t pos = Position();
    // Inserting 3 bytes at offset 4 moves position 4 to 7 and leaves position 3 alone.
    if (pos >= offset)
        SetPos(pos + count);
}

void TMemory::Erase(size_t offset, size_t count)
{
    const size_t old = Size();
    if (offset >= old)
        return;
    count = std::min(count, old - offset);
    uint8_t* data = Data();
    std::memmove(data + offset, data + offset + count, old - offset - count);
    SetSize32(old - count);
    const size_t pos = Position();
    // Erasing 3 bytes at offset 4 turns position 9 into 6, while position 5, inside the gap, falls
    // back to 4.
    if (pos > offset)
        SetPos(pos >= offset + count ? pos - count : offset);
}

size_t TMemory::Read(void* dst, size_t count)
{
    const size_t pos = Position();
    const size_t n = std::min(count, Size() - pos);
    if (n)
        std::memcpy(dst, Data() + pos, n);
    SetPos(pos + n);
    return n;
}

bool TMemory::ReadExact(void* dst, size_t count)
{
    if (Size() - Position() < count)
        return false;
    Read(dst, count);
    return true;
}

} // namespace vel
