// Reading plain text: the encoding is found (byte order marks, a UTF-8 test, a letter-frequency guess
// among the Windows code pages) and, when it is not plainly UTF-8, confirmed by the user; every line
// becomes a paragraph, and the encoding and line-break style are kept so that saving as text writes
// the file back the same way.
#pragma once

namespace vel {

struct TDocLoadState;

// False when reading failed or the user cancelled the encoding question (`errorReported` is then set,
// so no further message follows).
bool ReadPlainText(TDocLoadState& state, bool& errorReported);

} // namespace vel
