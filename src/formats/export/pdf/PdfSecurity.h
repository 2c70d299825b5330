// The standard security handler of PDF files, revision 4 with AES-128 (AESV2): the password
// padding, the O and U values, the document key and each object's key (ISO 32000-1, section 7.6.3).
// The same password serves as user and owner password, so the file cannot be opened without it.
#pragma once

#include "formats/export/pdf/PdfCipher.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

using TPdfFileId = std::array<uint8_t, 16>;
using TPdfPasswordBlock = std::array<uint8_t, 32>;

// Printing, changing, copying, form filling, accessibility and high-quality printing allowed;
// annotating and assembling not (bits 6 and 11 clear, bits 1 and 2 clear, the rest set).
inline constexpr int32_t kPdfPermissions = -1060;

// The password's first 32 bytes completed with the leading bytes of the standard padding string.
TPdfPasswordBlock PadPdfPassword(std::string_view password);
// The O value (Algorithm 3, revision 3 and later) for an owner password equal to the user password.
TPdfPasswordBlock ComputeOwnerValue(std::string_view password);
// The document key (Algorithm 2): 16 bytes from the padded password, O, P and the file ID.
TAesKey ComputeEncryptionKey(std::string_view password, const TPdfFileId& fileId, int32_t permissions);
// The U value (Algorithm 5): 16 bytes of check value followed by 16 zero bytes.
TPdfPasswordBlock ComputeUserValue(std::string_view password, const TPdfFileId& fileId, int32_t permissions);
// The AES key of one object (Algorithm 1 with the "sAlT" of AES): generation 0.
TAesKey PdfObjectKey(const TAesKey& documentKey, uint32_t objectNumber);

// Sixteen bytes of the system's random source (file identifiers, initialisation vectors).
std::array<uint8_t, 16> FillRandom16();

// Enciphers data of one object: a random vector, the data, 1 to 16 bytes of padding of that value,
// all but the vector enciphered in CBC mode. The result is 16 + the data length rounded up to the
// next multiple of 16 (an empty string becomes 32 bytes).
std::vector<uint8_t> PdfEncrypt(const TAesKey& objectKey, std::span<const uint8_t> data);

// The values a security handler writes, made once per file.
struct TPdfSecurity {
    TPdfPasswordBlock Owner {};
    TPdfPasswordBlock User {};
    TAesKey Key {};
    int32_t Permissions = kPdfPermissions;

    TPdfSecurity(std::string_view password, const TPdfFileId& fileId);
    // The body of the encryption dictionary.
    std::string Dictionary() const;
};

} // namespace vel
