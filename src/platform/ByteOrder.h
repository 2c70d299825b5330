// Little-endian 32-bit values in byte strings (record headers of the program's own small files and
// messages), independent of the machine's byte order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

inline void AppendLe32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The value at `at`; the caller makes sure four bytes are there.
inline uint32_t ReadLe32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return value;
}

} // namespace vel
