// The Index dialog's preview: an index built by the program from its built-in sample document (index
// entries on some thirty pages) with the dialog's instruction, laid out at the preview's width and
// painted by the document painter.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

// The picture of the index the instruction makes of the sample, `widthPx` wide, its top left at the
// top of the index. Columns and the line between them follow the target's caret section when the
// instruction asks for them. A null image when the sample cannot be read.
QImage RenderIndexPreview(TDoc* target, const std::u16string& instruction, int32_t widthPx);

} // namespace vel
