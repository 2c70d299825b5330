// Reading RTF into a document: groups and their saved states, text in the code page of its font,
// Unicode escapes, control symbols, destinations, and the formatting that reaches the paragraphs.
#pragma once

namespace vel {

struct TDocLoadState;

// Reads the whole input (or up to the closing brace of the outermost group) into the document.
// False when reading stopped on an error; what was read so far stays in the document.
bool ReadRtf(TDocLoadState& state, bool& errorReported);

// Groups nested deeper than this are left out (their content is skipped) and the user is told.
inline constexpr int kMaxRtfGroupNesting = 400;

} // namespace vel
