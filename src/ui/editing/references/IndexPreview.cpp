#include "ui/editing/references/IndexPreview.h"

#include "commands/handlers/IndexPreviewDoc.h"
#include "document/doc/Doc.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/Bitmap.h"

namespace vel {

QImage RenderIndexPreview(TDoc* target, const std::u16string& instruction, int32_t widthPx)
{
    std::unique_ptr<TDoc> doc = BuildIndexPreviewDocument(target, instruction, widthPx);
    std::unique_ptr<TBitmap> picture;
    if (!doc || !PaintPagePicture(*doc, 0, 100, picture) || !picture)
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(), picture->Height(),
        picture->Stride(), QImage::Format_RGB32)
        .copy();
}

} // namespace vel
