#include "formats/cod/CodCipher.h"

#include "platform/Random.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// The key of the hash. It is a constant of the file format, not a secret: every reader of these
// files must use the same value, and the security of a file rests on the password alone.
constexpr TCodKey kHashKey
    = { 0x56, 0x65, 0x6C, 0x6D, 0x6F, 0x72, 0x69, 0x61, 0x20, 0x43, 0x4F, 0x44, 0x20, 0x31, 0x2E, 0x30 };

constexpr int kHashStirSteps = 160;

} // namespace

uint8_t TPc1State::NextKeystreamByte()
{
    uint16_t inter = 0;
    uint16_t previous = 0;
    for (uint16_t i = 0; i < 8; ++i) {
        const uint16_t word = uint16_t(Key[2 * i] << 8 | Key[2 * i + 1]);
        const uint16_t a = i == 0 ? word : uint16_t(previous ^ word);
        const uint16_t nextX = uint16_t(S + (X + i) * 0x4E35 + a * 0x015A);
        S = uint16_t(a * 0x015A);
        previous = uint16_t(a * 0x4E35 + 1);
        X = nextX;
        inter ^= uint16_t(previous ^ X);
    }
    return uint8_t((inter >> 8) ^ (inter & 0xFF));
}

TCodKey CodHash(std::span<const uint8_t> bytes)
{
    TPc1State state;
    state.Reset(kHashKey);
    TCodKey result {};
    size_t j = 0;
    for (const uint8_t x : bytes) {
        result[j] = state.NextKeystreamByte();
        state.Feedback(x);
        j = (j + 1) % kCodKeySize;
    }
    for (int step = 0; step < kHashStirSteps; ++step) {
        const uint8_t x = result[j];
        result[j] = state.NextKeystreamByte();
        state.Feedback(x);
        j = (j + 1) % kCodKeySize;
    }
    return result;
}

TCodKey DerivePasswordKey(std::span<const uint8_t> password, const std::function<void(int)>& step)
{
    TCodKey key = CodHash(password);
    for (int round = 1; round <= kPasswordKeyRounds; ++round) {
        key = CodHash(key);
        if (step)
            step(round);
    }
    return key;
}

void TCodCipher::Encipher(std::span<uint8_t> buffer)
{
    // Both passes run byte by byte, so doing them together for each byte gives what two passes
    // over the buffer give.
    for (uint8_t& byte : buffer) {
        const uint8_t plain = byte;
        checksum_[checksumIndex_] ^= plain;
        checksumIndex_ = (checksumIndex_ + 1) % kCodKeySize;
        const uint8_t middle = uint8_t(plain ^ a_.NextKeystreamByte());
        a_.Feedback(plain);
        byte = uint8_t(middle ^ b_.NextKeystreamByte());
        b_.Feedback(middle);
    }
}

void TCodCipher::Decipher(std::span<uint8_t> buffer)
{
    for (uint8_t& byte : buffer) {
        const uint8_t middle = uint8_t(byte ^ b_.NextKeystreamByte());
        b_.Feedback(middle);
        const uint8_t plain = uint8_t(middle ^ a_.NextKeystreamByte());
        a_.Feedback(plain);
        checksum_[checksumIndex_] ^= plain;
        checksumIndex_ = (checksumIndex_ + 1) % kCodKeySize;
        byte = plain;
    }
}

void TCodCipher::Start(const TCodKey& key1, const TCodKey& key2)
{
    a_.Reset(key1);
    b_.Reset(key2);
    checksum_.fill(0);
    checksumIndex_ = 0;
}

void TCodCipher::BeginEncryption(std::span<uint8_t, kCodHeaderSize> header, std::span<const uint8_t> password,
    const std::function<void(int)>& step)
{
    std::memcpy(header.data(), kCodFileTag.data(), kCodTagSize);
    // The body keys come from the system's random source: two saves of one document never share them.
    TCodKey key1;
    TCodKey key2;
    RandomBytes(key1);
    RandomBytes(key2);
    std::copy(key1.begin(), key1.end(), header.begin() + kCodTagSize);
    std::copy(key2.begin(), key2.end(), header.begin() + kCodTagSize + kCodKeySize);

    TCodKey passwordKey = DerivePasswordKey(password, step);
    Start(passwordKey, passwordKey);
    Encipher(header.subspan(kCodTagSize));
    Start(key1, key2);
    passwordKey.fill(0);
    key1.fill(0);
    key2.fill(0);
}

void TCodCipher::BeginDecryption(
    std::span<const uint8_t, kCodHeaderSize> header, std::span<const uint8_t> password)
{
    TCodKey passwordKey = DerivePasswordKey(password);
    BeginDecryptionWithKey(header, passwordKey);
    passwordKey.fill(0);
}

void TCodCipher::BeginDecryptionWithKey(
    std::span<const uint8_t, kCodHeaderSize> header, const TCodKey& passwordKey)
{
    std::array<uint8_t, 2 * kCodKeySize> keys;
    std::copy(header.begin() + kCodTagSize, header.end(), keys.begin());
    Start(passwordKey, passwordKey);
    Decipher(keys);
    TCodKey key1;
    TCodKey key2;
    std::copy(keys.begin(), keys.begin() + kCodKeySize, key1.begin());
    std::copy(keys.begin() + kCodKeySize, keys.end(), key2.begin());
    Start(key1, key2);
    keys.fill(0);
    key1.fill(0);
    key2.fill(0);
}

bool TCodCipher::CheckTrailer(std::span<const uint8_t, kCodTrailerSize> enciphered)
{
    const TCodKey expected = Trailer();
    TCodKey trailer;
    std::copy(enciphered.begin(), enciphered.end(), trailer.begin());
    Decipher(trailer);
    return trailer == expected;
}

} // namespace vel
