// The lexical layer of RTF: cutting one control word and its numeric parameter out of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vel {

// One scanned control word. The name is kept folded to lower case in the token itself, so the
// scanner never writes into the caller's buffer (clipboard data and built-in templates stay intact).
struct TRtfToken {
    static constexpr size_t kMaxName = 32; // longer names are no keyword of ours

    const char* start = nullptr; // first letter of the name in the input
    size_t length = 0; // from the first letter to just past the token (parameter, one space)
    size_t nameLength = 0;
    char name[kMaxName] {};

    std::string_view Name() const { return { name, nameLength < kMaxName ? nameLength : 0 }; }
};

// `text` points just past a backslash; never reads at or beyond `end`. Takes the longest run of
// ASCII letters, then either one space, or an optional "-" and digits followed by at most one space.
void ScanControlWord(const char* text, const char* end, TRtfToken& token);

// True for the 8-bit codes that may stand for themselves in RTF text (all but 0-31, "\", "{", "}" and 160).
bool IsRtfPlainChar(uint8_t c);
// The lower-case form of an ASCII letter; 0 for every other code.
uint8_t RtfLowerLetter(uint8_t c);

// The numeric parameter (32-bit wrap-around on overflow); 0 when there are no digits.
int32_t ParseControlWordParam(const TRtfToken& token);
// The same, but a token with no parameter at all gives 1 (so a bare "\b" switches bold on).
int32_t GetControlWordParam(const TRtfToken& token);

// The keyword index of the token's name, or -1.
int LookupRtfKeyword(const TRtfToken& token);

// "{\*" at the position.
bool IsStarredGroup(const char* pos, const char* end);
// A backslash followed by an ASCII letter at the position.
bool IsControlWordAt(const char* pos, const char* end);

// Turns a run of "\'hh" escapes at the front of the buffer into bytes written to `out` (which may be
// the buffer itself, as the bytes shrink), walking four input bytes at a time while `length` lasts.
// Returns the number of bytes written; `consumed` receives the input bytes used.
size_t DecodeHexEscapes(const char* in, size_t length, uint8_t* out, size_t& consumed);

} // namespace vel
