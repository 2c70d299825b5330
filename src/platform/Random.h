// Random bytes from the system's CSPRNG (getrandom). Key material and unpredictable names come
// only from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vel {

// Fills the buffer; throws std::system_error when the kernel refuses (it never returns weak bytes).
void RandomBytes(std::span<uint8_t> out);
uint32_t RandomU32();
// `length` characters from [a-z0-9], for unpredictable file names.
std::string RandomName(size_t length);

} // namespace vel
