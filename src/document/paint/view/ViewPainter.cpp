/*
 * Paints the visible pages into the service bitmap for the window or into a given canvas, and
 * single pages into pictures. PaintDoc and PaintPageImage both clear the highlight regions in the
 * paint state, let PaintBoxes draw the pages, then blend whatever regions were gathered over the
 * finished pixels and clear them again. PaintPagePicture wraps PaintPageImage with the temporary
 * settings, scale and background that a picture needs. One program-wide bit keeps paints from
 * nesting, and missing pages are paginated on demand before they are drawn.
 */
#include "document/paint/view/ViewPainter.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/BoxPainter.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/PixelEffects.h"
#include "document/paint/view/TypingAnimation.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

// Set while any document is painted: the regions and clip in the paint state serve one paint at a
// time, so a paint requested from within another is turned down.
bool gPainting = false;

bool IsFragmentEmptyRange(const TTextRange& r)
{
    return r.Start.Par == r.End.Par && r.Start.Offset == r.End.Offset;
}

// Clears the bit on each way out of a paint. It does not restore an earlier value, so it may only
// be created after gPainting was found false.
class TPaintingBit {
public:
    TPaintingBit() { gPainting = true; }
    ~TPaintingBit() { gPainting = false; }
};

// Pagination continues from the first page not yet made: with 5 pages present and page 7 wanted,
// it is asked for 5 to 7. A document that ends sooner still has no such page, so callers check
// PageAt or the page count afterwards.
void EnsurePages(TDoc& doc, int32_t last)
{
    if (last >= PageCount(doc) && !doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), last);
}

// Works on finished pixels, so it must run after the boxes are drawn and before ClearRegions
// empties the regions they left. A canvas whose pixels cannot be locked gets no highlights.
void BlendLayers(TDoc& doc, TCanvas& canvas, int32_t scrollX, int32_t scrollY)
{
    TDocPaintState& state = DocPaintState(doc);
    TPixelLock lock(canvas);
    if (!lock.Locked())
        return;
    TPixelBuffer px = lock.Buffer();
    const TColor selection = PaletteColor(1);
    // Highlights other than the selection tint a dark page (the dark mode) rather than darken it.
    const bool darkPage = contrast::RelativeLuminance(PaletteColor(3)) < 0.18;
    const TMatrix m = canvas.Transform();
    for (int layer = 0; layer < kHighlightLayerCount; ++layer) {
        // A copy, because the mapping below replaces it with device rectangles while the paint
        // state keeps the painter's coordinates.
        TRegion region = state.Highlights[size_t(layer)];
        if (region.IsEmpty())
            continue;
        if (!m.IsIdentity() && m.IsAxisAligned()) {
            // The regions are in the painter's coordinates; the pixels are the device's.
            std::vector<TRect> device;
            for (const TRect& r : region.Rects()) {
                const TPointF a = m.Apply({ double(r.left), double(r.top) });
                const TPointF b = m.Apply({ double(r.right), double(r.bottom) });
                // The left and top are cut down and the right and bottom rounded: at scale 1.5 a
                // span from 3 to 5 becomes 4.5 to 7.5 and is stored as 4 to 8.
                device.push_back({ int32_t(a.x), int32_t(a.y), int32_t(b.x + 0.5), int32_t(b.y + 0.5) });
            }
            region = TRegion::FromRects(device);
        }
        BlendHighlight(px, region, layer, selection, scrollX, scrollY, darkPage);
        lock.MarkChanged(region.Bounds());
        // The outlines of shapes whose anchors are selected go with the selection.
        if (layer == 0 && !state.ShapeOutlines.IsEmpty() && m.IsIdentity()) {
            BlendHighlight(px, state.ShapeOutlines, 0, selection, scrollX, scrollY);
            lock.MarkChanged(state.ShapeOutlines.Bounds());
        }
    }
}

void ClearRegions(TDocPaintState& state)
{
    for (TRegion& r : state.Highlights)
        r.Clear();
    state.ShapeOutlines.Clear();
    state.Changes.Clear();
    state.ActiveLayer = 0;
}

