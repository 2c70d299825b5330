// Compiled search patterns: the token tree that the "Find what" and "Replace with" texts become, the
// escapes users type after "^", and the compiler that reads both languages (plain text with escapes,
// and wildcards with groups, sets, counts, word boundaries and context marks).
//
// A malformed pattern stops the compiler at its first fault with a one-line explanation that the find
// window shows under its own message. Numbers typed in a pattern are read with bounds, group counts
// and repetition counts are capped, so no typed pattern can overflow arithmetic or make the matcher
// run away.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Kinds of TToken.
enum TTokenKind : uint8_t {
    tkSequence = 0, // the root or a group
    tkChar = 1,
    tkSet = 2,
    tkNegatedSet = 3,
    tkGroupRef = 4,
    tkWordStart = 5,
    tkWordEnd = 6,
    tkParStart = 7,
};

// Pattern codes below 32 that are not the document's own special characters.
enum TPatternCode : char16_t {
    pcAnyChar = 20,
    pcAnyDigit = 21,
    pcAnyLetter = 22,
    pcUpperLetter = 23,
    pcLowerLetter = 24,
    pcWhiteSpace = 25,
    pcFootnoteMark = 26,
    pcEndnoteMark = 27,
    pcFoundText = 28, // replacement only
    pcClipboard = 29, // replacement only
};

inline constexpr int32_t kUnbounded = 0x7FFFFFFF;
inline constexpr int32_t kNoContextMark = int32_t(0x80000000u);
// Repetition counts typed in "{n,m}" may not exceed this (larger counts are refused as too large).
inline constexpr int32_t kMaxTypedCount = 65535;
// A pattern holds at most this many groups ("\1" to "\9" name the first nine).
inline constexpr int32_t kMaxGroups = 64;

// Find options (one byte, shared by the find window, saved searches and the command line tool).
enum TFindOption : uint8_t {
    foExactMatch = 1,
    foWholeWords = 2,
    foBackward = 4,
    foWildcards = 8,
};

// The format criteria of a search or of a replacement: a character format, a paragraph format and a
// style display name, all empty when nothing is asked for.
struct TFindFormat {
    TCharFormat Char = UnsetCharFormat();
    TParFormat Par = UnsetParFormat();
    std::u16string Style;
};
void ClearFindFormat(TFindFormat& format);
bool IsFindFormatEmpty(const TFindFormat& format);

// One element of a compiled pattern.
class TToken {
public:
    TToken() = default;
    TToken(const TToken&) = delete;
    TToken& operator=(const TToken&) = delete;

    uint8_t Kind = tkSequence;
    bool Greedy = false;
    bool Exact = false;
    // An unbounded run of any character typed by the user ("*", "?@", "?{n,}"): it stays lazy.
    bool TypedAnyRun = false;
    int32_t MinCount = 1;
    int32_t MaxCount = 1;
    char16_t Code = 0;
    // Sets: each entry a range, high 16 bits the last character, low 16 bits the first.
    std::vector<uint32_t> Ranges;
    std::vector<uint8_t> RangeExact;
    // Group references: index into the find pattern's groups; -1 the whole found text.
    int32_t GroupIndex = 0;
    bool UsedByReplacement = false;
    // Sequences.
    std::vector<std::unique_ptr<TToken>> Tokens;
    // Root only: the groups in the order of their closing bracket (not owned), and the context marks.
    std::vector<TToken*> Groups;
    int32_t ContextStart = kNoContextMark;
    int32_t ContextEnd = kNoContextMark;

    bool IsBoundary() const { return Kind == tkWordStart || Kind == tkWordEnd || Kind == tkParStart; }
    bool IsGroup() const { return Kind == tkSequence; }
    // The index of this group in the root's Groups, -1 when it is not one.
    int32_t GroupNumber(const TToken& root) const;
};

// What one compilation reads and leaves behind, besides the token tree.
struct TPatternContext {
    // The find pattern the replacement's group references are checked against (mode 1).
    const TToken* FindPattern = nullptr;
    // The format criteria of the search: an empty find pattern becomes a pattern for formats only.
    const TFindFormat* FindFormat = nullptr;
    // The find window's whole-words option (it applies without wildcards, or to a format search).
    bool WholeWords = false;
    // Results.
    std::string Error; // UTF-8; empty when the compilation succeeded or failed without a reason
    bool FormatOnly = false;
    bool SkipOptionalHyphens = true;
};

enum TPatternMode : int { pmFind = 0, pmReplace = 1 };

// Compiles `pattern` into `root` (cleared first). False with ctx.Error (possibly empty) on a fault.
bool CompilePattern(
    TToken& root, std::u16string_view pattern, bool wildcards, TPatternMode mode, TPatternContext& ctx);

// The class codes 20-24 and the characters above 32 that are letters or digits.
bool IsWordCharCode(char16_t code);

// One escape of the "^" language.
struct TSearchEscape {
    char16_t Letter;
    bool InFind;
    bool InReplace;
    char16_t Code;
};
std::span<const TSearchEscape> SearchEscapeTable();

// The characters a pattern text must escape so that it finds itself literally.
std::u16string EscapeForPattern(std::u16string_view text, bool wildcards);

} // namespace vel
