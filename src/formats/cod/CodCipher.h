// The cipher of password-protected documents: the PC1 stream cipher with a 128-bit key (the published
// algorithm), applied twice with two chained states, and the hash built from it that derives the
// password key and the trailer.
//
// Both passes are byte streams whose state runs on from one call to the next, so a text enciphered in
// one buffer deciphers in buffers of any other sizes: the load and save methods cipher whatever their
// 32 KB and 64 KB buffers hold.
//
// One TCodCipher serves one file. It is made for the load or save that uses it and holds nothing
// beyond it, so documents never share cipher state.
#pragma once

#include "formats/cod/CodFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace vel {

using TCodKey = std::array<uint8_t, kCodKeySize>;

// One PC1 state: a 16-byte key and the two 16-bit registers that run on between bytes.
struct TPc1State {
    TCodKey Key {};
    uint16_t S = 0;
    uint16_t X = 0;

    void Reset(const TCodKey& key)
    {
        Key = key;
        S = 0;
        X = 0;
    }
    // The next keystream byte: the value a byte is XORed with.
    uint8_t NextKeystreamByte();
    // Every key byte is XORed with the plain byte just processed.
    void Feedback(uint8_t plain)
    {
        for (uint8_t& k : Key)
            k ^= plain;
    }
};

// The 16-byte hash of the cipher: PC1 keyed with the program's fixed hash key, fed the bytes through
// the key feedback and stirred for 160 more steps.
TCodKey CodHash(std::span<const uint8_t> bytes);

// The password key: the hash of the password's UTF-8 bytes, hashed again 2048 times. `step` (when
// given) is told of every round, 1 to 2048, for a progress display.
TCodKey DerivePasswordKey(std::span<const uint8_t> password, const std::function<void(int)>& step = {});
inline constexpr int kPasswordKeyRounds = 2048;

class TCodCipher {
public:
    // In place: the first pass with state A (which also sums the plain bytes into the checksum), the
    // second with state B.
    void Encipher(std::span<uint8_t> buffer);
    // In place: state B first, then state A, summing the deciphered plain bytes.
    void Decipher(std::span<uint8_t> buffer);

    // Fills the 42-byte header: the tag, then the body keys (16 random bytes each) enciphered under
    // the password key; then both states take the body keys and the checksum starts at zero.
    void BeginEncryption(std::span<uint8_t, kCodHeaderSize> header, std::span<const uint8_t> password,
        const std::function<void(int)>& step = {});
    // Takes the body keys out of a file's header with the password and prepares both states for the
    // body. The header is left as it is.
    void BeginDecryption(std::span<const uint8_t, kCodHeaderSize> header, std::span<const uint8_t> password);
    // As BeginDecryption with a password key already derived (checking one password against several
    // headers needs it derived once).
    void BeginDecryptionWithKey(std::span<const uint8_t, kCodHeaderSize> header, const TCodKey& passwordKey);

    // The trailer of the bytes enciphered or deciphered so far: the hash of their checksum (not yet
    // enciphered).
    TCodKey Trailer() const { return CodHash(checksum_); }
    // Deciphers the 16 trailer bytes that follow the body (continuing the stream) and compares them
    // with the hash of the body's checksum.
    bool CheckTrailer(std::span<const uint8_t, kCodTrailerSize> enciphered);

    // Keys state A and state B directly, registers and checksum cleared (the run key of scrambled
    // passwords uses one key for both).
    void Start(const TCodKey& key1, const TCodKey& key2);

private:
    TPc1State a_;
    TPc1State b_;
    TCodKey checksum_ {};
    size_t checksumIndex_ = 0;
};

} // namespace vel