// The top and bottom, in page pixels, of the table row a cell box belongs to: the row's cells
// beside it may be taller than the cell itself.
std::pair<int32_t, int32_t> RowPixelSpan(const TCellBox& cell)
{
    // Starts from the cell itself, so a cell without a parent still gives a usable span. A cell
    // from 100 to 120 beside one from 100 to 150 gives 100 to 150.
    int32_t top = PointToPagePixels(cell, { 0, 0 }).y;
    int32_t bottom = top + cell.PixelRect.Height();
    if (cell.Parent)
        for (const TBox* sibling : cell.Parent->Children)
            if (sibling->Kind == bkCell && static_cast<const TCellBox*>(sibling)->Row == cell.Row
                && static_cast<const TCellBox*>(sibling)->CellIndex >= 0) {
                const int32_t y = PointToPagePixels(*sibling, { 0, 0 }).y;
                top = std::min(top, y);
                bottom = std::max(bottom, y + sibling->PixelRect.Height());
            }
    return { top, bottom };
}

// The band of the Spotlight range in window pixels: from the top of its first line to the bottom of
// its last, across the table cell when the range stays in one, else across the column of its lines
// (a range that leaves a cell was widened to whole rows: the band then covers those rows whole);
// empty when the range's lines are not laid out, lie in different stories, or in different columns.
TRect SpotlightBand(TDoc& doc, int32_t scrollX, int32_t scrollY)
{
    const TTextRange& range = DocPaintState(doc).SpotlightRange;
    const TPar* a = doc.ParAt(range.Start.Par);
    const TPar* b = doc.ParAt(range.End.Par);
    if (!a || !b || a->Lines.empty() || b->Lines.empty()
        || doc.StoryOfPar(range.Start.Par) != doc.StoryOfPar(range.End.Par))
        return {};
    TLine* first = a->Lines[size_t(LineOfOffset(*a, range.Start.Offset, kLineStartHint, false))];
    TLine* last = b->Lines[size_t(LineOfOffset(*b, range.End.Offset, 0, false))];
    if (!first->Box || !last->Box || !first->Box->Page() || !last->Box->Page())
        return {};
    TCellBox* firstCell = GetCellBox(first->Box);
    TCellBox* lastCell = GetCellBox(last->Box);
    // Two lines outside tables both have a null cell, so equality alone would not do: the cell
    // must exist before it can serve as the column.
    const bool oneCell = firstCell && firstCell == lastCell;
    TBox* column = oneCell ? firstCell : GetColumnBox(first->Box);
    if (!column || (!oneCell && column != GetColumnBox(last->Box)))
        return {};
    // Gives a line's top in view pixels before scrolling: the page's top, the box's content top
    // within the page, and the line's own top converted from twips.
    auto lineTop = [&](const TLine& line) {
        const TRect page = GetPageViewRect(doc, line.Box->Page()->PageIndex);
        return page.top + PointToPagePixels(*line.Box, { 0, line.Box->PixelInset.top }).y
            + TwipsToPixels(doc, line.Top);
    };
    const TRect page = GetPageViewRect(doc, first->Box->Page()->PageIndex);
    const TPoint origin = PointToPagePixels(*column, { 0, 0 });
    TRect band { page.left + origin.x, lineTop(*first), page.left + origin.x + column->PixelRect.Width(),
        lineTop(*last) + LinePixelHeight(*last) };
    if (!oneCell) {
        if (firstCell)
            band.top = std::min(band.top, page.top + RowPixelSpan(*firstCell).first);
        if (lastCell)
            band.bottom = std::max(band.bottom,
                GetPageViewRect(doc, last->Box->Page()->PageIndex).top + RowPixelSpan(*lastCell).second);
    }
    // Outside print layout the band spans the window. Its left is set to scrollX because the
    // offset at the end takes scrollX away again, which leaves it at 0.
    if (doc.ViewMode != TViewMode::PrintLayout && !oneCell)
        band = { scrollX, band.top, scrollX + (doc.Form ? doc.Form->ClientWidth() : band.Width()),
            band.bottom };
    return band.Offset(-scrollX, -scrollY);
}

