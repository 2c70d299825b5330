// The layout of a password-protected document (".cod"): a plain 10-byte tag, two 16-byte body keys
// enciphered under a key derived from the password, the document as RTF enciphered under the body
// keys, and a 16-byte trailer that lets a reader check the password (and the body) before it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vel {

inline constexpr std::string_view kCodFileTag = "987D Pzqvw";
inline constexpr size_t kCodTagSize = 10;
inline constexpr size_t kCodKeySize = 16;
inline constexpr size_t kCodHeaderSize = kCodTagSize + 2 * kCodKeySize; // 42
inline constexpr size_t kCodTrailerSize = 16;
// The header, one body byte and the trailer: anything shorter is not this format.
inline constexpr int64_t kCodMinFileSize = int64_t(kCodHeaderSize + 1 + kCodTrailerSize); // 59
// Passwords are texts of at most this many characters; the cipher works on their UTF-8 bytes.
inline constexpr size_t kMaxPasswordLength = 64;

static_assert(kCodTagSize == kCodFileTag.size());
static_assert(kCodMinFileSize == 59);

} // namespace vel
