// The read side of password-protected documents, inside the load method: the password is found (the
// document's own, a remembered one, or asked), checked against the file's trailer before anything is
// read, and the file's blocks are deciphered as the load method's input reads them. The RTF reader
// then reads the body as it reads any RTF file.
#pragma once

#include "formats/cod/CodCipher.h"
#include "formats/import/load/LoadInput.h"

#include <filesystem>

namespace vel {

struct TDocLoadState;

enum class TPasswordCheck { Match, Mismatch, ReadError };

// Deciphers the whole file with the password key and compares its trailer (the hash of the body's
// checksum). A wrong password and a damaged or cut file both give Mismatch; a read error shows
// "Error reading file "%s"." and gives ReadError.
TPasswordCheck VerifyDocPassword(int fd, const std::filesystem::path& name, const TCodKey& passwordKey);

// Finds the password of the file being loaded, asking and checking until it matches or the user gives
// up; on success `passwordKey` is its key and the document keeps the password (scrambled).
bool ObtainDocPassword(TDocLoadState& state, TCodKey& passwordKey);

// Rewinds the load method's input to the file's start, hides the trailer from the readers and
// deciphers every block from now on; the first block asks for the password. False when the load
// ends here (the question, the prompt or the read error box was the message).
bool BeginCodReading(TDocLoadState& state, int64_t fileSize);

} // namespace vel
