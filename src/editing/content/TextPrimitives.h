// The plain insertion and deletion primitives: one TInsDelOperation step each, without the rules of
// typing and deleting (marks, tables, notes, sections). Field updates use them to put back what a
// field shows; everything a user types or deletes goes through editing/typing instead.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/HandleRegistry.h"
#include "document/model/TextPos.h"
#include "platform/Memory.h"

#include <string_view>

namespace vel {

class TDoc;
class TField;

// Inserts a content block at a position; answers the range the inserted text covers.
TTextRange InsertContentAt(TDoc& doc, const TTextPos& at, TMemory content);
// Inserts plain text at a position (a carriage return ends a paragraph).
TTextRange InsertTextAt(TDoc& doc, const TTextPos& at, std::u16string_view text);
// Deletes a range; false when nothing was left to delete.
bool DeleteRange(TDoc& doc, TTextRange range);

// The result text of a field (between its codes, in the paragraph of its start) replaced, without
// recording steps: for putting back what a header or footer field showed.
void ReplaceFieldResultUnrecorded(TDoc& doc, THandle field, std::u16string_view text);
// The page-dependent fields of a header or footer evaluated again without recording steps.
void UpdateHeaderFieldsUnrecorded(TDoc& doc, const TField& headerFooter);

} // namespace vel
