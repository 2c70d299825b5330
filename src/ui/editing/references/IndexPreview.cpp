/*
 * Turns sample documents laid out for the Index and Table Of Contents dialogs into pictures. Both
 * renderers convert the pixel width to twips, have a document made at that width and hand it to
 * one painter for its first page.
 */
#include "ui/editing/references/IndexPreview.h"

#include "commands/handlers/IndexPreviewDoc.h"
#include "document/doc/Doc.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/references/TableOfContents.h"
#include "platform/graphics/Bitmap.h"

namespace vel {

namespace {

// Twips in a pixel at the logical 96 pixels an inch.
constexpr int32_t kTwipsPerPixel = 15;

QImage FirstPageImage(const std::unique_ptr<TDoc>& doc)
{
    if (!doc)
        return {};
    std::unique_ptr<TBitmap> picture;
    if (!PaintPagePicture(*doc, 0, 100, picture) || !picture)
        return {};
    // A QImage built over foreign memory does not own it, so the deep copy must be taken before
    // the bitmap is freed on return.
    return QImage(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(), picture->Height(),
        picture->Stride(), QImage::Format_RGB32)
        .copy();
}

} // namespace

QImage RenderIndexPreview(TDoc* target, const std::u16string& instruction, int32_t widthPx)
{
    return FirstPageImage(MakeIndexPreviewDoc(target, instruction, widthPx * kTwipsPerPixel));
}

QImage RenderTocPreview(
    const TDoc& target, const TTOC_Options& options, const TStyleList* formats, int32_t widthPx)
{
    return FirstPageImage(MakeTocPreviewDoc(target, options, formats, widthPx * kTwipsPerPixel));
}

} // namespace vel