void PaintSpotlight(TDoc& doc, TCanvas& canvas, const TRect& clip, int32_t scrollX, int32_t scrollY)
{
    const uint32_t options = uint32_t(GetConfigMan().View().spotlight);
    // An empty band means that the range could not be placed; the page is then left as it is
    // rather than greyed all over.
    const TRect band = SpotlightBand(doc, scrollX, scrollY);
    if (band.IsEmpty())
        return;
    TPixelLock lock(canvas);
    if (!lock.Locked())
        return;
    TPixelBuffer px = lock.Buffer();
    DimOutsideBand(px, clip, band, SpotlightLevel(options), (options & 0x01) != 0);
    lock.MarkChanged(clip);
}

} // namespace

// A selection that is not empty decides the range, from the start of its first range to the end of
// its last, gaps included. Otherwise the caret does, with its whole paragraph or just its line,
// depending on option bit 0x20.
TTextRange GetSpotlightRange(TDoc& doc)
{
    const bool wholeParagraphs = (GetConfigMan().View().spotlight & 0x20) != 0;
    const TCompoundFragment* selection = doc.Selection.get();
    if (selection && selection->Count() > 0) {
        TTextRange range { selection->GetRange(0).Start, selection->Last().End };
        if (range.Start.Par != range.End.Par || range.Start.Offset != range.End.Offset) {
            if (wholeParagraphs) {
                range.Start.Offset = 0;
                if (const TPar* last = doc.ParAt(range.End.Par))
                    range.End.Offset = last->CharCount;
            }
            // A selection that leaves its cell lights whole rows: half a row lit would cut the
            // table's cells apart.
            const bool startInTable = doc.IsParInTable(range.Start.Par);
            const bool endInTable = doc.IsParInTable(range.End.Par);
            // True when just one end is in a table or the two ends are in different cells. Each
            // end is then widened only if it is in a table itself: a selection from plain text
            // into a table keeps its start and runs to the end of the row it stops in.
            if ((startInTable || endInTable)
                && !(startInTable && endInTable && doc.InSameCell(range.Start.Par, range.End.Par))) {
                TTextRange row;
                if (startInTable) {
                    doc.GetRowRange(range.Start.Par, row);
                    range.Start = row.Start;
                }
                if (endInTable) {
                    doc.GetRowRange(range.End.Par, row);
                    range.End = row.End;
                }
            }
            return range;
        }
    }
    TTextRange range { doc.Caret, doc.Caret };
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!par)
        return range;
    range.Start.Offset = 0;
    range.End.Offset = par->CharCount;
    if (!wholeParagraphs && !par->Lines.empty()) {
        const TLine& last = *par->Lines.back();
        // A caret beyond the last laid out line has no line to look up, so the whole paragraph set
        // above stands.
        if (doc.Caret.Offset <= last.FirstChar + last.CharCount) {
            const TLine& line
                = *par->Lines[size_t(LineOfOffset(*par, doc.Caret.Offset, doc.Caret.Line, true))];
            range.Start.Offset = line.FirstChar;
            // The end stays before the line's last character: a line starting at 40 with 12
            // characters gives 40 to 51. The floor of 0 keeps an empty line from ending before it
            // starts.
            range.End.Offset = line.FirstChar + std::max(line.CharCount - 1, 0);
        }
    }
    return range;
}

TRect PagePixelRect(TDoc& doc, int32_t pageIndex)
{
    EnsurePages(doc, pageIndex);
    TPage* page = PageAt(doc, pageIndex);
    if (!page)
        return {};
    return page->PixelRect;
}

