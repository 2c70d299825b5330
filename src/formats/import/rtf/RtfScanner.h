// The lexical layer of RTF: cutting one control word and its numeric parameter out of the input, and
// stepping over what a reader does not read (a group, binary data, the fallback of a "\u" escape).
// Every RTF reader of the program takes its tokens and skips through here, so they agree on what
// a group holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vel {

class TLoadInput;

// One scanned control word. The name is kept folded to lower case in the token itself, so the
// scanner never writes into the caller's buffer (clipboard data and built-in templates stay intact).
struct TRtfToken {
    static constexpr size_t kMaxName = 32; // longer names are no keyword of ours

    const char* start = nullptr; // first letter of the name in the input
    size_t length = 0; // from the first letter to just past the token (parameter, one space)
    size_t nameLength = 0;
    char name[kMaxName] {};
    int32_t param = 0; // the numeric parameter, as ParseControlWordParam answers it
    uint32_t nameHash = 0; // the keyword-index hash of the folded name (RtfKeywordHashStep)

    std::string_view Name() const { return { name, nameLength < kMaxName ? nameLength : 0 }; }
};

// `text` points just past a backslash; never reads at or beyond `end`. Takes the longest run of
// ASCII letters, then either one space, or an optional "-" and digits followed by at most one space.
void ScanControlWord(const char* text, const char* end, TRtfToken& token);

// True for the 8-bit codes that may stand for themselves in RTF text (all but 0-31, "\", "{", "}" and 160).
bool IsRtfPlainChar(uint8_t c);
// The end of the run of text bytes starting at `p`: the first control byte (below 32), "\\", "{" or
// "}" at or after `p`, or `end`.
const uint8_t* RtfTextRunEnd(const uint8_t* p, const uint8_t* end);
// The letters of control words: ASCII letters only.
bool IsRtfLetter(uint8_t c);

// The numeric parameter (32-bit wrap-around on overflow); 0 when there are no digits.
int32_t ParseControlWordParam(const TRtfToken& token);
// The byte count of a "\binN": 64 bits wide, so a count of more digits than 32 bits hold stays too large
// (damage) instead of wrapping; a negative or missing count is 0.
int64_t ParseBinaryCount(const TRtfToken& token);
// The same, but a token with no parameter at all gives 1 (so a bare "\b" switches bold on).
int32_t GetControlWordParam(const TRtfToken& token);

// The keyword index of the token's name, or -1.
int LookupRtfKeyword(const TRtfToken& token);

// "{\*" at the position.
bool IsStarredGroup(const char* pos, const char* end);
// A backslash followed by an ASCII letter at the position.
bool IsControlWordAt(const char* pos, const char* end);

// A control word ("\" and a letter) at the read position.
bool AtControlWord(const TLoadInput& in);
// The read position is on a control word's backslash: scans it into `token` and moves past it.
void ReadControlWord(TLoadInput& in, TRtfToken& token);
// Steps over the bytes of a "\binN" (a negative or missing length is no data).
void SkipRtfBinary(TLoadInput& in, int64_t length);
// Skips a group whole: from its opening brace, or (`inside`) from anywhere inside it, its closing
// brace included. Binary data is stepped over unread, so braces inside it do not end the group.
void SkipRtfGroup(TLoadInput& in, bool inside);
// Skips the `count` fallback characters that follow a "\u" escape: a byte, a hexadecimal escape, a
// control symbol or a control word (a "\bin" with its data) counts as one. Stops where a group opens
// or ends.
void SkipRtfUnicodeFallback(TLoadInput& in, int32_t count);

// Turns a run of "\'hh" escapes at the front of the buffer into bytes written to `out` (which may be
// the buffer itself, as the bytes shrink), walking four input bytes at a time while `length` lasts.
// Returns the number of bytes written; `consumed` receives the input bytes used.
size_t DecodeHexEscapes(const char* in, size_t length, uint8_t* out, size_t& consumed);

// The number of bytes the binary data of "bin" `count` really holds at the read position. A count
// beyond the rest of the input is damage, noted on the input: when what follows reads as RTF text,
// the count itself is wrong and nothing is taken, so the rest of the document still loads; otherwise
// the file was cut off inside the data, and the rest is taken.
uint64_t RtfBinaryLength(TLoadInput& in, int64_t count);

} // namespace vel
