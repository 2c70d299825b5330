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
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TStyleList;

// The worker of dcGenerateToc: builds the table at the caret (replacing a table there). Answers the
// table's range (empty when nothing was built). With `formats` (the sheet of the template the user
// chose) its TOC styles and TOC Title format the table instead of the document's own.
TTextRange GenerateToc(TDoc& doc, const TTOC_Options& options, const TStyleList* formats = nullptr);
// The styles a table may collect by name, in the order the Entries dialog lists them: every style but
// the TOC styles and TOC Title, first those with an outline level, then the others, each group sorted
// by display name.
std::vector<int32_t> TocEntryStyles(const TStyleList& styles);
// The \t argument from a level per style (0 none, indexed like the sheet): for each level 1 to 9 the
// styles of `order` with that level as "name,level", the pairs joined by commas.
std::u16string BuildTocStyles(
    const TStyleList& styles, const std::vector<int32_t>& order, const std::vector<int32_t>& levels);
// What a template's TOC 1 to TOC 9 styles say of the page numbers: right-aligned only when every one
// of them has a tab stop; the leader of the last stop, or `leaderKnown` false when two styles differ.
// Options are left alone where the sheet has no TOC style.
void ReadTocFormats(const TStyleList& sheet, TTOC_Options& options, bool& leaderKnown);
// The Table Of Contents dialog's sample: a private document with the target's styles, one sample
// heading per level the options collect, and the table the options build at its top, on a page
// `widthTwips` wide without margins. Null when no table could be built.
std::unique_ptr<TDoc> MakeTocPreviewDoc(
    const TDoc& target, const TTOC_Options& options, const TStyleList* formats, int32_t widthTwips);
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
    const TStyleList* Formats = nullptr; // the chosen template's sheet, or null for the document's
};
template <> struct TCommandArgsOf<dcGenerateToc> {
    using Type = TGenerateTocArgs;
    using Saved = std::optional<TTextRange>;
};

// dcGenerateToc with its follow-up that computes the new page references.
void RegisterTocCommands();

} // namespace vel
