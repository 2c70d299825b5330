// Smart spacing: after text is inserted or deleted, the spaces at the seam are tidied by the
// punctuation rules of the text's language. Two words or a sentence end and a word that come to touch
// get one space between them; spaces left doubled become one (two stay after a sentence end when the
// language keeps them); spaces after an opening mark or before a closing one go. The characters'
// roles come from the language's spacing sets (TAutocorrectLangOptions).
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;
class TAutocorrectLangOptions;

// The five classification bytes of an offset of a paragraph.
struct TSpacingClass {
    // The character before the offset: 0 a space, 1 an opening mark (SL, and the paragraph start),
    // 2 a closing mark (SR), 3 any other character, 4 a letter, digit or punctuation character.
    uint8_t Left = 0;
    // The character at the offset, with the same codes (the paragraph end is 2).
    uint8_t Right = 0;
    uint8_t RightInSL = 0;
    uint8_t RightInSROrEnd = 0;
    uint8_t RightInNeither = 0;
};

// Classifies the neighbours of the offset in the paragraph whose text (`count` characters) is given;
// without options those of the language at the offset are used.
TSpacingClass ClassifySpacingAt(TDoc& doc, int32_t par, int32_t offset, const char16_t* text, int32_t count,
    const TAutocorrectLangOptions* options);

// What SmartSpaceAt changed: spaces removed before and after the position, and 1 when it inserted one.
struct TSmartSpaceResult {
    int32_t RemovedBefore = 0;
    int32_t RemovedAfter = 0;
    int32_t Inserted = 0;
};
TSmartSpaceResult SmartSpaceAt(TDoc& doc, const TTextPos& at);

// Whether a mark's start or end code stands at the offset of the paragraph.
bool IsMarkCodeAt(const TDoc& doc, int32_t par, int32_t offset);
// The first character of the locale's time separator.
char16_t TimeSeparator();

} // namespace vel
