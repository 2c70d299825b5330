// Tables of contents: one paragraph per heading, each a link to a bookmark at its heading with the
// heading's page in a PAGEREF field, the whole inside one TOC field and covered by a bookmark of its
// own; generated at the caret or regenerated in place from the field's instruction. Beside it the
// style services that generated text shares (making built-in styles exist) and the change of a
// paragraph's heading level.
#pragma once

#include "editing/notes/InsertNote.h"

#include "document/fields/FieldInstructions.h"
#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class TDoc;

// The worker of dcGenerateToc: builds the table at the caret (replacing a table there). Answers the
// table's range (empty when nothing was built).
TTextRange GenerateToc(TDoc& doc, const TTOC_Options& options);
// Reads from an existing table whether its entries show page numbers, right-aligned with which leader.
void DetectTocFormatting(TDoc& doc, const TTextRange& range, TTOC_Options& options);
// Makes "TOC Title" and "TOC 1" to "TOC N" exist, from the program's default sheet.
void EnsureTocStyles(TDoc& doc, int32_t levels);
// Gives the paragraphs outline level `level` (0-8, 9 body text), through the heading styles when
// they use them or a family of numbered user styles.
void SetHeadingLevel(TDoc& doc, int32_t first, int32_t last, int32_t level);
// The outline-level command: SetHeadingLevel over the selected paragraphs (or the caret's) as one
// undoable change with the post-edit update.
void RunSetHeadingLevel(TDoc& doc, int32_t level);
// The name of the table's bookmark: "_Table_Of_Contents", then with "_2", "_3" ... while taken.
std::u16string TocBookmarkName(TDoc& doc);

// The record of dcGenerateToc: the table's options (null: the defaults). The worker keeps the range
// of the table it built for the follow-up that computes the page references.
struct TGenerateTocArgs {
    const TTOC_Options* Options = nullptr;
};
template <> struct TCommandArgsOf<dcGenerateToc> {
    using Type = TGenerateTocArgs;
    using Saved = std::optional<TTextRange>;
};

// dcGenerateToc with its follow-up that computes the new page references.
void RegisterTocCommands();

} // namespace vel
