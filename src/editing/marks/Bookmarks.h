// Bookmarks and the other marks a user puts over text by hand: named bookmarks (several ranges get
// the name, name_2, name_3 ...), a name proposed from the selected text, going to a bookmark and to
// the next or previous one (wrapping around), index-entry fields, and locked ranges.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
class TField;

// A bookmark over each selected range (or at the caret): the first takes the name, the others the
// name with "_2", "_3" ... (the smallest numbers no bookmark has). An older bookmark of the name goes.
void InsertBookmarks(TDoc& doc, const std::u16string& name);
// A name for a bookmark over the range: its text (the sentence from the caret when empty, else the
// paragraph's list label), with delimiters and quotes as underscores, made unique.
std::u16string MakeBookmarkName(TDoc& doc, TTextRange range);
// Puts the caret at the bookmark (selecting it when asked); false when there is no such bookmark.
bool GoToBookmark(TDoc& doc, const std::u16string& name, bool select);
// The next bookmark after the selection (the first after the last), the previous one before it (the
// last before the first); false when the document has none.
bool GoToNextBookmark(TDoc& doc);
bool GoToPreviousBookmark(TDoc& doc);

// An XE field with the instruction, empty, at the start of each selected range (or at the caret).
void MarkIndexEntry(TDoc& doc, const std::u16string& instruction);
// For each text, its first whole-word, case-sensitive occurrence in each paragraph of the editable
// text gets an XE field with the instruction of the same index, unless one is already there or the
// place lies in an index or a table of contents.
void MarkAllIndexEntries(
    TDoc& doc, const std::vector<std::u16string>& texts, const std::vector<std::u16string>& instructions);

// Without marks: each selected range becomes a locked range (unless exactly one is there). With marks:
// those locked ranges go.
void LockSelection(TDoc& doc, const std::vector<TField*>* marks);

// Bookmark names are letters, digits and underscores, not beginning with a digit. Replaces, from the
// end to the start, every word delimiter or double-quote form and a leading digit with "_"; true when
// anything changed.
bool MakeValidBookmarkName(std::u16string& name);
// The name of the document's picture-bullet store, which no user bookmark may take (any letter case).
bool IsReservedBookmarkName(std::u16string_view name);
// The hyperlinks of the document without an address whose location is the name (any letter case).
std::vector<TField*> HyperlinksToBookmark(TDoc& doc, std::u16string_view name);
// Renames the bookmark as one "format bookmarks" step; a bookmark that had the new name goes.
bool RenameBookmark(TDoc& doc, TField& bookmark, const std::u16string& name);
// Points the hyperlinks at the location, keeping their screen tips: one "format hyperlinks" step.
bool RetargetHyperlinks(TDoc& doc, const std::vector<TField*>& links, const std::u16string& location);
// Deletes the bookmarks; they undo together, as one step of the kind "format bookmarks".
bool DeleteBookmarks(TDoc& doc, const std::vector<TField*>& bookmarks);
// The selection's hyperlinks go and the selection becomes a link to the bookmark, undone together.
bool LinkSelectionToBookmark(TDoc& doc, const std::u16string& name);

// The executor's workers: bookmarks, index entries, locked ranges and drop caps.
// The record of dcInsertBookmark: the new bookmark's name (an existing one of that name goes).
struct TInsertBookmarkArgs {
    const std::u16string* Name = nullptr;
};
template <> struct TCommandArgsOf<dcInsertBookmark> {
    using Type = TInsertBookmarkArgs;
};
// The record of dcMarkIndexEntry: the XE instruction.
struct TMarkIndexEntryArgs {
    const std::u16string* Instruction = nullptr;
};
template <> struct TCommandArgsOf<dcMarkIndexEntry> {
    using Type = TMarkIndexEntryArgs;
};
// The record of dcMarkAllIndexEntries: the texts to mark and the instruction of each.
struct TMarkAllIndexEntriesArgs {
    const std::vector<std::u16string>* Texts = nullptr;
    const std::vector<std::u16string>* Instructions = nullptr;
};
template <> struct TCommandArgsOf<dcMarkAllIndexEntries> {
    using Type = TMarkAllIndexEntriesArgs;
};
// The record of dcLockSelection: the locked-range marks to remove, or null to lock the selection.
struct TLockSelectionArgs {
    const std::vector<TField*>* Unlock = nullptr;
};
template <> struct TCommandArgsOf<dcLockSelection> {
    using Type = TLockSelectionArgs;
};

void RegisterBookmarkCommands();

} // namespace vel
