// TEditState: what the editing engine keeps for one document beside the model's own fields: the stack
// of open operations and the save markers of the undo history, and the state derived from the
// selection (the base ranges of a multi-range selection, the copy that includes collapsed text, the
// common formats shown by the bars, the typing formats). One of the document's extensions, freed
// after its undo history.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "document/model/ParFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TOperation;

// The unset value of the save markers.
inline constexpr int32_t kUnsetMarker = kUnset32;

// The three save markers of the undo history.
enum class TSaveMarker { Saved, Safeguard, Backup };

class TEditState final {
public:
    TEditState();

    // --- Operations (editing/undo) ---
    // The open operations, innermost last; a null entry suspends recording. Their openers own them.
    std::vector<TOperation*> OpenOperations;
    // The undo index when the document was last saved, when its last safeguard copy was written and
    // when its last backup copy was made; kUnsetMarker when that state is no longer in the history.
    int32_t SavedMarker = -1;
    int32_t SafeguardMarker = kUnsetMarker;
    int32_t BackupMarker = kUnsetMarker;
    // The kind the next committed command operation takes instead of its own; 255 when unset.
    uint8_t ForcedKind = 255;
    // The bytes the committed operations hold (kept up to date on commit and trimming).
    size_t HistoryBytes = 0;

    // --- Selection (editing/selection) ---
    // The selection extended over collapsed-heading blocks after fully selected headings: what
    // commands that copy or remove text act on.
    TFragmentPtr SelectionWithCollapsed;
    // The ranges to which a Ctrl-selection adds a new range.
    TFragmentPtr BaseRanges;
    // Floating shapes whose anchor paragraphs are wholly selected.
    std::vector<THandle> AnchoredShapes;
    // The shape whose points are being edited (nil: none).
    THandle PointEditedShape = kNilHandle;
    // What the selection has in common (unset: mixed), or the formats at the caret.
    TParFormat SelParFormat {};
    TCharFormat SelCharFormat {};
    // The character formats before and after the caret, and the one typed text takes.
    TCharFormat FormatBefore {};
    TCharFormat FormatAfter {};
    TCharFormat TypingFormat {};
    // The find dialog's find-in-selection mode and its found-hit marker, and the overused-words
    // window's found-hit marker (0: off).
    uint8_t FindInSelection = 0;
    uint8_t FindHitMarker = 0;
    uint8_t OverusedHitMarker = 0;
    // Where the idle-time word count goes on; kNoLinePreference restarts it.
    int32_t WordCountPosition = 0;
    // The cached answer of HasFloatingShapes (valid while TModeFlag::FloatingShapesCached is set).
    bool FloatingShapes = false;

    // --- Marks (editing/marks): the mark list in document order and what derives from it ---
    std::unique_ptr<TDocOwned> MarkState;
    // --- Lists (editing/lists): lists that arrived with pasted or inserted content and may continue a
    // list next to them ---
    std::vector<TListHandle> PendingLists;
    // --- Typing (editing/typing): composition input and the fast-navigation bookkeeping ---
    std::unique_ptr<TDocOwned> TypingState;
    // --- Tables (editing/tables): where the Tab keys entered a merged cell group ---
    std::unique_ptr<TDocOwned> TableState;
    // --- Fields (editing/fields): the page-field refresh's recorded counts and idle bookkeeping ---
    std::unique_ptr<TDocOwned> FieldState;
    // --- Statistics (editing/statistics): the writing target. Amount 0 means none; the unit is 0
    // characters without spaces, 1 characters with spaces, 2 words; Base is the document's count in
    // that unit when the target was set, so the progress is the count now minus Base ---
    struct TWritingTarget {
        int32_t Amount = 0;
        int32_t Unit = 2;
        int32_t Base = 0;
        bool Reached = false;
    } WritingTarget;
};

// The editing state of a document, made on first use.
TEditState& EditState(TDoc& doc);
const TEditState* FindEditState(const TDoc& doc);

} // namespace vel
