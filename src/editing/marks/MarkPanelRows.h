// The rows of the control board's two panels that list marks, the Bookmarks panel and the Index
// panel: what each row shows and which mark it stands for, which row is highlighted when the panel
// comes up, where type-ahead goes, which row is highlighted after the chosen marks are deleted, and
// what a hover preview selects. The panels only draw the rows and pass the user's input here.
#pragma once

#include "document/model/TextPos.h"

#include <optional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

struct TMarkRow {
    std::u16string Text; // what the row shows; an index entry's details follow on a second line
    TField* Mark = nullptr;
    bool operator==(const TMarkRow&) const = default;
};
using TMarkRows = std::vector<TMarkRow>;

// The order the settings choose: bookmarks by name (else by location), index entries alphabetically
// (else by location).
bool BookmarkPanelByName();
bool IndexPanelAlphabetical();

// The document's bookmarks by name or by location, its marks brought up to date first.
TMarkRows BookmarkPanelRows(TDoc& doc, bool byName);
// The document's index entries, alphabetically or by location, each with its display text.
TMarkRows IndexPanelRows(TDoc& doc, bool alphabetical);
// The text an XE instruction shows: the entry, then "(details)" on a line of its own when it has
// any (identifier, cross-reference or page range, page-number format).
std::u16string IndexEntryDisplayText(const std::u16string& instruction);

// The row of `mark`, or -1.
int RowOfMark(const TMarkRows& rows, const TField* mark);
// The bookmark a panel without a remembered one highlights: the last one (by location) starting at
// or before the caret, else the first one. Null when the document has no bookmark.
TField* BookmarkAtCaret(TDoc& doc);
// The index entry row likewise: the last entry starting at or before the caret (the rows may be
// sorted by text, so places are compared), else the first one after it; -1 without rows.
int IndexRowAtCaret(TDoc& doc, const TMarkRows& rows);

// Type-ahead: `typed` so far, then `key`. The text goes on when some row starts with it (ignoring
// case), else starts again with `key`. `Row` is the row to highlight, -1 to stay where the
// highlight is (nothing matches, or the current row matches already).
struct TTypeAhead {
    int Row = -1;
    std::u16string Typed;
};
TTypeAhead TypeAheadRow(
    const TMarkRows& rows, const std::u16string& typed, const std::u16string& key, int current);

// The mark to highlight once `chosen` are deleted: the first one left from the current row on
// (`fromCurrent`; else from the row after it), then the nearest one left before it, and with
// `fromCurrent` unset the current row last. Null when none is left.
TField* MarkLeftAfterDeletion(
    const TMarkRows& rows, const std::vector<TField*>& chosen, int current, bool fromCurrent);

// What a hover preview of `mark` selects: its range, and for a mark without text (every index entry,
// a point bookmark) the characters on either side within its paragraph (`alwaysWiden` for marks
// that never have text). Nothing when the mark starts where the caret (`caret`) is.
std::optional<TTextRange> MarkPreviewRange(
    TDoc& doc, const TField& mark, const TTextPos& caret, bool alwaysWiden);

} // namespace vel
