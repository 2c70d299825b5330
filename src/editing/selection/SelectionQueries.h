// Questions commands ask of the selection and of ranges: whether something is selected, what kind of
// table selection it is, whether ranges cut rows, marks or notes, hold whole words or shapes.
// None of them changes the document.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TField;
class TShape;

// The story answer when the ranges lie in several stories.
inline constexpr int kMixedStories = 255;

bool HasSelection(const TDoc& doc);
bool HasSingleRangeSelection(const TDoc& doc);
// The start of a single non-empty range, else the caret.
TTextPos SelStartOrCaret(const TDoc& doc);
bool SelectionContainsPos(const TDoc& doc, const TTextPos& pos);
int32_t FirstSelectedPar(const TDoc& doc);
// A copy of the selection, or a range over the caret's paragraph when nothing is selected.
TFragmentPtr GetSelectionOrParFragment(const TDoc& doc);
int CaretStory(const TDoc& doc);
// Not empty, both ends in one table, and no range inside one cell that stops before the cell's end.
bool IsCellBlockFragment(TDoc& doc, const TCompoundFragment& ranges);
bool IsRowEndSelected(TDoc& doc);
bool IsAtRowEnd(TDoc& doc);
// One character in one paragraph that is an inline shape's anchor.
bool IsShapeCharRange(const TDoc& doc, const TTextRange& range);
bool IsShapeCharSelected(const TDoc& doc);
TShape* ShapeAtPos(const TDoc& doc, int32_t par, int32_t offset);
bool IsParWhollySelected(const TDoc& doc, int32_t par);
// Both ends at a paragraph's edge or at a word delimiter, and not a shape character.
bool IsWholeWordRange(const TDoc& doc, const TTextRange& range);
// An end inside a table row that is neither the row's start nor its end (both ends in one cell, the
// end before the cell's end, do not count).
bool RangeCutsTableRow(TDoc& doc, const TTextRange& range);
bool RangeHitsNoteEnd(const TDoc& doc, const TTextRange& range);
bool SelectionHitsNoteEnd(const TDoc& doc);
// The note-text marks of a notes story, in order.
void GetNoteTexts(const TDoc& doc, std::vector<TField*>& list, int story);
bool RangesHaveHeadingStyle(const TDoc& doc, const TCompoundFragment& ranges);
bool SelectionHasHeadingStyle(const TDoc& doc);
// Some shape that is not deleted floats; cached until the next post-edit update.
bool HasFloatingShapes(TDoc& doc);
// After making sure the ranges are laid out: every selected range lies outside the window.
bool IsSelectionOutOfView(TDoc& doc);

} // namespace vel
