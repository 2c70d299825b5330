// TMemory: the growable memory block used for binary records, transport buffers and output buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

// A byte buffer with a read/write position. Writing past the end grows it (capacity doubles);
// reading past the end is refused, never undefined.
class TMemory {
public:
    TMemory() = default;
    explicit TMemory(std::span<const uint8_t> bytes)
        : data_(bytes.begin(), bytes.end())
    {
    }

    uint8_t* Data() { return data_.data(); }
    const uint8_t* Data() const { return data_.data(); }
    size_t Size() const { return data_.size(); }
    bool Empty() const { return data_.empty(); }
    std::span<const uint8_t> Bytes() const { return { data_.data(), data_.size() }; }

    size_t Position() const { return pos_; }
    // Moves the position; a position past the end is clamped to the end.
    void Seek(size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }

    // Changes the size; new bytes are zero. The position stays within the block.
    void SetSize(size_t size);
    void Reserve(size_t capacity) { data_.reserve(capacity); }
    void Clear();

    // Writes at the position, overwriting and growing as needed, and advances the position.
    void Write(const void* src, size_t count);
    void WriteByte(uint8_t b) { Write(&b, 1); }
    void WriteU16(uint16_t v) { Write(&v, 2); }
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

    bool operator==(const TMemory& other) const { return data_ == other.data_; }

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace vel