bool PaintPageImage(TDoc& doc, int32_t pageIndex, TCanvas& canvas, bool withHighlights, bool layGround)
{
    if (gPainting)
        return false;
    EnsurePages(doc, pageIndex);
    TPage* page = PageAt(doc, pageIndex);
    if (!page)
        return false;
    TPaintingBit bit;
    TDocPaintState& state = DocPaintState(doc);
    ClearRegions(state);
    state.HasUpdateRegion = false;
    // The clip in the painter's coordinates: a scaling canvas shows less of the page.
    const TMatrix m = canvas.Transform();
    // The canvas size is mapped back through the scale: 600 pixels at 1.5 show 400 units, and one
    // more covers a fraction cut off. A transform that is not a plain positive scale gets a clip
    // too large to cut anything.
    if (m.IsAxisAligned() && m.m11 > 0 && m.m22 > 0)
        state.SurfaceClip = { 0, 0, int32_t((canvas.Width() - m.dx) / m.m11 + 1),
            int32_t((canvas.Height() - m.dy) / m.m22 + 1) };
    else
        state.SurfaceClip = { 0, 0, 0x3FFFFFFF, 0x3FFFFFFF };
    const TRect r = TRect::FromBox(0, 0, page->PixelRect.Width(), page->PixelRect.Height());
    if (layGround)
        canvas.FillRect(r, PageGroundColor(doc));
    PaintBoxes(*page, canvas, 0, nullptr, 0);
    // Blending needs pixels that can be changed in place, so a paint for a device leaves the
    // highlights out.
    if (withHighlights && !IsDevicePainting(doc))
        BlendLayers(doc, canvas, 0, 0);
    ClearRegions(state);
    return true;
}

bool PaintPagePicture(TDoc& doc, int32_t pageIndex, int32_t zoomPercent, std::unique_ptr<TBitmap>& out)
{
    TPageGround ground;
    return PaintPagePicture(doc, pageIndex, zoomPercent, out, ground);
}

// A caller may hand in a bitmap from before together with its ground. A ground equal to the wanted
// one is taken to mean that the bitmap holds nothing but the page colour, as LayPageGround leaves
// it, and the fill is skipped; a bitmap that still held an old page would show through. On return
// the ground describes what to lay before the next reuse.
bool PaintPagePicture(
    TDoc& doc, int32_t pageIndex, int32_t zoomPercent, std::unique_ptr<TBitmap>& out, TPageGround& ground)
{
    EnsurePages(doc, pageIndex);
    if (!PageAt(doc, pageIndex)) {
        ground = {};
        return false;
    }
    // Held until the function returns, so that the ground colour and the page are both taken from
    // the standard palette.
    std::unique_ptr<TStandardPaletteScope> palette;
    if (ColorManager())
        palette = std::make_unique<TStandardPaletteScope>(*ColorManager());
    const bool wasOutput = doc.Flag(TModeFlag::RenderingForOutput);
    const bool wasDimming = PaintOptions().Dimming;
    // A reference into the program-wide settings: the change below affects every reader until the
    // saved value is put back, so no return may come in between.
    auto& viewFlags = GetConfigMan().View().flags;
    const auto savedViewFlags = viewFlags;
    doc.SetFlag(TModeFlag::RenderingForOutput, true);
    PaintOptions().Dimming = false;
    viewFlags &= ~kViewTextBoundaries;

    const TRect r = PagePixelRect(doc, pageIndex);
    const int32_t laidOut = std::max(1, doc.Zoom);
    TPageGround wanted;
    // The page is laid out at the document's zoom and only scaled here: 1200 pixels at zoom 150,
    // wanted at 50 percent, become 400 with a scale of one third. The lower bound of 1 keeps the
    // bitmap from being empty.
    wanted.Width = std::max<int32_t>(1, int32_t(int64_t(r.Width()) * zoomPercent / laidOut));
    wanted.Height = std::max<int32_t>(1, int32_t(int64_t(r.Height()) * zoomPercent / laidOut));
    wanted.Scale = double(zoomPercent) / laidOut;
    wanted.Rect = TRect::FromBox(0, 0, r.Width(), r.Height());
    wanted.Color = PageGroundColor(doc);
    const int32_t w = wanted.Width, h = wanted.Height;
    const bool reuse = out && out->Width() == w && out->Height() == h && !out->HasAlpha();
    const bool groundLaid = reuse && ground == wanted;
    if (reuse && !groundLaid) {
        // The page colour is laid over every pixel first, from the corner; a pixel it covers whole
        // takes that colour whatever it held, so only the last row and column, which it may cover in
        // part, start again from a new bitmap's zeros.
        out->BeginDirectAccess();
        for (int32_t y = 0; y < h; ++y)
            out->Row(y)[w - 1] = 0;
        std::fill_n(out->Row(h - 1), w, 0u);
        out->EndDirectAccess();
    } else if (!reuse)
        out = std::make_unique<TBitmap>(w, h);
    bool painted = false;
    {
        TCairoCanvas canvas(*out);
        canvas.SetTransform(TMatrix::Scaling(wanted.Scale, wanted.Scale));
        painted = PaintPageImage(doc, pageIndex, canvas, true, !groundLaid);
        canvas.Flush();
    }
    // After a failed paint the ground is reset, so that the bitmap is not taken for a laid one
    // next time.
    ground = painted ? wanted : TPageGround {};
    viewFlags = savedViewFlags;
    PaintOptions().Dimming = wasDimming;
    doc.SetFlag(TModeFlag::RenderingForOutput, wasOutput);
    return painted;
}

