// Setting the selection: a list of ranges (a TCompoundFragment) plus the selected shapes. Every change
// keeps the selection normalised and adjusted to tables, updates the state derived from it (the
// common formats, the anchored shapes, the copy with collapsed text) and repaints what changed.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <span>

namespace vel {

class TCompoundFragment;
class TDoc;

// SetSelection flags.
enum TSetSelectionFlag : uint32_t {
    ssNoBarRefresh = 1,
    ssReplace = 2, // the range replaces the selection and the base ranges
    ssAddRange = 4, // the range joins the base ranges (a Ctrl-selection)
    ssNoSelectionChanged = 8, // the caller runs SelectionChanged itself
};

void SetSelection(
    TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset, uint32_t flags);
void SelectRange(TDoc& doc, const TTextRange& range, uint32_t flags);
void SelectInPar(TDoc& doc, int32_t par, int32_t offset, int32_t length, uint32_t flags);
void SelectSpan(TDoc& doc, const TWordSpan& span, uint32_t flags);
// The whole story of the caret, or the header or footer being edited.
void SelectAll(TDoc& doc);
// One empty range; the caret stays.
void Deselect(TDoc& doc, uint32_t flags);
// The selection becomes its complement within the caret's story.
void InvertSelection(TDoc& doc);
// The base ranges of a Ctrl-selection become the selection, cut at table cells.
void SaveSelectionAsBase(TDoc& doc);
// The ranges become one selection of several ranges, each joining the ones before it as a
// Ctrl-selection does; nothing happens for no range.
void SelectRanges(TDoc& doc, std::span<const TTextRange> ranges);
void SelectRanges(TDoc& doc, const TCompoundFragment& ranges);
void CaretToSelectionStart(TDoc& doc);
// Moves the anchor of an extended selection to the nearer end of the range holding it.
void SnapAnchorToSelectionEnd(TDoc& doc);
// Updates what follows from the selection: the selected and anchored shapes, the copy with collapsed
// text, the common paragraph and character formats (or those at the caret).
void SelectionChanged(TDoc& doc);
// The caret or the selection moved outside an edit (a key, a click, a find): what follows from the
// selection is taken again and so is the typing format, so that typed text looks like the text at
// the new place and not like the last selection.
void CaretFormatsChanged(TDoc& doc);

} // namespace vel
