// CRC-32 of zip entries (the reflected polynomial 0xEDB88320), through zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vel {

// Chains like zlib's crc32(): start from 0 and pass each result back in with the next block.
uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t length);
inline uint32_t UpdateCrc32(uint32_t crc, std::span<const uint8_t> bytes)
{
    return UpdateCrc32(crc, bytes.data(), bytes.size());
}

} // namespace vel
