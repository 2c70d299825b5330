// The cipher of password-protected documents: both passes are byte streams (any split of a text into
// buffers gives the same bytes), the trailer catches a wrong password and any changed byte, body keys
// differ from save to save, and scrambled passwords come back whole but never equal the typed text.
#include "formats/cod/CodCipher.h"
#include "formats/cod/EncryptionManager.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vel {
namespace {

// Borrows the text's memory without copying it, so the text has to outlive the span; the string
// literals used here do.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

// The seed is fixed and the standard defines the generator's sequence, so each run gets the same
// bytes and a failure can be repeated.
std::vector<uint8_t> SampleText(size_t size)
{
    std::vector<uint8_t> text(size);
    std::mt19937 random(7);
    for (uint8_t& b : text)
        b = uint8_t(random());
    return text;
}

// Runs the operation over the buffer in pieces of random sizes (1 to `largest` bytes).
template <typename TOperation>
void InRandomPieces(std::vector<uint8_t>& buffer, std::mt19937& random, size_t largest, TOperation operation)
{
    for (size_t offset = 0; offset < buffer.size();) {
        // Between 1 and `largest` bytes, but no more than are left. With 3 bytes left and a drawn
        // size of 8 the piece has 3. It is never 0, so the loop always moves on and ends exactly
        // at the end of the buffer.
        const size_t size = std::min(buffer.size() - offset, size_t(random() % largest) + 1);
        operation(std::span<uint8_t>(buffer.data() + offset, size));
        offset += size;
    }
}

// The three parts of a sealed document, kept apart so that a test can change a byte in any one of
// them.
struct TSealed {
    std::array<uint8_t, kCodHeaderSize> header;
    std::vector<uint8_t> body;
    std::array<uint8_t, kCodTrailerSize> trailer;
};

// One cipher runs through all steps, and their order matters: BeginEncryption fills the header and
// sets the keys, the body follows, and the trailer is enciphered last as the continuation of the
// same stream.
TSealed Seal(const std::vector<uint8_t>& plain, std::string_view password)
{
    TSealed sealed;
    TCodCipher cipher;
    cipher.BeginEncryption(sealed.header, Bytes(password));
    sealed.body = plain;
    cipher.Encipher(sealed.body);
    // Taken after the body, since it sums the plain bytes that have passed through. It is copied
    // out because Encipher works in place.
    const TCodKey trailer = cipher.Trailer();
    std::copy(trailer.begin(), trailer.end(), sealed.trailer.begin());
    cipher.Encipher(sealed.trailer);
    return sealed;
}

// Deciphers the body in place with the password and answers the trailer check.
bool CodCipherOpen(TSealed& sealed, std::string_view password)
{
    TCodCipher cipher;
    cipher.BeginDecryption(sealed.header, Bytes(password));
    cipher.Decipher(sealed.body);
    // The check needs the sum of the deciphered body, so it must follow Decipher. Since the body
    // is now plain text, the same TSealed can't be opened a second time.
    return cipher.CheckTrailer(sealed.trailer);
}

TEST(CodCipher, AnySplitIntoBuffersGivesTheSameStream)
{
    const std::vector<uint8_t> plain = SampleText(100000);
    const TCodKey key1 = CodHash(Bytes("one"));
    const TCodKey key2 = CodHash(Bytes("two"));
    TCodCipher whole;
    // Start takes the keys as given. BeginEncryption would choose new body keys each time, and the
    // streams could not be compared.
    whole.Start(key1, key2);
    std::vector<uint8_t> reference = plain;
    whole.Encipher(reference);
    // Guards the test itself: a cipher that changed nothing would pass every comparison below.
    ASSERT_NE(reference, plain);

    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        // Sizes go from 1 to 32768 in powers of two over the first 16 rounds; the last four repeat
        // 1, 2, 4 and 8 with other random pieces.
        const size_t largest = size_t(1) << (round % 16);
        std::vector<uint8_t> pieces = plain;
        TCodCipher encipher;
        encipher.Start(key1, key2);
        InRandomPieces(pieces, random, largest, [&](std::span<uint8_t> piece) { encipher.Encipher(piece); });
        EXPECT_EQ(pieces, reference) << "enciphered in pieces of up to " << largest << " bytes";
        TCodCipher decipher;
        decipher.Start(key1, key2);
        // A different largest size, 4 where enciphering had 1, so the two sides don't split the
        // stream at the same places.
        InRandomPieces(
            pieces, random, largest * 3 + 1, [&](std::span<uint8_t> piece) { decipher.Decipher(piece); });
        EXPECT_EQ(pieces, plain) << "deciphered in pieces of up to " << largest * 3 + 1 << " bytes";
        EXPECT_EQ(decipher.Trailer(), encipher.Trailer()) << "both sides sum the same plain bytes";
    }
}

