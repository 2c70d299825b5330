/*
 * Derives the keys and check values of password-protected PDF files and enciphers the data of
 * single objects. TPdfSecurity computes the owner value, the user value and the document key from
 * the password and file identifier; PdfObjectKey turns the document key into an object's key, and
 * PdfEncrypt uses that key with a fresh random vector. The identifier enters both the user value
 * and the document key, so the file must carry the same one.
 */
#include "formats/export/pdf/PdfSecurity.h"

#include "formats/export/pdf/PdfObject.h"
#include "platform/Random.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr uint8_t kPadding[32]
    = { 0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E,
          0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A };

// MD5 applied 50 more times to a 16-byte digest (revision 3 and later).
TDigest16 Rehash50(TDigest16 digest)
{
    for (int i = 0; i < 50; ++i)
        digest = MD5Digest(digest);
    return digest;
}

// Enciphers the buffer 20 times with RC4, the i-th time under the key with every byte XORed with i.
void Rc4Twenty(std::span<uint8_t> buffer, const TDigest16& key)
{
    // The cipher is set up anew in each pass, so its key stream starts from the beginning; pass 0
    // uses the key unchanged.
    for (uint8_t i = 0; i < 20; ++i) {
        TDigest16 k = key;
        for (uint8_t& b : k)
            b ^= i;
        TRc4(k).Crypt(buffer);
    }
}

} // namespace

TPdfPasswordBlock PadPdfPassword(std::string_view password)
{
    TPdfPasswordBlock out;
    const size_t n = std::min<size_t>(password.size(), 32);
    std::memcpy(out.data(), password.data(), n);
    // A 6-byte password is followed by the first 26 padding bytes, one of 32 bytes or more by
    // none, and an empty one leaves the padding alone.
    std::memcpy(out.data() + n, kPadding, 32 - n);
    return out;
}

TPdfPasswordBlock ComputeOwnerValue(std::string_view password)
{
    TPdfPasswordBlock padded = PadPdfPassword(password);
    // The padded password is both the source of the key and the text enciphered, so the key must
    // be taken before the buffer is overwritten.
    const TDigest16 key = Rehash50(MD5Digest(padded));
    Rc4Twenty(padded, key);
    return padded;
}

TAesKey ComputeEncryptionKey(std::string_view password, const TPdfFileId& fileId, int32_t permissions)
{
    TMd5 md5;
    md5.Update(PadPdfPassword(password));
    md5.Update(ComputeOwnerValue(password));
    const uint32_t p = uint32_t(permissions);
    // Low byte first whatever the machine's byte order: -1060 is 0xFFFFFBDC and gives DC FB FF FF.
    const uint8_t pBytes[4] = { uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24) };
    md5.Update(pBytes);
    md5.Update(fileId);
    return Rehash50(md5.Final());
}

TPdfPasswordBlock ComputeUserValue(std::string_view password, const TPdfFileId& fileId, int32_t permissions)
{
    const TAesKey key = ComputeEncryptionKey(password, fileId, permissions);
    TMd5 md5;
    md5.Update(kPadding);
    md5.Update(fileId);
    TDigest16 check = md5.Final();
    Rc4Twenty(check, key);
    TPdfPasswordBlock out {};
    std::copy(check.begin(), check.end(), out.begin());
    return out;
}

TAesKey PdfObjectKey(const TAesKey& documentKey, uint32_t objectNumber)
{
    TMd5 md5;
    md5.Update(documentKey);
    // Three bytes of the object number, lowest first, then two for the generation: object 258
    // gives 02 01 00 00 00 before the letters.
    const uint8_t tail[9] = { uint8_t(objectNumber), uint8_t(objectNumber >> 8), uint8_t(objectNumber >> 16),
        0, 0, 's', 'A', 'l', 'T' };
    md5.Update(tail);
    return md5.Final();
}

std::array<uint8_t, 16> FillRandom16()
{
    std::array<uint8_t, 16> out;
    RandomBytes(out);
    return out;
}

std::vector<uint8_t> PdfEncrypt(const TAesKey& objectKey, std::span<const uint8_t> data)
{
    // Data ending on a block boundary still gets a whole block, so the last byte always tells how
    // much to remove: 5 bytes get 11 of padding and become 32, 16 bytes get 16 and become 48.
    const size_t padding = 16 - data.size() % 16;
    std::vector<uint8_t> out(16 + data.size() + padding, uint8_t(padding));
    const auto iv = FillRandom16();
    std::copy(iv.begin(), iv.end(), out.begin());
    std::copy(data.begin(), data.end(), out.begin() + 16);
    AesCbcEncrypt(out, objectKey);
    return out;
}

TPdfSecurity::TPdfSecurity(std::string_view password, const TPdfFileId& fileId)
    : Owner(ComputeOwnerValue(password))
    , User(ComputeUserValue(password, fileId, kPdfPermissions))
    , Key(ComputeEncryptionKey(password, fileId, kPdfPermissions))
{
}

std::string TPdfSecurity::Dictionary() const
{
    // The key length appears in two units: 16 bytes inside the crypt filter, 128 bits outside it.
    return "/CF<</StdCF<</AuthEvent/DocOpen/CFM/AESV2/Length 16>>>>/Filter/Standard/Length 128/O<"
        + PdfHex(Owner) + ">/P " + std::to_string(Permissions) + "/R 4/StmF/StdCF/StrF/StdCF/U<"
        + PdfHex(User) + ">/V 4";
}

} // namespace vel
