/*
 * MD5 takes its input through Update, which passes whole 64-byte blocks to Block and keeps the
 * remainder in a buffer until more data or the padding from Final completes it. RC4 builds its
 * permutation once from the key and draws each key stream from a copy of it. The AES part expands
 * a key into eleven round keys and runs the ten rounds over one block; the single-block and the
 * CBC function share these two steps, and CBC expands the key just once per buffer. RC4 and AES
 * work in place.
 */
#include "formats/export/pdf/PdfCipher.h"

#include <cstring>
#include <utility>

namespace vel {

// ---- MD5

namespace {

constexpr uint32_t kMd5Sines[64]
    = { 0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
          0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
          0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
          0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
          0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
          0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
          0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
          0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };
constexpr int kMd5Shifts[64] = { 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5,
    9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10,
    15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21 };

constexpr uint32_t RotateLeft(uint32_t v, int n)
{
    // n must lie between 1 and 31, as a shift by 32 is undefined; the table above holds 4 to 23.
    return (v << n) | (v >> (32 - n));
}

} // namespace

TMd5::TMd5()
    : state_ { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 }
{
}

void TMd5::Block(const uint8_t* block)
{
    uint32_t m[16];
    // The words are put together byte by byte, low byte first, so the result depends neither on
    // the machine's byte order nor on the alignment of the block.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16
            | uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each group of 16 steps reads all 16 words once, in its own order: here step 16 takes
            // word 81 % 16 = 1 and step 17 word 86 % 16 = 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old d is kept because d, c and b are overwritten in turn before it can move into a.
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kMd5Sines[i] + m[g], kMd5Shifts[i]);
        a = next;
    }
    // The block's result is added to the state it started from, so each block depends on those
    // before it and the blocks must come in order.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void TMd5::Update(std::span<const uint8_t> data)
{
    if (data.empty())
        return; // an empty span may have no storage at all: nothing to copy from
    // Only a full buffer is hashed, and full blocks after it go straight from the input. With 60
    // bytes waiting and 100 arriving, 4 fill the buffer, 64 are hashed directly and the last 32
    // wait in the buffer.
    size_t used = size_t(length_ % 64);
    length_ += data.size();
    size_t at = 0;
    if (used) {
        const size_t take = std::min(data.size(), 64 - used);
        std::memcpy(buffer_.data() + used, data.data(), take);
        at = take;
        if (used + take < 64)
            return;
        Block(buffer_.data());
    }
    for (; at + 64 <= data.size(); at += 64)
        Block(data.data() + at);
    if (at < data.size())
        std::memcpy(buffer_.data(), data.data() + at, data.size() - at);
}

TDigest16 TMd5::Final()
{
    // Taken before the padding, because Update counts the padding bytes in length_ too.
    const uint64_t bits = length_ * 8;
    const uint8_t pad = 0x80;
    Update({ &pad, 1 });
    const uint8_t zero[64] = {};
    const size_t used = size_t(length_ % 64);
    // Zeros bring the length to 56 modulo 64, leaving room for the 8 length bytes. After a 3-byte
    // message and the 0x80 byte, used is 4 and 52 zeros follow; with used at 60 the length no
    // longer fits, so 60 zeros run on into the next block.
    Update({ zero, used <= 56 ? 56 - used : 120 - used });
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = uint8_t(bits >> (8 * i));
    Update(tail);
    TDigest16 out;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out[size_t(4 * i + k)] = uint8_t(state_[size_t(i)] >> (8 * k));
    return out;
}

TDigest16 MD5Digest(std::span<const uint8_t> data)
{
    TMd5 md5;
    md5.Update(data);
    return md5.Final();
}

// ---- RC4

TRc4::TRc4(std::span<const uint8_t> key)
{
    for (int i = 0; i < 256; ++i)
        state_[size_t(i)] = uint8_t(i);
    // The modulo below needs a key of at least one byte; with an empty key the permutation stays
    // in counting order.
    if (key.empty())
        return;
    uint8_t j = 0;
    // The counter is wider than a byte, since a uint8_t would wrap at 255 and never end the loop.
    // j wraps at 256 on purpose.
    for (size_t i = 0; i < 256; ++i) {
        j = uint8_t(j + state_[i] + key[i % key.size()]);
        std::swap(state_[i], state_[j]);
    }
}

void TRc4::Crypt(std::span<uint8_t> buffer) const
{
    // Crypt swaps entries as it goes, so it works on a copy and the keyed state stays as the
    // constructor left it.
    std::array<uint8_t, 256> s = state_;
    uint8_t i = 0, j = 0;
    for (uint8_t& byte : buffer) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        byte ^= s[uint8_t(s[i] + s[j])];
    }
}

