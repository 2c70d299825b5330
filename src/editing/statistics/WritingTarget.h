// The writing target: how much text the user wants to add to a document, measured from the count
// the document had when the target was set, and the progress the status bar shows.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

enum TWritingTargetUnit : int32_t { wtCharsNoSpaces = 0, wtCharsWithSpaces = 1, wtWords = 2 };

// The whole document's count in the unit (the selection, if any, is set aside for the count).
int32_t MeasureWritingTargetCount(TDoc& doc, int32_t unit);
// Sets the target; the base count is measured again when the document had none or the unit
// changed, so that changing only the amount keeps the progress made so far. An amount of 0 clears.
void SetWritingTarget(TDoc& doc, int32_t amount, int32_t unit);
// Text added since the target was set (never below 0); -1 when there is no target.
int32_t WritingTargetProgress(TDoc& doc);
// The status bar's text: "Target: 120/500 words (24%)"; empty without a target. The first counts the
// document now; the second takes its count in the target's unit.
std::string WritingTargetText(TDoc& doc);
std::string WritingTargetText(TDoc& doc, int32_t count);

} // namespace vel
