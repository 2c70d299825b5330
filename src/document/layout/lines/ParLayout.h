// A paragraph's side of layout: formatting its content into lines (plainly, as a drop cap, or in
// bands beside floating objects), throwing its lines away, finding the line of an offset, and saving
// and restoring its layout around a temporary change of its content.
#pragma once

#include "document/fields/Field.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/model/LineList.h"
#include "platform/Memory.h"

#include <cstdint>
#include <vector>

namespace vel {

class TPar;

// Lays the paragraph out from line `firstLine` on with the right limit `width` (twips).
void FormatPar(TPar& par, int32_t firstLine, int32_t width, TWrapContext* wrap = nullptr);
// Releases every line; with `reformat`, analyses the paragraph and formats it from line 0 with the
// width less the right indent, marking it formatted; otherwise marks it neither formatted nor analysed.
void ResetLayout(TPar& par, bool reformat, int32_t width);
int32_t LineCount(const TPar& par);
// A line from the free list, starting where the paragraph's last line ends, in the current format.
TLine* NewLine(TPar& par);
// The line whose characters hold the offset (see the caret rule for the first offset of a line).
int32_t LineOfOffset(const TPar& par, int32_t offset, int32_t preferredLine, bool allowAfterBreak);
bool IsPlaced(const TPar& par);

struct TSavedLayout {
    TLineList Lines;
    TMemory Content;
    int32_t CharCount = 0;
    uint16_t Flags = 0;
    uint8_t FlowState = 0;
};
// Watches one paragraph's lines (null: none): WatchedLinesUnchanged answers whether they are still
// the ones seen when the watch began, none made, formatted again, released or moved since. What a
// caller learnt about those lines holds while it answers true.
void WatchLines(const TPar* par);
bool WatchedLinesUnchanged(const TPar& par);
void SaveLayout(TPar& par, TSavedLayout& saved);
void RestoreLayout(TPar& par, TSavedLayout& saved);

} // namespace vel
