// The write side of password-protected documents, inside the save method: the plain header with the
// body keys enciphered under the document's password, the document as RTF enciphered under the body
// keys as the output is flushed, and the trailer.
#pragma once

namespace vel {

class TDocSaveState;

// Writes the save state's document as a password-protected document with the document's password.
// A document without a password is not written (the file commands ask for one first); the result is
// then srFailed and nothing has been written.
int WriteCod(TDocSaveState& state);

} // namespace vel
