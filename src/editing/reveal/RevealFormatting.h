// The formatting of a stretch of a document as a set of distinct values, each with the ranges that
// carry it: character slots, paragraph properties and special objects. The reveal-formatting panel
// reports them; Find Similar intersects the groups the selection's formats belong to; the two-step
// comparison records two fragments and applies one's formatting to the other in one Undo step.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TField;

using TRangeList = std::vector<TTextRange>;

// One distinct value and every place that carries it, ranges in document order.
struct TRevealGroup {
    int32_t Kind = 0; // character slot (list 0), paragraph property (list 1) or object code (list 2)
    int32_t Value = 0;
    // Paragraph properties 1 and 2 are grouped with the first-line indent or the spacing rule.
    int32_t Companion = kUnset32;
    // The style of the group's last paragraph (direct-formatting mode only).
    int32_t Style = -1;
    TRangeList Ranges;
};

// Object codes of list 2 besides the characters U+2002, U+2003, U+2005, U+2013 and U+2014.
inline constexpr int32_t kRevealHorizontalLine = 1000;

enum TRevealList : int { rlChar = 0, rlPar = 1, rlObject = 2 };

// How a collection looks at its fragment.
enum TRevealFlags : uint32_t {
    rvWholeScope = 1, // the whole document (or header, footer) rather than the cursor or selection
    rvDirectOnly = 2, // values equal to the paragraph style's are left out
    rvCursorScope = 4, // the runs take the caret's format (nothing is selected)
};

// What the reveal panel collected for a document (one of its extensions).
class TRevealState final {
public:
    std::array<std::vector<TRevealGroup>, 3> Lists;
    TRangeList Key; // the fragment collected last
    uint32_t KeyFlags = 0;
    bool Valid = false;
    // What the history looked like when the collection was made: an edit, undo or redo since then
    // makes it stale even when the fragment's places are the same.
    int32_t KeyUndoPos = 0;
    const void* KeyOperation = nullptr;
    size_t KeyOperationSize = 0;
    TRangeList Tables;
    std::vector<TField*> Marks;
    std::vector<TField*> BrokenLinks;
    TCharFormat Common {};
    TParFormat CommonPar {};
    // The styles used by the collected paragraphs (indices), in document order of first use.
    std::vector<int32_t> Styles;
    // The comparison: 0 none, 1 waiting for fragment 1, 2 waiting for fragment 2, 3 both recorded.
    uint8_t CompareState = 0;
    TRangeList Compared[2];
    // The reveal panel's expanded group keys and scroll position for this document.
    std::vector<std::string> ExpandedKeys;
    int ScrollRow = 0;
    int CollectCount = 0; // how many collections did work (the cache test counts them)
};

TRevealState& RevealState(TDoc& doc);
// Drops the collection so that the next one works again.
void DropRevealCache(TDoc& doc);

// The ranges sorted, merged where they overlap or touch, empty ones dropped.
TRangeList NormalizeRanges(TRangeList ranges);
// The text both range lists cover.
TRangeList IntersectRanges(const TRangeList& a, const TRangeList& b);

// The fragment of a scope: 0 the editable text (or the edited header or footer), 3 the selection,
// 4 the character before and after the caret in its paragraph.
TRangeList RevealScopeFragment(TDoc& doc, int scope);

// Fills the document's collection for the fragment; nothing happens when the fragment and flags
// are those collected last.
void CollectRevealedFormatting(TDoc& doc, const TRangeList& fragment, uint32_t flags);
// The group of the list with the kind and value (and companion for paragraph properties 1 and 2).
const TRevealGroup* FindRevealGroup(TDoc& doc, int list, int32_t kind, int32_t value, int32_t companion);

// Find Similar: the ranges of the whole editable text formatted like the selection (or the caret) in
// the character slots and/or paragraph properties the selection has in common.
TRangeList FindSimilarRanges(TDoc& doc, bool font, bool paragraph);
// The command: selects what was found and says how many, or that nothing was. Answers the count.
int FindSimilarFormatting(TDoc& doc, bool font, bool paragraph);

// --- Comparison ---

// Command "Compare formatting": records the selection's ranges as far as they go.
void StartFormatComparison(TDoc& doc);
// The OK button: records the selection as the fragment awaited; false (with a message) when it is
// the first fragment again or nothing is selected.
bool RecordComparedFragment(TDoc& doc);
void CancelFormatComparison(TDoc& doc);
// The common formats of a recorded fragment, without the slots and properties a comparison skips.
void ComparedFormats(TDoc& doc, const TRangeList& fragment, TCharFormat& chars, TParFormat& pars);
// Applies fragment `from`'s (0 or 1) formats to the other fragment: one Undo step named "paste all
// formatting". False when nothing changed.
bool ApplyComparedFormatting(TDoc& doc, int from);

} // namespace vel
