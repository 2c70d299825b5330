// The digest and cipher primitives of PDF encryption: MD5 (RFC 1321), RC4 and AES-128 (FIPS-197)
// in CBC mode. They live here rather than in a crypto library because the standard security handler
// needs exactly these three and nothing else, and each is small enough to check against its
// published known-answer vectors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vel {

using TDigest16 = std::array<uint8_t, 16>;
using TAesKey = std::array<uint8_t, 16>;

// MD5 fed in pieces. The message length is counted in 64 bits, so digests of any size are right.
class TMd5 {
public:
    TMd5();
    void Update(std::span<const uint8_t> data);
    // The digest; the object must not be fed afterwards.
    TDigest16 Final();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 4> state_;
    std::array<uint8_t, 64> buffer_ {};
    uint64_t length_ = 0; // bytes fed so far
};

// One-shot MD5 of a buffer.
TDigest16 MD5Digest(std::span<const uint8_t> data);

// RC4 keyed once. Every Crypt call starts from the freshly keyed state, so enciphering the same
// buffer twice gives the plain text back; the PDF key derivation relies on that.
class TRc4 {
public:
    explicit TRc4(std::span<const uint8_t> key);
    void Crypt(std::span<uint8_t> buffer) const;

private:
    std::array<uint8_t, 256> state_;
};

// AES-128 of one 16-byte block in place.
void AesEncryptBlock(const TAesKey& key, uint8_t* block);
// CBC encryption in place: the buffer is a 16-byte initialisation vector followed by whole blocks;
// each block is XORed with the previous cipher block (the vector for the first) and enciphered. The
// vector is left as it is. A buffer whose size is not a multiple of 16 is a programming error and
// leaves the trailing bytes alone.
void AesCbcEncrypt(std::span<uint8_t> buffer, const TAesKey& key);

} // namespace vel
