/*
 * Holds at most one document and turns its first page into a bitmap. Loading and adopting both
 * drop the previous document first, so a pointer handed out earlier is dangling from then on.
 * Rendering paginates anew on each call.
 */
#include "ui/formats/filecommands/DocPreviewer.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/Bitmap.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"

#include <algorithm>

namespace vel {

namespace {

// Room left beside the text when it is fitted to a width.
constexpr int32_t kFitMargin = 40;

} // namespace

// Defined here, where the document type is complete, as the owning pointer needs.
TDocPreviewer::TDocPreviewer() = default;

TDocPreviewer::~TDocPreviewer()
{
    Unload();
}

bool TDocPreviewer::LoadFile(const std::filesystem::path& file, int32_t format)
{
    Unload();
    doc_ = LoadPreviewDocument(file, format);
    return doc_ != nullptr;
}

void TDocPreviewer::Adopt(std::unique_ptr<TDoc> doc)
{
    Unload();
    doc_ = std::move(doc);
}

bool TDocPreviewer::RenderToBitmap(std::unique_ptr<TBitmap>& out, int32_t fitWidth)
{
    if (!doc_)
        return false;
    // Must come before the page is looked up for its text width.
    Paginate(*doc_, 0, 0);
    int32_t zoom = 100;
    if (fitWidth > 0) {
        const TPage* page = PageAt(*doc_, 0);
        const int32_t textTwips = page && page->Section ? page->Section->PageSetup.TextWidth : 0;
        // Page pictures are painted at 96 pixels per inch at 100 %.
        const int64_t textPixels = int64_t(std::max(1, textTwips)) * 96 / 1440;
        // For example, 9360 twips are 624 pixels; a width of 352 leaves 312, so the zoom is 50.
        zoom = int32_t(std::clamp<int64_t>(
            int64_t(std::max(1, fitWidth - kFitMargin)) * 100 / std::max<int64_t>(1, textPixels), 5, 500));
    }
    return PaintPagePicture(*doc_, 0, zoom, out) && out;
}

void TDocPreviewer::Unload()
{
    // The layout is freed while its document still exists.
    if (doc_)
        FreeLayout(*doc_);
    doc_.reset();
}

} // namespace vel
