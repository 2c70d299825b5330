// The Index dialog's sample document: the program's built-in sample (index entries on some thirty
// pages) with an index built by the dialog's instruction, laid out at the preview's width with the
// index at the top of its first page. The dialog only paints it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TDoc;

// The sample with the index the instruction makes, on pages `widthTwips` wide. Columns and the line
// between them follow the target's caret section when the instruction asks for them. Null when the
// sample cannot be read or the instruction makes no index.
std::unique_ptr<TDoc> MakeIndexPreviewDoc(
    TDoc* target, const std::u16string& instruction, int32_t widthTwips);

} // namespace vel
