/*
 * Puts content and text into a document and takes ranges out, each as a single insert/delete step.
 * Text is first built into a content block and then takes the same path as ready content. Whether
 * a step is kept for undo depends on the current operation, so the two field functions push a null
 * operation around their work and pop it afterwards.
 */
#include "editing/content/TextPrimitives.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "editing/content/ContentBlock.h"
#include "editing/content/InsDelOperation.h"
#include "editing/executor/CommandTable.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Where the result of a field stands: from its start code to its end code within one paragraph.
bool FieldResultRange(const TDoc& doc, const TField& field, TTextRange& range)
{
    const TPar* par = doc.ParAt(field.Range.Start.Par);
    // A field that ends in another paragraph than it starts in is refused, and the caller then
    // leaves it untouched.
    if (!par || field.Range.End.Par != field.Range.Start.Par)
        return false;
    range = field.Range;
    // An empty result, with start and end equal, still counts as a range, so text can be put into
    // it.
    return ComparePositions(range.Start, range.End) <= 0;
}

} // namespace

TTextRange InsertContentAt(TDoc& doc, const TTextPos& at, TMemory content)
{
    auto step = TInsDelOperation::ForInsertion(doc, at, std::move(content));
    // The raw pointer stays usable after the step is moved into the operation below.
    TInsDelOperation* raw = step.get();
    const bool recorded = CurrentOperation(doc) != nullptr;
    raw->Redo();
    const TTextRange range = raw->Range();
    if (recorded)
        AddStep(doc, std::move(step));
    return range;
}

TTextRange InsertTextAt(TDoc& doc, const TTextPos& at, std::u16string_view text)
{
    int32_t parCount = 0;
    TMemory block = PlainTextContentBlock(text, parCount);
    // Text without a paragraph end goes in as it is, with no format codes added.
    if (parCount == 0)
        return InsertContentAt(doc, at, std::move(block));
    // Each new paragraph starts from the default format; the text takes the one at the insertion
    // point in all of them.
    TCharFormat format;
    doc.PushFlagSet(TModeFlag::FormatsAsStored);
    GetCharFormatAt(doc, at, format);
    doc.PopFlag();
    TMemory formatted;
    for (const TContentSegment& s : SplitContentBlock(block)) {
        // The first segment continues the paragraph at the insertion point and needs no codes:
        // "ab", a return and "cd" become "ab", a paragraph end, the format codes and "cd".
        if (s.Begin > 0)
            AppendCharFormatCodes(formatted, format, &DefaultCharFormat());
        formatted.Append(block.Data() + s.Begin, s.End - s.Begin);
        if (s.EndsParagraph) {
            const char16_t end = kTransportParEnd;
            formatted.Append(&end, 2);
        }
    }
    return InsertContentAt(doc, at, std::move(formatted));
}

bool DeleteRange(TDoc& doc, TTextRange range)
{
    // Works on its own copy of the range, so the caller's range keeps its ends.
    if (!NormalizeDeletionRange(doc, range))
        return false;
    ExecuteStep(TInsDelOperation::ForDeletion(doc, range));
    return true;
}

void ReplaceFieldResultUnrecorded(TDoc& doc, THandle handle, std::u16string_view text)
{
    TField* field = MarkOfHandle(handle);
    TTextRange range;
    if (!field || !FieldResultRange(doc, *field, range))
        return;
    // With a null operation on top, CurrentOperation answers null until the matching pop.
    SetCurrentOperation(doc, nullptr);
    ReplaceFieldResult(doc, *field, range, text);
    PopOperation(doc);
}

void UpdateHeaderFieldsUnrecorded(TDoc& doc, const TField& headerFooter)
{
    const TCommandEntry* entry = CommandEntry(dcUpdateFields);
    if (!entry || !entry->Worker)
        return;
    TFieldTypeSet types;
    for (const int type :
        { 10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 31, 32, 33, 37, 65, 66, 69, 72 })
        types.Add(type);
    const TTextRange range = headerFooter.Range;
    TCommandCallOf<dcUpdateFields> call({ .Range = &range, .Types = &types });
    SetCurrentOperation(doc, nullptr);
    // The worker is called straight from its table entry, so the executor's steps around it do not
    // run; range and types are locals that must outlive this call.
    entry->Worker(doc, call);
    PopOperation(doc);
}

} // namespace vel
