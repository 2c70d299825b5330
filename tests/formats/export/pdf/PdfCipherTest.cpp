// The cipher and digest primitives against their published known-answer vectors: MD5 from RFC 1321
// (appendix A.5), RC4 from RFC 6229 and the widely quoted short vectors, AES-128 from FIPS-197
// (appendices B and C.1) and CBC mode from NIST SP 800-38A (F.2.1); and the PDF key derivation for
// a fixed password and file identifier, worked out with the algorithms of ISO 32000-1.
#include "formats/export/pdf/PdfCipher.h"
#include "formats/export/pdf/PdfSecurity.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

template <typename Bytes> std::string ToHex(const Bytes& bytes)
{
    std::string out(bytes.size() * 2, '0');
    BytesToHex(bytes.data(), out.data(), bytes.size());
    return out;
}

std::span<const uint8_t> Bytes(std::string_view text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

struct TMd5Case {
    const char* message;
    const char* digest;
};

class Md5Vectors : public ::testing::TestWithParam<TMd5Case> { };

TEST_P(Md5Vectors, MatchRfc1321)
{
    EXPECT_EQ(ToHex(MD5Digest(Bytes(GetParam().message))), GetParam().digest);
}

// Fed in pieces of every size up to 70 bytes, the digest is the same: block boundaries and the
// padding that spills into a second block are where incremental hashing goes wrong. Empty pieces
// without any storage (an opaque picture's missing alpha channel) change nothing.
TEST_P(Md5Vectors, AreTheSameFedInPieces)
{
    const std::string_view message = GetParam().message;
    for (size_t piece = 1; piece <= 70; ++piece) {
        TMd5 md5;
        md5.Update(std::span<const uint8_t>());
        for (size_t at = 0; at < message.size(); at += piece) {
            md5.Update(Bytes(message.substr(at, piece)));
            md5.Update(std::span<const uint8_t>());
        }
        EXPECT_EQ(ToHex(md5.Final()), GetParam().digest) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5Vectors,
    ::testing::Values(TMd5Case { "", "d41d8cd98f00b204e9800998ecf8427e" },
        TMd5Case { "a", "0cc175b9c0f1b6a831c399e269772661" },
        TMd5Case { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        TMd5Case { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        TMd5Case { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        TMd5Case { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "d174ab98d277d9f5a5611c2c9f419d9f" },
        TMd5Case { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" }));

struct TRc4Case {
    const char* name;
    std::string key; // hex
    std::string plain; // hex
    std::string cipher; // hex
};

class Rc4Vectors : public ::testing::TestWithParam<TRc4Case> { };

TEST_P(Rc4Vectors, MatchPublishedKeystreams)
{
    std::vector<uint8_t> buffer = FromHex(GetParam().plain);
    const TRc4 rc4(FromHex(GetParam().key));
    rc4.Crypt(buffer);
    EXPECT_EQ(ToHex(buffer), GetParam().cipher);
    // Each call starts from the keyed state, so a second call gives the plain text back.
    rc4.Crypt(buffer);
    EXPECT_EQ(ToHex(buffer), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Published, Rc4Vectors,
    ::testing::Values(TRc4Case { "Key", "4b6579", "506c61696e74657874", "bbf316e8d940af0ad3" },
        TRc4Case { "Wiki", "57696b69", "7065646961", "1021bf0420" },
        TRc4Case { "Secret", "536563726574", "41747461636b206174206461776e", "45a01f645fc35b383552544b9bf5" },
        // RFC 6229: the first 32 keystream bytes of the 40-bit and 128-bit keys.
        TRc4Case { "Rfc6229Key40", "0102030405", std::string(64, '0'),
            "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919" },
        TRc4Case { "Rfc6229Key128", "0102030405060708090a0b0c0d0e0f10", std::string(64, '0'),
            "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Aes128, EnciphersTheFips197Blocks)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } kCases[] = {
        { "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
            "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
            "3925841d02dc09fbdc118597196a0b32" },
    };
    for (const auto& c : kCases) {
        TAesKey key;
        const auto k = FromHex(c.key);
        std::copy(k.begin(), k.end(), key.begin());
        std::vector<uint8_t> block = FromHex(c.plain);
        AesEncryptBlock(key, block.data());
        EXPECT_EQ(ToHex(block), c.cipher);
    }
}

TEST(Aes128, CbcEnciphersSp800_38aF21AndKeepsTheVector)
{
    TAesKey key;
    const auto k = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::copy(k.begin(), k.end(), key.begin());
    std::vector<uint8_t> buffer = FromHex("000102030405060708090a0b0c0d0e0f"
                                          "6bc1bee22e409f96e93d7e117393172a"
                                          "ae2d8a571e03ac9c9eb76fac45af8e51"
                                          "30c81c46a35ce411e5fbc1191a0a52ef"
                                          "f69f2445df4f9b17ad2b417be66c3710");
    AesCbcEncrypt(buffer, key);
    EXPECT_EQ(ToHex(buffer),
        "000102030405060708090a0b0c0d0e0f"
        "7649abac8119b246cee98e9b12e9197d"
        "5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e22229516"
        "3ff1caa1681fac09120eca307586e1a7");
}

// Password "secret", file identifier 00 01 ... 0F, permissions -1060; object 7.
TEST(PdfSecurity, DerivesTheHandlerValuesOfIso32000)
{
    TPdfFileId id;
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(i);
    EXPECT_EQ(ToHex(ComputeOwnerValue("secret")),
        "0e522925a3e4e874c3cfacbef511a73ac4ec2bd865dcd3d4627614917abfd7e4");
    const TAesKey key = ComputeEncryptionKey("secret", id, kPdfPermissions);
    EXPECT_EQ(ToHex(key), "02ed862f42356de41cb6974194acac87");
    EXPECT_EQ(ToHex(ComputeUserValue("secret", id, kPdfPermissions)),
        "a4ddf5f63c5dc91461e94235acfff8d300000000000000000000000000000000");
    EXPECT_EQ(ToHex(PdfObjectKey(key, 7)), "436c982be4c3b4429510c849b001f3d7");
}

TEST(PdfSecurity, PadsShortPasswordsAndTakesThirtyTwoCharactersAsTheyAre)
{
    EXPECT_EQ(ToHex(PadPdfPassword("")), "28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a");
    EXPECT_EQ(ToHex(PadPdfPassword("ab")).substr(0, 12), "616228bf4e5e");
    const std::string full(32, 'x');
    EXPECT_EQ(ToHex(PadPdfPassword(full)), ToHex(Bytes(full)));
    EXPECT_EQ(ToHex(PadPdfPassword(full + "more")), ToHex(Bytes(full)));
}

TEST(PdfSecurity, EnciphersWithAVectorAndOneToSixteenBytesOfPadding)
{
    const TAesKey key {};
    EXPECT_EQ(PdfEncrypt(key, {}).size(), 32u); // vector and one block of padding
    EXPECT_EQ(PdfEncrypt(key, std::vector<uint8_t>(16)).size(), 48u);
    EXPECT_EQ(PdfEncrypt(key, std::vector<uint8_t>(100)).size(), 128u);
    // Fresh vectors: the same data never enciphers the same way twice.
    EXPECT_NE(PdfEncrypt(key, Bytes("same")), PdfEncrypt(key, Bytes("same")));
}

} // namespace
} // namespace vel
