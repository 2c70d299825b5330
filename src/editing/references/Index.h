// Index generation: the document's index entries (XE fields) gathered, sorted in the index's
// language, merged by entry with their page numbers and cross references, and written as one INDEX
// field at the caret, indented or run-in, with letter headings and in columns when asked.
#pragma once

#include "document/doc/ViewMode.h"
#include "document/model/HandleRegistry.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

// The key of an entry text: runs of colons reduced to one, colons at either end removed.
std::u16string IndexEntryKey(std::u16string_view entry);
// Compares two keys part by part in the language's order (case ignored); a key that runs out first
// sorts first.
int CompareIndexKeys(const std::u16string& a, const std::u16string& b, int32_t language);
// The letter heading of a key: its first character upper-cased and without its accents.
std::u16string IndexHeadingLetter(const std::u16string& key);
// The text of a page index in the numbering and format of its section (index 0 is page 1).
std::u16string FormatIndexPage(TDoc& doc, int32_t page, bool bold, bool italic);

// The worker of dcGenerateIndex: the INDEX field's instruction and the XE fields to gather (null:
// all of the document's).
void GenerateIndex(TDoc& doc, const std::u16string& instruction, const std::vector<TField*>* entries);

// The record of dcGenerateIndex: the INDEX field's instruction (null: a plain "INDEX").
struct TGenerateIndexArgs {
    const std::u16string* Instruction = nullptr;
};
// What the executor keeps across a generation: the page each entry stood on before, and the view
// mode to go back to (none when the document was in Print Layout already).
struct TIndexEntryPage {
    THandle Entry = kNilHandle;
    int32_t Page = 0;
};
struct TIndexRun {
    std::vector<TIndexEntryPage> Before;
    std::optional<TViewMode> ViewMode;
};
template <> struct TCommandArgsOf<dcGenerateIndex> {
    using Type = TGenerateIndexArgs;
    using Saved = TIndexRun;
};

void RegisterIndexCommands();

} // namespace vel
