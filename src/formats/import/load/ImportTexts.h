// The interface texts of opening documents, read from the numbered text store so a language pack
// replaces them.
#pragma once

#include <string>

namespace vel {

namespace txt {
inline constexpr int kFormatNameFirst = 689; // "Rich Text Format" ... "Plain Text", format codes 0-6
inline constexpr int kCannotOpenFile = 2501; // "Cannot open file "%s"."
inline constexpr int kFileInUseMakeCopy = 2504;
inline constexpr int kErrorMakingCopy = 2505;
inline constexpr int kErrorReadingFile = 2499;
inline constexpr int kNotValidFormat = 2500;
inline constexpr int kErrorOpeningDocument = 2485;
inline constexpr int kLoadingDocument = 2489;
inline constexpr int kFormatNotSupported = 2488;
inline constexpr int kUnknownContainer = 2487;
inline constexpr int kEncryptedByOtherProgram = 2472;
inline constexpr int kOldWordFormat = 2473;
// "Document "%s" is a %s document. ..." with the other program's format ("WordPerfect 5.1" ...).
inline constexpr int kOtherWordProcessor = 2469;
// "Document "%s" is damaged. Velmoria opened what could be read.%s", the second "%s" taking one
// line for each kind of damage, from the texts below.
inline constexpr int kDocumentDamaged = 2486;
inline constexpr int kDamageEndsEarly = 2476;
inline constexpr int kDamagePictureCutOff = 2477;
inline constexpr int kDamageBinaryBeyondEnd = 2478;
inline constexpr int kDamageNestedTooDeeply = 2479;
inline constexpr int kDamagePartsLeftOut = 2474;
inline constexpr int kDocumentTooLarge = 2483;
inline constexpr int kWordEncryptedDocument = 2484;
// "Document "%s" is encrypted with a password. ..." (OpenDocument packages).
inline constexpr int kDocumentEncrypted = 2471;
} // namespace txt

// The text of a number ("" when the store has none).
std::string ImportText(int id);

// The display name of a document format code ("Rich Text Format" ...); "" for other codes.
std::string FormatDisplayName(int32_t format);

// Replaces the first "%s" of the template with `first` and the second with `second`.
std::string FormatText2(const std::string& templ, const std::string& first, const std::string& second);

} // namespace vel
