// The document's view of its marks: the mark list in document order, rebuilt lazily from the codes in
// the text whenever the marks are stale (mode flag 90), and the lists derived from it (bookmark names,
// locked ranges, index entries); the look-ups by position, range, kind and field code; and the lists
// of marks at the selection that commands and panels work on.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"
#include "editing/executor/CommandTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TField;

// The "any" value of the field-code and kind arguments of the look-ups.
inline constexpr uint8_t kAnyFieldCode = 255;
inline constexpr uint8_t kAnyMarkKind = 255;

// A mark code taken out of the text around an edit: the mark, whether it is its end code, and where
// it stood.
struct TSavedMarkCode {
    TField* Mark = nullptr;
    bool End = false;
    TTextPos At {};
};

// The lists of marks at the selection (CollectSelectionMarks).
struct TSelectionMarks {
    std::vector<TField*> Requested; // fields of the requested code
    std::vector<TField*> Hyperlinks;
    std::vector<TField*> Footnotes; // note texts
    std::vector<TField*> Endnotes;
    std::vector<TField*> Notes; // footnotes followed by endnotes
    std::vector<TField*> Tocs;
    std::vector<TField*> Indexes;
    std::vector<int32_t> HeadingPars;
    std::vector<TField*> DropCaps;
};

// A drop cap taken away while its letters are replaced, to be made again afterwards.
struct TSuspendedDropCap {
    int32_t Par = 0;
    int32_t Letters = 0;
    uint8_t Record[8] {};
    TCharFormat Format {};
};

class TMarkState final : public TDocOwned {
public:
    TMarkState();

    // Every mark whose start code stands in the text, in the order of the start codes.
    std::vector<TField*> List;
    // The largest end among List[0..i], so that a look-up can tell where earlier marks stop mattering.
    std::vector<TTextPos> EndsSoFar;
    bool Built = false;
    size_t BuiltFromCount = 0; // the size of the document's mark list at the last rebuild
    // The bookmarks that the name lists show (not hidden), in document order, and sorted by name.
    std::vector<std::pair<std::u16string, TField*>> BookmarkNames;
    std::vector<std::pair<std::u16string, TField*>> SortedBookmarkNames;
    // The locked ranges: their marks in document order, their ranges and the normalised ranges.
    std::vector<TField*> LockedRanges;
    TFragmentPtr LockedFragment;
    TFragmentPtr LockedNormalized;
    // The index entries (XE fields), built on demand.
    std::vector<TField*> IndexEntries;
    bool IndexEntriesValid = false;
    bool IndexEntriesSorted = false;
    // The lists of marks at the selection.
    TSelectionMarks Selection;
    // The codes taken out by DetachMarksForDelete, one list per nesting level.
    std::vector<std::vector<TSavedMarkCode>> Saved;
    // What tunes the rule of DetachMarksForDelete: shape anchors go with deleted text (a whole story
    // or the clip bank's document is emptied), a mark exactly covering replaced text stays (the
    // hyperlink dialog replaces a link's text), bookmarks inside inserted-over text stay (a special
    // character or a clip typed over a selection).
    bool DeleteShapeAnchors = false;
    bool KeepReplacedMark = false;
    bool KeepBookmarks = false;
    // The followed links (handles), the current entry and whether a history step is being followed.
    std::vector<THandle> LinkHistory;
    int32_t LinkIndex = -1;
    bool Navigating = false;
    THandle LastVisitedBookmark = kNilHandle;
    std::optional<TSuspendedDropCap> SuspendedDropCap;
};

TMarkState& MarkState(TDoc& doc);

// Rebuilds the mark state when the marks are stale; a no-op otherwise.
void UpdateMarks(TDoc& doc);
// The mark list, brought up to date.
const std::vector<TField*>& MarkList(TDoc& doc);
// Whether the mark is in the document (its start code stands in the text).
bool IsMarkInDocument(TDoc& doc, const TField* mark);
// The mark's range (its start and end codes' places).
TTextRange MarkRange(TDoc& doc, const TField& mark);

// The marks that overlap or touch the range, in document order.
std::vector<TField*> GetMarksInRange(TDoc& doc, const TTextRange& range);
// The innermost mark around the position of the kind (kAnyMarkKind: any but bookmarks, note texts,
// headers and footers, locked ranges and drop caps) and field code (kAnyFieldCode: any) whose code
// is not in `excluded`; its range goes to `out` when given. Null when none qualifies.
TField* FindMarkAt(TDoc& doc, const TTextPos& pos, TTextRange* out, const TFieldTypeSet* excluded,
    uint8_t fieldCode, uint8_t kind);
TField* FindFieldAt(TDoc& doc, const TTextPos& pos, uint8_t fieldCode);
TField* FindMarkOfKindAt(TDoc& doc, const TTextPos& pos, uint8_t kind);
// The field of the code around the caret, or around the selection's start when the caret is not
// inside the selection.
TField* FindFieldAtCaret(TDoc& doc, TTextRange* out, uint8_t fieldCode);
// Appends every mark of the kind (-1: any) and field code (kAnyFieldCode: any) whose range shares
// text with one of the ranges; each mark once.
void CollectMarks(
    TDoc& doc, const TCompoundFragment& ranges, std::vector<TField*>& out, uint8_t fieldCode, int kind);
void CollectMarks(TDoc& doc, const TTextRange& range, std::vector<TField*>& out, uint8_t fieldCode, int kind);
// Fills the selection mark lists (and, with a field code, the list of fields of that code).
TSelectionMarks& CollectSelectionMarks(TDoc& doc, uint8_t fieldCode);

// The bookmark names (not hidden), in document order or, with `sorted`, by name.
const std::vector<std::pair<std::u16string, TField*>>& GetBookmarkNames(TDoc& doc, bool sorted);
// The bookmark of the name (hidden ones included), or null.
TField* BookmarkByName(TDoc& doc, const std::u16string& name);
bool BookmarkExists(TDoc& doc, const std::u16string& name);
// The index entries in document order, or sorted by their instructions when `sorted`.
const std::vector<TField*>& UpdateIndexEntryList(TDoc& doc, bool sorted);
// The locked ranges, normalised.
const TCompoundFragment& LockedRanges(TDoc& doc);
// Whether a field of one of the codes lies entirely within the headers and footers story.
bool HeaderFooterHasFields(TDoc& doc, const TFieldTypeSet& codes);

} // namespace vel
