// Finding out which format a source really has, from its first buffer of bytes.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

struct TDocLoadState;

// Whether the source can be taken as the format of the code (6 and above: always).
bool CheckFormat(TDocLoadState& state, int32_t code);
// Tries RTF, DOCX, the password-protected format, DOC, ODT and WRI in this order; plain text (6)
// when none fits, or kUnreadableContainer for a zip archive or compound file that holds no
// document format the program reads (shown as text it would be nothing but noise).
inline constexpr int32_t kUnreadableContainer = -2;
// A compound file that holds a package encrypted with a password (how Word saves a protected DOCX).
inline constexpr int32_t kEncryptedPackage = -3;
// A Word for Windows 1.x or 2.0 document: not a compound file, a format too old to be read.
inline constexpr int32_t kOldWordFormat = -4;
// A compound file whose allocation tables, directory or "WordDocument" stream cannot be read (a
// sector chain that runs in a circle or off the file): a damaged file, not an unknown container.
inline constexpr int32_t kDamagedCompoundFile = -5;
// A document of another word processor (WordPerfect, DisplayWrite, Word 2003 XML): shown as text
// it would be pages of control codes or markup.
inline constexpr int32_t kForeignWordProcessor = -6;
int32_t DetectFormat(TDocLoadState& state);
// The name of that other format ("WordPerfect 5.1" ...), "" when the source is none of them.
std::string ForeignFormatName(const TDocLoadState& state);

// A Word 97-2003 or Word 6/95 document in an OLE compound file; the first 1536 bytes of its
// "WordDocument" stream are kept in the state. Tested once per load.
bool IsCompoundFile(TDocLoadState& state);
// Opens the source as a zip archive when its first bytes are a local file header; true when open.
bool OpenZipPackage(TDocLoadState& state);
bool IsDocxPackage(TDocLoadState& state);
bool IsOdtPackage(TDocLoadState& state);

} // namespace vel
