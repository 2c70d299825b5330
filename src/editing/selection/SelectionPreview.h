// The selection preview: while the mouse rests on an item of a side panel, the document window
// selects and shows the item's text for a moment, and when the mouse moves on the user's caret,
// selection and scroll position come back exactly as they were.
#pragma once

#include "document/model/CompoundFragment.h"

#include <cstdint>

namespace vel {

class TDoc;

// The idle handler steps a preview once this long has passed since the request or the last step.
inline constexpr int64_t kPreviewStepMs = 501;

// The preview of a document (one of its extensions).
struct TSelectionPreview {
    uint8_t State = 0; // 0 none, 1 requested, 2-6 shown
    TCompoundFragment Fragment;
    TTextPos SavedCaret {};
    TCompoundFragment SavedSelection;
    int32_t SavedScrollX = 0;
    int32_t SavedScrollY = 0;
    uint64_t Stamp = 0;
    bool Shown = false;
};
TSelectionPreview& SelectionPreviewOf(TDoc& doc);

// Requests a preview of the ranges; a repeated request for the same ranges keeps the first time.
void BeginSelectionPreview(TDoc& doc, const TCompoundFragment& ranges);
void BeginSelectionPreview(TDoc& doc, const TTextRange& range);
bool SelectionPreviewRuns(TDoc& doc);
// One step (when the idle handler finds the delay passed); true when the view changed.
bool SelectionPreviewStep(TDoc& doc, uint64_t now);
// Ends a preview and puts back the caret, the selection and the scroll position.
void EndSelectionPreview(TDoc& doc);
// Ends a preview keeping what it selected; with `collapse`, as a caret at its start.
void FinishSelectionPreview(TDoc& doc, bool collapse);

} // namespace vel
