// Turning paragraph content into plain text, and finding the words, web addresses, file paths and
// sentences around a position. Paragraph text holds special characters for its structure; each query
// decides how to render or skip them.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

// Flags of GetParTextSpan.
enum TTextFlag : uint32_t {
    tfPlain = 1, // all structure as blanks
    tfSearchPattern = 2, // structure as caret escapes
    tfNoBreakSpaces = 4, // no-break spaces as U+00A0
    tfHyphens = 8, // hyphens as their Unicode characters
    tfDescriptive = 16, // descriptive names of the structure
    tfOptionalBlank = 32, // optional hyphens as blanks
    tfObjectStars = 64, // object positions as "*"
};

// A paragraph index, a start offset and a count.
struct TTextSpan {
    int32_t Par = 0;
    int32_t Start = 0;
    int32_t Count = 0;
};

// While one lives (on this thread), the routines below keep the characters of the paragraph they read
// last for the next question about it: a pass that asks about every word and sentence of a paragraph
// costs the paragraph's length once instead of once per question. Only for passes that do not change
// the document while it lives.
class TParTextReuse {
public:
    TParTextReuse();
    ~TParTextReuse();
    TParTextReuse(const TParTextReuse&) = delete;
    TParTextReuse& operator=(const TParTextReuse&) = delete;
};

std::u16string GetParTextSpan(const TDoc& doc, const TTextSpan& span, uint32_t flags);
// A paragraph as one line of text, as an outline or a list of headings shows it: its list label, then
// its characters (structure as blanks, objects as "*") in capitals when some of them show in
// capitals, trimmed. Empty for an index the document does not hold.
std::u16string GetParTextWithLabel(const TDoc& doc, int32_t par);
// The text without the spaces, tabs and no-break spaces at its ends.
std::u16string TrimBlanks(std::u16string_view text);
void RangeToParSpan(const TDoc& doc, const TTextRange& range, TTextSpan& out);
std::u16string GetRangeTextInPar(const TDoc& doc, const TTextRange& range, uint32_t flags);
std::u16string GetRangeTextFull(const TDoc& doc, const TTextRange& range, uint32_t flags);

// Words: runs of characters that IsDelimiterChar does not separate (special characters always do).
TWordSpan GetWordAt(const TDoc& doc, const TTextPos& pos);
// The start of the word before the offset in its paragraph (the offset itself when none).
int32_t PrevWordStart(const TDoc& doc, int32_t par, int32_t offset);
// The start of the next word after the offset, or the paragraph's last position.
int32_t NextWordStart(const TDoc& doc, int32_t par, int32_t offset);

bool IsListMarkerWord(const TDoc& doc, const TTextSpan& word);
// The web address or file path around a position; Count 0 when there is none.
void GetLinkAt(const TDoc& doc, const TTextPos& pos, TTextSpan& out);
void GetFilePathAt(const TDoc& doc, const TTextPos& pos, TTextSpan& out);
// A drive or network-share prefix, or a known extension of more than one character after the last dot.
bool IsFilePathText(std::u16string_view text);
// The known file extensions (lower case, without the dot).
std::vector<std::u16string>& KnownFileExtensions();
// A dot followed by a digit or two letters, and a scheme or "www", an "@" or a known top-level domain.
bool LooksLikeWebAddress(std::u16string_view text);

// The word lists of the AutoCorrect exceptions: whether a word is a known abbreviation of a language.
using TAbbreviationTest = bool (*)(std::u16string_view word, int32_t language);
void SetAbbreviationTest(TAbbreviationTest test);

bool IsSentenceStart(const TDoc& doc, const TTextPos& pos);
void GetSentenceAt(const TDoc& doc, const TTextPos& pos, TTextRange& out);

} // namespace vel
