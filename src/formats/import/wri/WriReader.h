// Reading a Windows Write document (and a DOS-era file of the same layout): text, fonts, character
// and paragraph formatting, tab stops and metafile pictures. Running heads and embedded objects are
// left out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct TDocLoadState;

// Reads the file the load method has recognised. False when nothing could be read; `errorReported`
// is set when the user has been told why.
bool ReadWindowsWrite(TDocLoadState& state, bool& errorReported);

// The largest file read (Write itself never made files near this size).
inline constexpr size_t kMaxWriBytes = 64u << 20;
// Tab stops a paragraph may have.
inline constexpr int kMaxWriTabs = 14;

} // namespace vel
