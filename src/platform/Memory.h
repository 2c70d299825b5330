// TMemory: the growable memory block used for binary records, transport buffers and output buffers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

// A byte buffer with a read/write position. Writing past the end grows it (capacity doubles);
// reading past the end is refused, never undefined.
//
// Every paragraph keeps its content in one, so the record is small: up to kLocalBytes bytes (a short
// paragraph or table cell: a few characters and a couple of format entries) live inside the record
// itself and take no allocation of their own; a longer block keeps its address, 32-bit size, room and
// position in the same bytes (a block over 4 GB fails as an allocation would). Data() therefore moves
// with the record when it is moved while its bytes are local.
class TMemory {
public:
    static constexpr size_t kLocalBytes = 20;

    TMemory() = default;
    explicit TMemory(std::span<const uint8_t> bytes);
    TMemory(const TMemory& other);
    TMemory(TMemory&& other) noexcept;
    TMemory& operator=(const TMemory& other);
    TMemory& operator=(TMemory&& other) noexcept;
    ~TMemory() { FreeHeap(); }

    uint8_t* Data() { return onHeap_ ? HeapData() : store_; }
    const uint8_t* Data() const { return onHeap_ ? HeapData() : store_; }
    size_t Size() const { return onHeap_ ? Load(kSizeAt) : localSize_; }
    bool Empty() const { return Size() == 0; }
    std::span<const uint8_t> Bytes() const { return { Data(), Size() }; }
    size_t Capacity() const { return onHeap_ ? Load(kCapacityAt) : kLocalBytes; }

    size_t Position() const { return onHeap_ ? Load(kPosAt) : localPos_; }
    // Moves the position; a position past the end is clamped to the end.
    void Seek(size_t pos) { SetPos(std::min(pos, Size())); }

    // Changes the size; new bytes are zero. The position stays within the block.
    void SetSize(size_t size);
    void Reserve(size_t capacity);
    void Clear();

    // Writes at the position, overwriting and growing as needed, and advances the position.
    void Write(const void* src, size_t count);
    void WriteByte(uint8_t b) { Write(&b, 1); }
    void WriteU32(uint32_t v) { Write(&v, 4); }
    void WriteText(std::string_view text) { Write(text.data(), text.size()); }

    // Appends at the end regardless of the position (the position moves to the new end).
    void Append(const void* src, size_t count);
    // Inserts bytes at an offset (clamped to the size); the position is left as it was unless it
    // lay at or after the offset, in which case it moves with the bytes.
    void Insert(size_t offset, const void* src, size_t count);
    // Removes count bytes at an offset (clamped to the block).
    void Erase(size_t offset, size_t count);

    // Reads up to count bytes at the position; returns how many were read.
    size_t Read(void* dst, size_t count);
    // Reads exactly count bytes or nothing; false when fewer remain.
    bool ReadExact(void* dst, size_t count);

    bool operator==(const TMemory& other) const
    {
        const size_t size = Size();
        return size == other.Size() && (size == 0 || std::memcmp(Data(), other.Data(), size) == 0);
    }

private:
    // Where a heap block keeps its address, size, room and position inside store_.
    static constexpr size_t kSizeAt = 8;
    static constexpr size_t kCapacityAt = 12;
    static constexpr size_t kPosAt = 16;

    uint32_t Load(size_t at) const
    {
        uint32_t v;
        std::memcpy(&v, store_ + at, sizeof v);
        return v;
    }
    void Store(size_t at, uint32_t v) { std::memcpy(store_ + at, &v, sizeof v); }
    uint8_t* HeapData() const
    {
        uint8_t* p;
        std::memcpy(&p, store_, sizeof p);
        return p;
    }
    void SetSize32(size_t size);
    void SetPos(size_t pos);
    void FreeHeap();
    void TakeFrom(TMemory& other);
    // Makes room for at least `capacity` bytes, keeping the content and the position.
    void Grow(size_t capacity);

    // The local bytes, or the heap block's address, size, room and position.
    uint8_t store_[kLocalBytes] {};
    uint8_t localSize_ = 0;
    uint8_t localPos_ = 0;
    uint8_t spare_ = 0;
    uint8_t onHeap_ = 0;
    static_assert(kLocalBytes >= kPosAt + sizeof(uint32_t) && kLocalBytes < 256);
};
static_assert(sizeof(TMemory) == 24);

} // namespace vel
