/*
 * Tracks how much text a document has gained since a goal was set for it. The goal lives in the
 * document's edit state as an amount, a unit and a base count; progress is the present count minus
 * that base. Setting a goal and asking for progress both count through MeasureWritingTargetCount,
 * while one overload of WritingTargetText takes a count the caller already has.
 */
#include "editing/statistics/WritingTarget.h"

#include "document/doc/Doc.h"
#include "editing/EditState.h"
#include "editing/statistics/Statistics.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vel {

int32_t MeasureWritingTargetCount(TDoc& doc, int32_t unit)
{
    // The statistics count the selection when there is one; the target is about the whole text.
    TFragmentPtr selection = std::move(doc.Selection);
    TDocStatistics counts {};
    try {
        // The selection is out of the document here, so the whole text is counted; the catch gives
        // it back when counting throws.
        GatherStatistics(doc, counts, TStatsMode::Idle);
    } catch (...) {
        doc.Selection = std::move(selection);
        throw;
    }
    doc.Selection = std::move(selection);
    switch (unit) {
    case wtCharsNoSpaces:
        return counts.CharsNoSpaces;
    case wtCharsWithSpaces:
        return counts.CharsWithSpaces;
    default:
        return counts.Words;
    }
}

void SetWritingTarget(TDoc& doc, int32_t amount, int32_t unit)
{
    TEditState::TWritingTarget& target = EditState(doc).WritingTarget;
    if (amount <= 0) {
        target.Amount = 0;
        target.Reached = false;
        return;
    }
    unit = std::clamp(unit, 0, 2);
    // With a base of 1000 words, 1200 now and the amount raised from 500 to 800, the base stays
    // and progress is still 200. A base in another unit could not be compared, so it is measured
    // anew.
    if (target.Amount == 0 || target.Unit != unit) {
        target.Reached = false;
        target.Base = MeasureWritingTargetCount(doc, unit);
    }
    target.Amount = amount;
    target.Unit = unit;
}

int32_t WritingTargetProgress(TDoc& doc)
{
    const TEditState::TWritingTarget& target = EditState(doc).WritingTarget;
    if (target.Amount <= 0)
        return -1;
    return std::max(0, MeasureWritingTargetCount(doc, target.Unit) - target.Base);
}

std::string WritingTargetText(TDoc& doc)
{
    const TEditState::TWritingTarget& target = EditState(doc).WritingTarget;
    return target.Amount > 0 ? WritingTargetText(doc, MeasureWritingTargetCount(doc, target.Unit))
                             : std::string();
}

std::string WritingTargetText(TDoc& doc, int32_t count)
{
    const TEditState::TWritingTarget& target = EditState(doc).WritingTarget;
    if (target.Amount <= 0)
        return {};
    // Deleting text below the base shows 0, not a negative number.
    const int32_t progress = std::max(0, count - target.Base);
    static const char* const kUnits[3] = { "chars", "chars", "words" };
    // Multiplied in 64 bits because progress times 100 can exceed int32_t; 700 of 500 shows 100,
    // not 140.
    const int percent = int(std::min<int64_t>(100, int64_t(progress) * 100 / target.Amount));
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Target: %d/%d %s (%d%%)", progress, target.Amount,
        kUnits[std::clamp(target.Unit, 0, 2)], percent);
    return buffer;
}

} // namespace vel
