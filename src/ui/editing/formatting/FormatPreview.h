// The preview of a character format: a sample line typed into a scratch document, formatted with the
// record and painted by the document painter, so that the preview shows what the text will look
// like, not an approximation drawn with the dialog's own font.
#pragma once

#include "document/model/CharFormat.h"

#include <QImage>
#include <string>

namespace vel {

class TDoc;

// The sample a preview shows: the one-shot text a caller set, else the start of the selection in
// its first paragraph, else the font name, else "Preview".
std::u16string FontPreviewSample(TDoc* doc, const std::u16string& fontName);
// The text a caller puts in the next font dialog's preview (note marks, list labels); cleared when
// that dialog closes.
std::u16string& FontPreviewSampleText();

// The sample line with the record applied to the sample between its rules, centred on an image of
// the size.
QImage RenderCharFormatPreview(const std::u16string& sample, const TCharFormat& format, QSize size);

} // namespace vel