// Prepares a bitmap ahead of PaintPagePicture, which then skips its own fill. The steps have to
// match the ones there, edge pixels included, or a reused picture would differ from a new one. A
// bitmap of another size or with alpha is left alone, as it would not be reused either.
void LayPageGround(TBitmap& bitmap, const TPageGround& ground)
{
    if (bitmap.Width() != ground.Width || bitmap.Height() != ground.Height || bitmap.HasAlpha())
        return;
    const int32_t w = ground.Width, h = ground.Height;
    bitmap.BeginDirectAccess();
    for (int32_t y = 0; y < h; ++y)
        bitmap.Row(y)[w - 1] = 0;
    std::fill_n(bitmap.Row(h - 1), w, 0u);
    bitmap.EndDirectAccess();
    TCairoCanvas canvas(bitmap);
    canvas.SetTransform(TMatrix::Scaling(ground.Scale, ground.Scale));
    canvas.FillRect(ground.Rect, ground.Color);
    canvas.Flush();
}

void SetUpPagePictureLayout(TDoc& doc, int32_t percent)
{
    if (doc.ViewMode != TViewMode::PrintLayout)
        SetViewMode(doc, TViewMode::PrintLayout);
    doc.ZoomMode = zmPercent;
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    // Layout uses one of two zooms whatever the percentage; PaintPagePicture makes up the
    // difference by scaling from doc.Zoom.
    SetZoom(doc, percent >= 100 ? kPagePictureLayoutZoom : 100, nullptr);
    doc.PopFlag();
}

void LayOutForPagePictures(TDoc& doc, int32_t percent)
{
    SetUpPagePictureLayout(doc, percent);
    // The largest page number stands for the end of the document, so that later pictures need no
    // pagination of their own.
    Paginate(doc, 0, 0x7FFFFFFF);
}

