// The Index dialog's preview document: the program's built-in sample document (index entries on
// some thirty pages) with an index built by the dialog's instruction, on a page as wide as the
// preview, the sample text before the index taken away so the index stands at the top of the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TDoc;

// The preview document for `widthPx` pixels; columns and the line between them follow the target's
// caret section when the instruction asks for them. Null when the sample cannot be read.
std::unique_ptr<TDoc> BuildIndexPreviewDocument(
    TDoc* target, const std::u16string& instruction, int32_t widthPx);

} // namespace vel