// ---- AES-128

namespace {

constexpr uint8_t kSBox[256] = { 0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe,
    0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4,
    0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31,
    0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84, 0x53,
    0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf, 0xd0, 0xef,
    0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3, 0x40,
    0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec,
    0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22,
    0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06,
    0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e,
    0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6,
    0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61,
    0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e,
    0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d,
    0x0f, 0xb0, 0x54, 0xbb, 0x16 };

using TRoundKeys = std::array<uint8_t, 176>;

TRoundKeys ExpandKey(const TAesKey& key)
{
    // Eleven round keys of 16 bytes lie one after the other; round n reads from byte 16 * n, and
    // round key 0 is the key itself.
    TRoundKeys w {};
    std::memcpy(w.data(), key.data(), 16);
    uint8_t rcon = 1;
    for (size_t i = 16; i < 176; i += 4) {
        uint8_t t[4] = { w[i - 4], w[i - 3], w[i - 2], w[i - 1] };
        if (i % 16 == 0) {
            // t[0] is overwritten first but is still needed for t[3] at the end of the rotation.
            const uint8_t first = t[0];
            t[0] = uint8_t(kSBox[t[1]] ^ rcon);
            t[1] = kSBox[t[2]];
            t[2] = kSBox[t[3]];
            t[3] = kSBox[first];
            // Doubles the round constant in GF(2^8): 1, 2, 4 up to 0x80, then 0x1b and 0x36 for
            // the ninth and tenth use.
            rcon = uint8_t((rcon << 1) ^ ((rcon & 0x80) ? 0x1b : 0));
        }
        for (size_t k = 0; k < 4; ++k)
            w[i + k] = uint8_t(w[i + k - 16] ^ t[k]);
    }
    return w;
}

// Multiplication by x in GF(2^8) of four packed bytes at once (reduction 0x1B).
constexpr uint32_t AesMixWord(uint32_t v)
{
    // The top bit of each byte is masked off before the shift so that it cannot spill into the
    // neighbouring byte; a byte of 0x80 becomes 0x1b.
    return ((v & 0x7f7f7f7fu) << 1) ^ (((v >> 7) & 0x01010101u) * 0x1b);
}

void EncryptWithRoundKeys(const TRoundKeys& w, uint8_t* s)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= w[size_t(i)];
    for (int round = 1; round <= 10; ++round) {
        uint8_t t[16];
        // SubBytes and ShiftRows together: row r of column c comes from column c + r.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                t[4 * c + r] = kSBox[s[4 * ((c + r) % 4) + r]];
        // The tenth round has no column mixing, as the AES standard defines it.
        if (round < 10)
            for (int c = 0; c < 4; ++c) {
                const uint32_t col = uint32_t(t[4 * c]) | uint32_t(t[4 * c + 1]) << 8
                    | uint32_t(t[4 * c + 2]) << 16 | uint32_t(t[4 * c + 3]) << 24;
                // Each byte becomes 2·b0 ^ 3·b1 ^ b2 ^ b3 of its rotated column.
                const uint32_t rot1 = (col >> 8) | (col << 24);
                const uint32_t rot2 = (col >> 16) | (col << 16);
                const uint32_t rot3 = (col >> 24) | (col << 8);
                // Doubling b0 ^ b1 once and adding b1 gives 2·b0 ^ 3·b1 without a separate
                // multiplication by 3.
                const uint32_t mixed = AesMixWord(col ^ rot1) ^ rot1 ^ rot2 ^ rot3;
                for (int r = 0; r < 4; ++r)
                    t[4 * c + r] = uint8_t(mixed >> (8 * r));
            }
        for (int i = 0; i < 16; ++i)
            s[i] = uint8_t(t[i] ^ w[size_t(16 * round + i)]);
    }
}

} // namespace

void AesEncryptBlock(const TAesKey& key, uint8_t* block)
{
    EncryptWithRoundKeys(ExpandKey(key), block);
}

void AesCbcEncrypt(std::span<uint8_t> buffer, const TAesKey& key)
{
    const TRoundKeys w = ExpandKey(key);
    // Goes forward, because each block needs the one before it already enciphered. A 48-byte
    // buffer has bytes 16 to 31 and then 32 to 47 enciphered; one of 16 bytes or fewer is left
    // unchanged.
    for (size_t at = 16; at + 16 <= buffer.size(); at += 16) {
        uint8_t* block = buffer.data() + at;
        const uint8_t* previous = block - 16;
        for (int i = 0; i < 16; ++i)
            block[i] ^= previous[i];
        EncryptWithRoundKeys(w, block);
    }
}

} // namespace vel