// Without a device the paint goes to the service bitmap and on to the window, with the frame,
// Spotlight, highlights and typing animation; with one, only the pages and their background are
// drawn. A fragment limits the paint to a selection change, and the backgrounds already on the
// surface are kept.
void PaintDoc(TDoc& doc, TCanvas* device, const TCompoundFragment* fragment)
{
    TDocPaintState& state = DocPaintState(doc);
    if (gPainting) {
        state.HasUpdateRegion = false;
        return;
    }
    TServiceBitmap* sb = ServiceBitmap();
    TCanvas* canvas = device;
    if (!canvas) {
        if (!sb || !sb->HasPixels())
            return;
        canvas = &sb->Canvas();
    }
    // A typing animation that has ended or whose view moved gives the area back before the paint.
    if (!device)
        TypingAnimationBeforePaint(doc);
    TPaintingBit bit;
    ClearRegions(state);
    struct TWindowPaintScope {
        TDocPaintState& State;
        TWindowPaintScope(TDocPaintState& state, bool window)
            : State(state)
        {
            // TypingAnimationOffset answers only while this is set, so a device paint draws the
            // typed character itself instead of a space.
            State.WindowPaint = window;
        }
        ~TWindowPaintScope() { State.WindowPaint = false; }
    } windowScope(state, !device);
    // Lines find their fields in an index made for this paint alone.
    struct TPaintMarksScope {
        TDocPaintState& State;
        explicit TPaintMarksScope(TDocPaintState& state)
            : State(state)
        {
            State.MarksIndexable = true;
            State.PaintMarks.reset();
        }
        ~TPaintMarksScope()
        {
            State.MarksIndexable = false;
            State.PaintMarks.reset();
        }
    } marksScope(state);
    const int32_t scrollX = doc.ScrollPos[0], scrollY = doc.ScrollPos[1];
    // Stored before any drawing, because the band is worked out from it once the pages are
    // painted.
    if (!device && IsSpotlightActive(doc))
        state.SpotlightRange = GetSpotlightRange(doc);
    TRect clip = sb && !device ? sb->Clip : TRect { 0, 0, canvas->Width(), canvas->Height() };
    if (doc.Form)
        clip = clip.Intersect({ 0, 0, doc.Form->ClientWidth(), doc.Form->ClientHeight() });
    state.SurfaceClip = clip;
    if (!state.HasUpdateRegion) {
        state.UpdateRegion = TRegion(clip);
        state.HasUpdateRegion = true;
    }
    if (sb && !device) {
        sb->OriginX = scrollX;
        sb->OriginY = scrollY;
    }
    // The area around the pages (the page colour in draft views); a selection change repaints only
    // the rows it touches.
    if (!fragment)
        canvas->FillRect(clip, doc.ViewMode != TViewMode::PrintLayout ? PaletteColor(3) : PaletteColor(5));
    if (doc.Form)
        doc.Form->HideCaret();

    const int32_t first = GetFirstVisiblePage(doc);
    int32_t last = GetLastVisiblePage(doc);
    EnsurePages(doc, last);
    // Pagination may have ended before the expected page, so the last index is brought back to a
    // page that exists.
    last = std::min(last, PageCount(doc) - 1);
    for (int32_t i = std::max(0, first); i <= last; ++i) {
        TPage* page = PageAt(doc, i);
        if (!page)
            continue;
        const TRect r = GetPageViewRect(doc, i).Offset(-scrollX, -scrollY);
        if (!state.UpdateRegion.Intersects(r))
            continue;
        canvas->Save();
        canvas->IntersectClipRect(clip);
        if (doc.ViewMode == TViewMode::PrintLayout && !fragment)
            canvas->FillRect(r, PageGroundColor(doc));
        PaintBoxes(*page, *canvas, r.left, fragment, r.top);
        if (doc.ViewMode == TViewMode::PrintLayout && !device) {
            const TColor frame = PaletteColor(6);
            // One pixel outside the page on each side, so the frame covers none of its contents.
            canvas->FrameRect(r.Inflate(1, 1), TBrush::Solid(frame));
        }
        canvas->Restore();
    }
    // The dimming comes before the highlights, so that a highlight outside the band keeps its
    // colour instead of being greyed with the page.
    if (!device && IsSpotlightActive(doc) && !IsFragmentEmptyRange(state.SpotlightRange))
        PaintSpotlight(doc, *canvas, clip, scrollX, scrollY);
    if (!device)
        BlendLayers(doc, *canvas, scrollX, scrollY);
    // The typed character was drawn as a space: the animation keeps what the window shows there.
    if (!device && !fragment)
        TypingAnimationAfterPaint(doc, clip, state.UpdateRegion);
    state.PaintedOnce = true;
    // Only now may the regions go: the blending read the highlights, and the typing animation
    // compared its area with the update region.
    ClearRegions(state);
    state.HasUpdateRegion = false;
    if (sb && !device)
        sb->ResetClip();
    // The surface goes to the window: only the changed lines after a selection change.
    if (!device && doc.Form)
        doc.Form->ViewPainted(fragment);
    if (doc.Form && doc.Form->HasFocus())
        doc.Form->ShowCaret();
}

} // namespace vel
