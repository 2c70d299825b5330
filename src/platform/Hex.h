// Hexadecimal text <-> bytes, shared by the RTF reader and writer and the settings store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// Value of a hexadecimal digit (either case), or 0xFF for any other byte.
uint8_t HexDigitValue(uint8_t c);

// Converts up to `count` pairs of hex digits (high digit first) at *src into bytes at dst. Stops at
// the first pair that is not two hex digits, leaving *src on it; returns the number of bytes
// written. Never reads past `srcEnd`.
size_t HexToBytes(const char*& src, const char* srcEnd, uint8_t* dst, size_t count);

// Writes each byte as two lower-case hex digits; dst receives 2 * count chars, no terminator.
void BytesToHex(const uint8_t* src, char* dst, size_t count);

} // namespace vel
