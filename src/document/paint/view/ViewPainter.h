// The document view painter: renders the visible pages into the service bitmap (background, pages
// through the box painter, then the screen-only layers composed in its pixels: Spotlight dimming and
// the highlight layers), or one page onto any canvas for printing, export and page images.
#pragma once

#include "document/model/TextPos.h"

#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <memory>

namespace vel {

class TBitmap;
class TCompoundFragment;
class TDoc;

// TDoc.Paint: the visible pages into the service bitmap (the window copies it to the screen), or,
// with a device canvas, onto that canvas. Does nothing while another paint runs.
// What Spotlight keeps undimmed: the selection (widened to whole paragraphs in the paragraph mode,
// and to whole table rows at each end in a table when it does not stay within one cell), else the
// caret's line (its paragraph in the paragraph mode, or when the line is not laid out).
TTextRange GetSpotlightRange(TDoc& doc);

void PaintDoc(TDoc& doc, TCanvas* device = nullptr, const TCompoundFragment* fragment = nullptr);

// One page at the canvas's origin: the page colour, the page's boxes and, on a raster canvas that is
// not a device, the selection blended over it. Paginates up to the page when needed; false when the
// document has no such page.
// `layGround` false: the canvas holds the page colour already (LayPageGround), and it is not laid again.
bool PaintPageImage(
    TDoc& doc, int32_t pageIndex, TCanvas& canvas, bool withHighlights = true, bool layGround = true);
// A laid-out page as printed, as a picture at zoomPercent of the page's actual size (96 pixels per
// inch at 100), whatever zoom the document is laid out at: with the standard colours and none of the
// editing view's aids (field shading, table gridlines, dimmed headers, selection, guides). Page
// pictures (doctool render) are made this way. A bitmap `out` already holds of the picture's size is
// painted over (cleared first) rather than made anew. False when the document has no such page.
bool PaintPagePicture(TDoc& doc, int32_t pageIndex, int32_t zoomPercent, std::unique_ptr<TBitmap>& out);
// What a page picture is painted over first: the page colour over the whole picture. Laying it is a
// good part of painting a plain page; a bitmap handed back to another thread (to be written, say) can
// have it laid there for the next page of the same size.
struct TPageGround {
    int32_t Width = 0, Height = 0; // the picture's, in pixels; 0 when nothing is laid
    double Scale = 0; // from the laid-out page's pixels to the picture's
    TRect Rect; // the laid-out page's pixels
    TColor Color = 0;
    bool operator==(const TPageGround&) const = default;
};
// As above; `ground` is what `out` holds already (painted over without laying it again when it is
// the page's), and answers the ground this page was painted over.
bool PaintPagePicture(
    TDoc& doc, int32_t pageIndex, int32_t zoomPercent, std::unique_ptr<TBitmap>& out, TPageGround& ground);
// Lays the ground over the bitmap of its size as PaintPagePicture lays it; touches nothing but the
// bitmap, so any thread may call it.
void LayPageGround(TBitmap& bitmap, const TPageGround& ground);
// The zoom page pictures at or above the page's actual size are laid out at: PDF export's. Laid out at
// the picture's own 96 per inch, every glyph stands on a whole pixel, and small letters crowd or run
// together where the rounding adds up; at this zoom they keep the spacing of the PDF. Smaller pictures
// keep the layout of the actual size, as the view shows a page zoomed out (measured against
// LibreOffice's pictures, the finer layout is no closer there).
inline constexpr int32_t kPagePictureLayoutZoom = 500;
// Sets the document up (Print Layout, the zoom) for page pictures at `percent` of the actual size,
// without laying it out.
void SetUpPagePictureLayout(TDoc& doc, int32_t percent);
// Lays the whole document out (Print Layout) for page pictures at `percent` of the actual size.
void LayOutForPagePictures(TDoc& doc, int32_t percent);
// The pixel size of a laid-out page at the document's zoom.
TRect PagePixelRect(TDoc& doc, int32_t pageIndex);

} // namespace vel
