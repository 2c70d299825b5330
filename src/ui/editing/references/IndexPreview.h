// The previews of the Index and Table Of Contents dialogs: an index built by the program from its
// built-in sample document (index entries on some thirty pages) with the dialog's instruction, or a
// table of contents built over sample headings, laid out at the preview's width and painted by the
// document painter.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TStyleList;
struct TTOC_Options;

// The picture of the index the instruction makes of the sample, `widthPx` wide, its top left at the
// top of the index. Columns and the line between them follow the target's caret section when the
// instruction asks for them. A null image when the sample cannot be read.
QImage RenderIndexPreview(TDoc* target, const std::u16string& instruction, int32_t widthPx);
// The picture of the table of contents the options make over sample headings in the target's styles
// (formatted by `formats` when given), `widthPx` wide. A null image when no table could be built.
QImage RenderTocPreview(
    const TDoc& target, const TTOC_Options& options, const TStyleList* formats, int32_t widthPx);

} // namespace vel
