// Manual hyphenation of the selection or of the caret's story: line by line, the word that reaches
// past a line's end is offered to the user, who picks where it breaks; an optional hyphen goes there.
#pragma once

#include "editing/hyphenation/HyphenationStep.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// What the user is asked about one word.
struct TManualHyphQuestion {
    std::u16string Word; // without optional hyphens
    int32_t Language = 0;
    std::vector<int32_t> Points; // the language's suggestions
    int32_t LeftZone = 0; // characters at the start that must stay together
    int32_t RightZone = 0; // characters at the end that must go to the next line
};
// The user's answer: Cancel ends the pass; else the chosen point (-1: do not hyphenate the word).
struct TManualHyphAnswer {
    bool Cancelled = false;
    int32_t Point = -1;
};
using TManualHyphAsk = std::function<TManualHyphAnswer(const TManualHyphQuestion&)>;

struct TManualHyphResult {
    bool Cancelled = false;
    int32_t Words = 0; // words offered
    int32_t Skipped = 0; // paragraphs left out for their "do not hyphenate" property
};

// Sets the options (command code 49), then offers every word that reaches past a line's end; each
// answer removes the word's own optional hyphens (code 16) and types one at the chosen point
// (code 13).
TManualHyphResult HyphenateManually(TDoc& doc, const THyphenationOptions& options, const TManualHyphAsk& ask);

} // namespace vel
