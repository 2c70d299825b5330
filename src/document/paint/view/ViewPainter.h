// The document view painter: renders the visible pages into the service bitmap (background, pages
// through the box painter, then the screen-only layers composed in its pixels: Spotlight dimming and
// the highlight layers), or one page onto any canvas for printing, export and page images.
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <memory>

namespace vel {

class TBitmap;
class TCompoundFragment;
class TDoc;

// TDoc.Paint: the visible pages into the service bitmap (the window copies it to the screen), or,
// with a device canvas, onto that canvas. Does nothing while another paint runs.
void PaintDoc(TDoc& doc, TCanvas* device = nullptr, const TCompoundFragment* fragment = nullptr);

// One page at the canvas's origin: the page colour, the page's boxes and, on a raster canvas that is
// not a device, the selection blended over it. Paginates up to the page when needed; false when the
// document has no such page.
bool PaintPageImage(TDoc& doc, int32_t pageIndex, TCanvas& canvas, bool withHighlights = true);
// A laid-out page as printed, as a picture of zoomPercent/100 pixels per layout pixel: with the
// standard colours and none of the editing view's aids (field shading, table gridlines, dimmed
// headers, selection, guides). Page pictures (doctool render) are made this way. False when the
// document has no such page.
bool PaintPagePicture(TDoc& doc, int32_t pageIndex, int32_t zoomPercent, std::unique_ptr<TBitmap>& out);
// The pixel size of a laid-out page at the document's zoom.
TRect PagePixelRect(TDoc& doc, int32_t pageIndex);

// Whether a paint is running (the program-wide painting bit).
bool IsPainting();

} // namespace vel
