// The one classification of characters into word characters and delimiters that word navigation,
// spelling, find and the writing aids share, the character sets they test against, and the conversion
// of control characters in imported or typed text to the program's special characters.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vel {

// A set of UTF-16 codes, sorted for binary search.
class TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(std::vector<char16_t> codes);
    bool Contains(char16_t c) const;
    std::span<const char16_t> Codes() const { return codes_; }
    size_t Size() const { return codes_.size(); }

private:
    std::vector<char16_t> codes_;
};

const TCharSet& SpaceCharSet(); // the spaces, no-break spaces and zero-width spaces
const TCharSet& SpaceOrTabCharSet();
const TCharSet& QuoteCharSet();
const TCharSet& DashCharSet();
const TCharSet& DelimiterCharSet();
const TCharSet& BreakOrSpaceCharSet();
const TCharSet& BreakCodeCharSet();
const TCharSet& PathDelimiterCharSet();
const TCharSet& PathModeDelimiterCharSet();
const TCharSet& UrlCharSet();
const TCharSet& UrlTrimCharSet();

// The characters shown while formatting marks are displayed, in this order, and the 8-bit glyph codes
// shown for them.
std::span<const char16_t> MarkSymbolCharSet();
std::span<const uint8_t> MarkSymbolGlyphs();

// Character classes of the cache.
enum TCharClass : uint8_t { ccWord = 0, ccDelimiter = 1, ccUnknown = 3 };

// 1 when the code is a delimiter, else 0. In path mode, membership of PathModeDelimiterCharSet;
// otherwise the cached class, worked out on first use from whether Unicode counts the code as a letter,
// digit or combining mark.
int IsDelimiterChar(char16_t c);
// A delimiter that is not a space.
bool IsNonBlankDelimiter(char16_t c);
void SetCharClass(char16_t c, TCharClass cls);
// Sets the apostrophes (U+0027, U+0060, U+2018, U+2019) to a class; class 2 means "delimiter when the
// option to treat apostrophes as word separators is on, else word character".
void SetApostropheClass(int cls, bool apostropheSeparatesWords);
// The switch that one file-path look-up sets around itself.
void SetPathMode(bool on);
bool PathMode();

// The special character an imported or typed control character stands for, 0 for any other code.
char16_t MapSpecialChar(char16_t c);
bool IsCjkIdeograph(char16_t c);

// Builds the sets and resets the class cache (unit set-up; also done on first use).
void InitCharClasses();

} // namespace vel