TEST(CodCipher, TheTrailerRefusesAWrongPasswordAndEveryChangedByte)
{
    const std::vector<uint8_t> plain = SampleText(3000);
    TSealed good = Seal(plain, "correct horse");
    EXPECT_TRUE(CodCipherOpen(good, "correct horse"));
    EXPECT_EQ(good.body, plain);

    // Sealed anew because opening `good` has deciphered its body in place.
    TSealed wrong = Seal(plain, "correct horse");
    EXPECT_FALSE(CodCipherOpen(wrong, "Correct horse")) << "passwords are case-sensitive";

    const TSealed original = Seal(plain, "pw12345678");
    std::mt19937 random(99);
    for (int trial = 0; trial < 40; ++trial) {
        TSealed damaged = original;
        // Picks a byte of the body, the trailer or the part of the header that holds two keys'
        // length behind the tag. The tag itself is left out.
        const size_t where = random() % (damaged.body.size() + kCodTrailerSize + 2 * kCodKeySize);
        // Maps the number to its part: below 3000 it is a body byte, 3000 is the first trailer
        // byte, and 3000 + kCodTrailerSize is the first header byte behind the tag. The XOR with a
        // single set bit always changes the byte.
        uint8_t* byte = where < damaged.body.size() ? &damaged.body[where]
            : where < damaged.body.size() + kCodTrailerSize
            ? &damaged.trailer[where - damaged.body.size()]
            : &damaged.header[kCodTagSize + where - damaged.body.size() - kCodTrailerSize];
        *byte ^= uint8_t(1u << (random() % 8));
        EXPECT_FALSE(CodCipherOpen(damaged, "pw12345678")) << "a flipped bit at " << where;
    }
}

TEST(CodCipher, EachEncryptionUsesNewBodyKeys)
{
    const std::vector<uint8_t> plain = SampleText(64);
    TSealed first = Seal(plain, "same password");
    TSealed second = Seal(plain, "same password");
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(first.header.data()), kCodTagSize), kCodFileTag);
    // Both headers start with the same tag, so the difference lies in what follows it.
    EXPECT_NE(first.header, second.header);
    EXPECT_NE(first.body, second.body);
    EXPECT_TRUE(CodCipherOpen(first, "same password"));
    EXPECT_TRUE(CodCipherOpen(second, "same password"));
    // Both bodies have been deciphered in place by now, so equal means equal plain text, though
    // the enciphered bodies differed above.
    EXPECT_EQ(first.body, second.body);
}

TEST(CodCipher, TheHashDependsOnEveryInputByte)
{
    const TCodKey a = CodHash(Bytes("password"));
    EXPECT_EQ(CodHash(Bytes("password")), a);
    EXPECT_NE(CodHash(Bytes("passwore")), a);
    EXPECT_NE(CodHash(Bytes("password ")), a);
    EXPECT_NE(CodHash({}), a);
    EXPECT_NE(DerivePasswordKey(Bytes("password")), a) << "the key is the hash hashed again 2048 times";
    int rounds = 0;
    // Each report overwrites the one before, so `rounds` ends as the number of the last round
    // reported, which has to be the full count.
    DerivePasswordKey(Bytes("x"), [&](int round) { rounds = round; });
    EXPECT_EQ(rounds, kPasswordKeyRounds);
}

class EncryptionManagerTest : public test::EngineTest { };

TEST_F(EncryptionManagerTest, ScrambledPasswordsComeBackAndDifferFromRunToRun)
{
    // The last two bytes are one UTF-8 letter, so bytes above 127 have to survive as well.
    const std::string password = "Geheimnis 42 \xC3\xA4";
    const TScrambledPassword scrambled = EncryptionManager().ScramblePassword(password);
    EXPECT_EQ(EncryptionManager().UnscramblePassword(scrambled).View(), password);
    EXPECT_EQ(EncryptionManager().ScramblePassword(password), scrambled) << "one run key for the run";

    // The engine's teardown ends the run: the next run has another key.
    EngineTearDown();
    EngineSetUp();
    const TScrambledPassword again = EncryptionManager().ScramblePassword(password);
    // The password is the same, so only the new run's key can make the difference; a scrambled
    // password is of use only within its own run.
    EXPECT_NE(again, scrambled);
    EXPECT_EQ(EncryptionManager().UnscramblePassword(again).View(), password);
    EXPECT_TRUE(EncryptionManager().OpeningPassword.Empty()) << "remembered passwords end with the run";
}

} // namespace
} // namespace vel
