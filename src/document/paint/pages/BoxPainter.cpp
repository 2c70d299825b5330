#include "document/paint/pages/BoxPainter.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CharFormatTable.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/PageMarks.h"
#include "document/paint/pages/TableBorders.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/TextConv.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vel {

namespace {

int32_t Px(const TDoc& doc, int32_t twips)
{
    return TwipsToPixels(doc, twips);
}

TPaintOutput OutputOf(TDoc& doc, TCanvas& canvas)
{
    TPaintOutput out;
    out.Canvas = &canvas;
    out.Pdf = PdfSinkOf(doc);
    out.Device = IsDevicePainting(doc);
    return out;
}

bool ShowsGridlines(const TDoc& doc)
{
    if (PaintOptions().PreviewGridlines)
        return true;
    return !IsDevicePainting(doc) && !doc.PrintPreview && (GetConfigMan().View().flags & kViewTableGridlines);
}

bool LineTouches(const TLine& line, const TCompoundFragment& fragment)
{
    const int32_t par = line.Par->GetIndex();
    for (int32_t i = 0; i < fragment.Count(); ++i) {
        const TTextRange& r = fragment[i];
        if (r.Start.Par > par || r.End.Par < par)
            continue;
        const int32_t from = r.Start.Par < par ? 0 : r.Start.Offset;
        const int32_t to = r.End.Par > par ? 0x7FFFFFFF : r.End.Offset;
        if (from <= line.EndChar() && to >= line.FirstChar)
            return true;
    }
    return false;
}

// With a fragment (a selection change) only the lines it touches are painted, and their rows join
// the change region the window copies.
void PaintLineBox(
    TBox& box, TCanvas& canvas, int32_t x, int32_t y, uint8_t passes, const TCompoundFragment* fragment)
{
    TDoc& doc = *box.Doc;
    const bool device = IsDevicePainting(doc);
    const TRect clip = DocPaintState(doc).SurfaceClip;
    for (TLine* line : box.Lines) {
        if (!line || !line->Par)
            continue;
        const int32_t top = y + box.PixelInset.top + Px(doc, line->Top);
        if (fragment) {
            if (!LineTouches(*line, *fragment))
                continue;
            const TRect row { x, top, x + box.PixelRect.Width(), top + LinePixelHeight(*line) + 3 };
            AddChangedRect(doc, row, clip);
            // The row is painted afresh: its old highlight must not show through.
            OutputOf(doc, canvas).Fill(row.Intersect(clip), PageGroundColor(doc));
        }
        if (!device && (top + LinePixelHeight(*line) + 5 < clip.top || top - 5 > clip.bottom))
            continue;
        PaintLine(*line, canvas, x + box.PixelInset.left, top, passes);
    }
}

void CellBackground(TBox& box, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *box.Doc;
    const int32_t first = static_cast<const TCellBox&>(box).CellRange.Start.Par;
    const bool dimmed = !IsDevicePainting(doc) && IsParDimmed(doc, first, PaintOptions().Dimming);
    const int32_t colour = CellShadingColor(box, dimmed);
    if (colour == int32_t(0xFF000000u) || colour < 0)
        return;
    OutputOf(*box.Doc, canvas)
        .Fill(TRect::FromBox(x, y, box.PixelRect.Width(), box.PixelRect.Height()), TColor(colour));
}

// The borders of the table box's cells (`cells`: its children, after the heading cells it repeats).
void PaintTableBorders(
    TTableBox& table, const std::vector<TBox*>& cells, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *table.Doc;
    TBorderSegmentList list;
    for (TBox* child : cells) {
        if (child->Kind != bkCell || (child->Flags & (bfRowEnd | bfMergedPiece)))
            continue;
        const TCellBox& cell = static_cast<const TCellBox&>(*child);
        if (!cell.CellRecord)
            continue;
        const TRect r = cell.PixelRect;
        const TBorderSide* b = cell.CellRecord->Borders;
        list.Add({ true, r.left, r.top, r.bottom, b[0] });
        list.Add({ true, r.right, r.top, r.bottom, b[2] });
        if (doc.ViewMode == TViewMode::PrintLayout || (cell.Flags & bfCellNoCounterpart))
            list.Add({ false, r.top, r.left, r.right, b[1] });
        if (doc.ViewMode == TViewMode::PrintLayout || (cell.Flags & bfCellComplete))
            list.Add({ false, r.bottom, r.left, r.right, b[3] });
    }
    TPaintOutput out = OutputOf(doc, canvas);
    const bool gridlines = ShowsGridlines(doc);
    // The borders of a dimmed table are grey on the screen.
    const bool dimmed = !IsDevicePainting(doc) && !doc.PrintPreview
        && IsParDimmed(doc, table.FirstPar, PaintOptions().Dimming);
    const TRect bounds = TRect::FromBox(x, y, table.PixelRect.Width(), table.PixelRect.Height());
    for (const TBorderSegment& s : list.Finish()) {
        const bool missing = s.Side.Style == kNoBorderStyle || s.Side.Width <= 0;
        if (missing && !gridlines)
            continue;
        const bool twoLines = !missing && s.Side.Style == kDoubleBorderStyle;
        const int32_t thick = missing ? 1 : std::max(1, Px(doc, s.Side.Width)) * (twoLines ? 3 : 1);
        const int32_t c0 = s.Coord - thick / 2;
        TRect r = s.Vertical ? TRect { x + c0, y + s.Start, x + c0 + thick, y + s.End }
                             : TRect { x + s.Start, y + c0, x + s.End, y + c0 + thick };
        // Kept inside the table box.
        r.left = std::max(r.left, bounds.left);
        r.top = std::max(r.top, bounds.top);
        r.right = std::min(std::max(r.right, r.left + 1), bounds.right + 1);
        r.bottom = std::min(std::max(r.bottom, r.top + 1), bounds.bottom + 1);
        if (missing) {
            // A gridline: a dotted screen-only line.
            TPen pen = TPen::Solid(ContrastPaletteColor(0x808080));
            pen.style = TPenStyle::Dot;
            canvas.Save();
            canvas.SelectPen(pen);
            if (s.Vertical) {
                canvas.MoveTo({ r.left, r.top });
                canvas.LineTo({ r.left, r.bottom });
            } else {
                canvas.MoveTo({ r.left, r.top });
                canvas.LineTo({ r.right, r.top });
            }
            canvas.Restore();
            continue;
        }
        TColor colour
            = s.Side.Colour == kAutoColor || s.Side.Colour < 0 ? PaletteColor(0) : TColor(s.Side.Colour);
        if (dimmed && (s.Side.Colour == kAutoColor || s.Side.Colour < 0))
            colour = ContrastPaletteColor(0xC0C0C0);
        FillBorderLine(out, r, s.Vertical, s.Side.Style, colour);
    }
}

void PaintNoteSeparator(TBox& area, TCanvas& canvas, int32_t x, int32_t y)
{
    if ((area.Story != 1 && area.Story != 2) || area.PixelInset.top <= 0 || !area.Parent
        || !(area.Parent->Flags & bfColumn))
        return;
    TDoc& doc = *area.Doc;
    const int32_t thick = std::max(1, Px(doc, 16));
    const int32_t length
        = std::min(Px(doc, 2880), area.PixelRect.Width() - area.PixelInset.left - area.PixelInset.right);
    const int32_t top = y + (area.PixelInset.top - thick) / 2;
    const TColor colour
        = IsDevicePainting(doc) || doc.PrintPreview ? PaletteColor(0) : ContrastPaletteColor(0xC0C0C0);
    OutputOf(doc, canvas).Fill(TRect::FromBox(x + area.PixelInset.left, top, length, thick), colour);
}

void PaintColumnLines(TBox& box, TCanvas& canvas, int32_t x, int32_t y)
{
    if (box.SeparatorHeight <= 0)
        return;
    TDoc& doc = *box.Doc;
    std::vector<TBox*> columns;
    for (TBox* c : box.Children)
        if (c->Flags & bfColumn)
            columns.push_back(c);
    const int32_t height = Px(doc, box.SeparatorHeight);
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        const TBox& c = *columns[i];
        const int32_t edge = x + c.PixelRect.right;
        const TRect r = IsDevicePainting(doc)
            ? TRect { edge - Px(doc, 8), y + c.PixelRect.top, edge + Px(doc, 8),
                  y + c.PixelRect.top + height }
            : TRect { edge, y + c.PixelRect.top, edge + 1, y + c.PixelRect.top + height };
        // While a header or footer is edited the body's column lines are grey on the screen.
        const bool grey = doc.EditedHeaderFooter && !IsDevicePainting(doc) && !doc.PrintPreview;
        OutputOf(doc, canvas).Fill(r, grey ? ContrastPaletteColor(0xC0C0C0) : PaletteColor(0));
    }
}

bool ParInSelection(const TDoc& doc, const TPar* par)
{
    if (!par || !doc.Selection)
        return false;
    const int32_t index = par->GetIndex();
    for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
        const TTextRange& r = (*doc.Selection)[i];
        if (r.Start.Par <= index && index <= r.End.Par
            && !(r.Start.Par == r.End.Par && r.Start.Offset == r.End.Offset))
            return true;
    }
    return false;
}

bool DrawnBehindText(const TShape& shape)
{
    if (shape.Props.HasProp(954) && shape.Props.GetProp(954) > 0)
        return true;
    const int32_t wrap = shape.GetWrapKind();
    return (wrap == 4 || wrap == 5) && shape.IsRegionWrapped();
}

// A shape whose anchor paragraph is selected is highlighted like selected text: its outline (the
// rectangle grown by the handle margin, as four bars along its inside) joins the shape-outline
// region and the grown rectangle the active highlight layer.
void HighlightAnchorSelectedShape(TPage& page, const TRect& rect, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    TDocPaintState& state = DocPaintState(doc);
    constexpr int32_t kMargin = kHandleSize / 2;
    constexpr int32_t kOutline = 2;
    const TRect pageRect = TRect::FromBox(x, y, page.PixelRect.Width(), page.PixelRect.Height());
    const TRect r = rect.Inflate(kMargin, kMargin).Intersect(pageRect);
    if (r.IsEmpty())
        return;
    const TRect bars[] = { { r.left, r.top, r.right, r.top + kOutline },
        { r.left, r.bottom - kOutline, r.right, r.bottom }, { r.left, r.top, r.left + kOutline, r.bottom },
        { r.right - kOutline, r.top, r.right, r.bottom } };
    for (const TRect& b : bars)
        if (const TRect clipped = b.Intersect(state.SurfaceClip); !clipped.IsEmpty())
            state.ShapeOutlines.UnionRect(clipped);
    AddHighlightRect(doc, r, state.SurfaceClip);
}

// Mode 0 the shapes drawn behind the text, 1 the others; of the header and footer story or of the
// body.
void PaintShapes(TPage& page, const std::vector<TPageShape>& shapes, TCanvas& canvas, int32_t x, int32_t y,
    int mode, bool headerStory, const TCompoundFragment* fragment)
{
    TDoc& doc = *page.Doc;
    const bool screen = !IsDevicePainting(doc);
    for (const TPageShape& s : shapes) {
        TShape* shape = s.Shape;
        if (!shape || (shape->PlacedStory == stHeadersFooters) != headerStory)
            continue;
        if ((mode == 0) != DrawnBehindText(*shape))
            continue;
        const TRect rect = s.PixelRect.Offset(x, y);
        std::vector<uint32_t>& marked = DocPaintState(doc).HighlightedShapes;
        const auto wasMarked = std::find(marked.begin(), marked.end(), shape->Handle());
        if (screen && fragment) {
            AddChangedRect(doc, rect, DocPaintState(doc).SurfaceClip);
            if (wasMarked != marked.end())
                marked.erase(wasMarked);
            continue;
        }
        TPicturePaint request;
        request.canvas = &canvas;
        request.rect = rect;
        const int32_t anchor = shape->AnchorPar ? shape->AnchorPar->GetIndex() : -1;
        if (screen && anchor >= 0 && IsParDimmed(doc, anchor, PaintOptions().Dimming))
            request.flags |= 2;
        shape->Paint(request);
        const bool highlighted = screen && ParInSelection(doc, shape->AnchorPar);
        if (highlighted)
            HighlightAnchorSelectedShape(page, rect, x, y);
        if (highlighted && wasMarked == marked.end())
            marked.push_back(shape->Handle());
        else if (!highlighted && wasMarked != marked.end())
            marked.erase(wasMarked);
    }
}

// A selection change repaints only the rows it touches, unless a shape of the page could change
// with it: one whose anchor is or was selected, one that text does not wrap around, or one behind
// the text. Then the whole page is painted afresh and joins the change region.
bool SelectionChangeNeedsWholePage(const TPage& page, const std::vector<TPageShape>& shapes)
{
    const TDoc& doc = *page.Doc;
    const std::vector<uint32_t>& marked = DocPaintState(doc).HighlightedShapes;
    for (const TPageShape& s : shapes) {
        if (!s.Shape)
            continue;
        if (ParInSelection(doc, s.Shape->AnchorPar)
            || std::find(marked.begin(), marked.end(), s.Shape->Handle()) != marked.end()
            || s.Shape->GetWrapKind() == 3 || DrawnBehindText(*s.Shape))
            return true;
    }
    return false;
}

// The page margins in Print Layout when the colour scheme gives them a colour of their own: four
// bands around the body and the corners a little darker (or lighter on dark colours).
void PaintPageMargins(TPage& page, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    // Output colours (the standard palette) never colour the margins; a screen scheme without a
    // margin colour answers the page colour for it.
    TColorManager* cm = ColorManager();
    const TColor margin = PaletteColor(14);
    if (!cm || cm->UsesStandardPalette() || margin == PaletteColor(3) || !page.Section)
        return;
    const TPageParams& p = page.Section->PageSetup;
    const int32_t w = page.PixelRect.Width(), h = page.PixelRect.Height();
    const int32_t l = Px(doc, p.LeftMargin), r = w - Px(doc, p.RightMargin);
    int32_t t = Px(doc, page.BodyTop()), b = h - Px(doc, page.BodyBottomReserve()) + 1;
    if (doc.EditedHeaderFooter) {
        t = 0;
        b = h;
    }
    TPaintOutput out = OutputOf(doc, canvas);
    out.Fill({ x + l, y, x + r, y + t }, margin);
    out.Fill({ x + l, y + b, x + r, y + h }, margin);
    out.Fill({ x, y + t, x + l, y + b }, margin);
    out.Fill({ x + r, y + t, x + w, y + b }, margin);
    auto shift = [](uint8_t c) { return uint8_t(c >= 64 ? c - 4 : c + 4); };
    const TColor corner = margin == 0xFFFFFF
        ? margin
        : RGBColor(shift(ColorRed(margin)), shift(ColorGreen(margin)), shift(ColorBlue(margin)));
    out.Fill({ x, y, x + l, y + t }, corner);
    out.Fill({ x + r, y, x + w, y + t }, corner);
    out.Fill({ x, y + b, x + l, y + h }, corner);
    out.Fill({ x + r, y + b, x + w, y + h }, corner);
}

void DottedLine(TCanvas& canvas, TPoint a, TPoint b, TColor colour)
{
    TPen pen = TPen::Solid(colour);
    pen.style = TPenStyle::Dot;
    canvas.Save();
    canvas.SelectPen(pen);
    canvas.MoveTo(a);
    canvas.LineTo(b);
    canvas.Restore();
}

// Dotted guides one unit outside the body: across the page above and below it, and down the page
// beside the left and right margins.
void PaintTextBoundaries(TPage& page, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    if (!page.Section)
        return;
    const TPageParams& p = page.Section->PageSetup;
    const int32_t w = page.PixelRect.Width(), h = page.PixelRect.Height();
    const int32_t l = Px(doc, p.LeftMargin) - 1, r = w - Px(doc, p.RightMargin);
    const int32_t t = Px(doc, page.BodyTop()) - 1, b = h - Px(doc, page.BodyBottomReserve());
    const TColor colour = PaletteColor(4);
    if (!doc.EditedHeaderFooter) {
        DottedLine(canvas, { x, y + t }, { x + w, y + t }, colour);
        DottedLine(canvas, { x, y + b }, { x + w, y + b }, colour);
    }
    DottedLine(canvas, { x + l, y }, { x + l, y + h }, colour);
    DottedLine(canvas, { x + r, y }, { x + r, y + h }, colour);
}

} // namespace

// The name of the header or footer a page shows, as its label says while headers are edited: by
// the slot the page takes ("First Page Header" on a section's first page when the first page
// differs, whatever its parity, since that page shows the first-page slot; otherwise "Odd Page
// Header" or "Even Page Header" by the page number when odd and even pages differ), and with the
// section number when the document has several.
std::u16string HeaderFooterLabel(const TDoc& doc, const TPage& page, bool header)
{
    const std::u16string kind = header ? u"Header" : u"Footer";
    std::u16string name = kind;
    if (const TSection* section = page.Section) {
        const TPageParams& p = section->PageSetup;
        if (p.PageFlag2 && PageOfPar(const_cast<TDoc&>(doc), section->FirstPar) == page.PageIndex)
            name = u"First Page " + kind;
        else if (p.FacingPages)
            name = ((page.PageIndex + 1) % 2 ? u"Odd Page " : u"Even Page ") + kind;
        if (doc.Sections.size() > 1)
            name = u"Section " + Utf8ToUtf16(std::to_string(section->Index + 1)) + u" " + name;
    }
    return name;
}

namespace {

// Whether the header or footer shown is one of the section's own six, not one it takes over from an
// earlier section.
bool IsOwnHeaderFooter(const TPage& page, const TField* mark)
{
    const TSection* s = page.Section;
    return !s || !mark || mark == s->Header || mark == s->EvenHeader || mark == s->FirstHeader
        || mark == s->Footer || mark == s->EvenFooter || mark == s->FirstFooter;
}

// While a header or footer is edited: dotted lines around the header and footer areas, their names
// ("Header", "First Page Footer", "Section 2 Odd Page Header"...) and "Same as Previous" at the other
// end when the section takes them over from an earlier one.
void PaintHeaderFooterLabels(TPage& page, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    const TColor colour = PaletteColor(2);
    const int32_t w = page.PixelRect.Width();
    const bool boundaries = (GetConfigMan().View().flags & kViewTextBoundaries) != 0;
    const int32_t left
        = x + (boundaries && page.Section ? Px(doc, page.Section->PageSetup.LeftMargin) : 0) + 8;
    const int32_t right
        = x + w - (boundaries && page.Section ? Px(doc, page.Section->PageSetup.RightMargin) : 0) - 8;
    canvas.Save();
    // An 8-point label (a little smaller at half size and below) at the screen's resolution.
    const int32_t zoom = doc.Zoom > 0 ? doc.Zoom : 100;
    const int32_t points100 = zoom <= 50 ? 8 * 85 : 800;
    TFontDesc font;
    if (TFontManager* fm = FontManager()) {
        TCharFormat f = DefaultCharFormat();
        f[csSize] = points100 * 2 / 100;
        font = fm->MakeFontDesc(f, -std::max(3, (points100 * doc.PixelsPerInchY + 3600) / 7200));
    }
    canvas.SelectFont(font);
    canvas.SetTextColor(PaletteColor(0));
    canvas.SetBkMode(TBkMode::Transparent);
    const TCanvasTextMetrics tm = canvas.TextMetrics();
    auto label = [&](TBox* area, const TField* mark, bool header) {
        if (!area)
            return;
        const TRect r = area->PixelRect.Offset(x, y);
        DottedLine(canvas, { x, r.top - 1 }, { x + w, r.top - 1 }, colour);
        DottedLine(canvas, { x, r.bottom }, { x + w, r.bottom }, colour);
        const int32_t ty = header ? r.top - 2 - tm.height : r.bottom + 2;
        canvas.TextOut(left, ty, HeaderFooterLabel(doc, page, header));
        if (!IsOwnHeaderFooter(page, mark)) {
            const std::u16string same = u"Same as Previous";
            std::vector<int32_t> advances;
            canvas.MeasureText(same, advances);
            int32_t width = 0;
            for (int32_t a : advances)
                width += a;
            canvas.TextOut(right - width, ty, same);
        }
    };
    label(page.HeaderArea, page.HeaderMark, true);
    label(page.FooterArea, page.FooterMark, false);
    canvas.Restore();
}

bool HoldsAnyLine(const TBox& box)
{
    if (box.LiveLineCount() > 0)
        return true;
    for (const TBox* child : box.Children)
        if (HoldsAnyLine(*child))
            return true;
    return false;
}

// A table box continuing a table with heading rows shows them again at its top: the heading rows'
// cell boxes of the table's first box are painted with it (moved by the difference of the two boxes'
// horizontal insets, and back afterwards), before its own cells. They stay the first box's children.
class THeadingRowLoan {
public:
    explicit THeadingRowLoan(TTableBox& table)
    {
        if ((table.Flags & bfTableStart) || table.HeadingRows <= 0 || table.HeadingEnd < 0)
            return;
        TTableBox* start = FirstTableBoxOf(table);
        if (!start || start == &table)
            return;
        dx_ = table.PixelInset.left - start->PixelInset.left;
        for (TBox* child : start->Children) {
            if (child->Kind != bkCell)
                continue;
            if (static_cast<TCellBox*>(child)->RowRange.End.Par > table.HeadingEnd)
                break;
            lent_.push_back(child);
        }
        for (TBox* cell : lent_)
            cell->PixelRect = cell->PixelRect.Offset(dx_, 0);
    }
    ~THeadingRowLoan()
    {
        for (TBox* cell : lent_)
            cell->PixelRect = cell->PixelRect.Offset(-dx_, 0);
    }
    THeadingRowLoan(const THeadingRowLoan&) = delete;
    THeadingRowLoan& operator=(const THeadingRowLoan&) = delete;

    // The heading cells followed by the table's own children, in painting order.
    std::vector<TBox*> CellsOf(const TTableBox& table) const
    {
        std::vector<TBox*> cells = lent_;
        for (TBox* child : table.Children)
            cells.push_back(child);
        return cells;
    }

private:
    std::vector<TBox*> lent_;
    int32_t dx_ = 0;
};

// A page keeps only the rectangles of its header and footer areas; their content is laid out for
// the page while it is painted (so page fields show this page's values) and released afterwards.
// A header or footer being edited on another page keeps its paragraphs' lines there.
class THeaderFooterLayout {
public:
    THeaderFooterLayout(TPage& page, TBox& area)
        : page_(page)
        , area_(area)
    {
        TDoc& doc = *page.Doc;
        mark_ = &area == page.HeaderArea ? page.HeaderMark
            : &area == page.FooterArea   ? page.FooterMark
                                         : nullptr;
        if (!mark_ || (doc.EditedHeaderFooter == mark_ && doc.EditedHeaderFooterPage == page.PageIndex))
            return;
        if (doc.EditedHeaderFooter == mark_) {
            for (int32_t p = mark_->Range.Start.Par; p <= mark_->Range.End.Par; ++p)
                if (TPar* par = doc.ParAt(p)) {
                    saved_.emplace_back();
                    SaveLayout(*par, saved_.back());
                }
            savedShapes_.reserve(page.Shapes.size());
            for (const TPlacedShape& s : page.Shapes)
                savedShapes_.push_back(s.Shape ? s.Shape->Rect : TRect {});
        }
        RelayoutHeaderFooter(page, mark_);
        laidOut_ = true;
    }
    ~THeaderFooterLayout()
    {
        if (!laidOut_)
            return;
        ReleaseChildren(&area_);
        TDoc& doc = *page_.Doc;
        size_t k = 0;
        for (int32_t p = mark_->Range.Start.Par; p <= mark_->Range.End.Par && k < saved_.size(); ++p)
            if (TPar* par = doc.ParAt(p))
                RestoreLayout(*par, saved_[k++]);
        for (size_t i = 0; i < savedShapes_.size() && i < page_.Shapes.size(); ++i)
            if (page_.Shapes[i].Shape)
                page_.Shapes[i].Shape->Rect = savedShapes_[i];
        if (!saved_.empty())
            RefreshMarkRanges(doc);
    }
    THeaderFooterLayout(const THeaderFooterLayout&) = delete;
    THeaderFooterLayout& operator=(const THeaderFooterLayout&) = delete;

private:
    TPage& page_;
    TBox& area_;
    TField* mark_ = nullptr;
    bool laidOut_ = false;
    std::vector<TSavedLayout> saved_;
    std::vector<TRect> savedShapes_;
};

void PaintChildren(TBox& box, TCanvas& canvas, int32_t x, const TCompoundFragment* fragment, int32_t y)
{
    for (TBox* child : box.Children)
        PaintBoxes(*child, canvas, x + child->PixelRect.left, fragment, y + child->PixelRect.top);
}

} // namespace

void PaintBoxes(TBox& box, TCanvas& canvas, int32_t x, const TCompoundFragment* fragment, int32_t y)
{
    if (!box.Doc || (box.Flags & bfMergedPiece))
        return;
    TDoc& doc = *box.Doc;
    TDocPaintState& state = DocPaintState(doc);
    const TRect rect = TRect::FromBox(x, y, box.PixelRect.Width(), box.PixelRect.Height());
    if (!IsDevicePainting(doc) && state.HasUpdateRegion && !state.UpdateRegion.Intersects(rect)
        && box.Kind != bkPage)
        return;
    TPdfPaintSink* pdf = PdfSinkOf(doc);

    if (box.Kind == bkPage) {
        TPage& page = static_cast<TPage&>(box);
        const bool screen
            = !IsDevicePainting(doc) && !doc.PrintPreview && doc.ViewMode == TViewMode::PrintLayout;
        if (screen)
            PaintPageMargins(page, canvas, x, y);
        // The header and footer story first, then the body, each between its shapes behind the text
        // and its shapes in front of it.
        const uint8_t saved = state.PassByte;
        const std::vector<TPageShape> shapes = ShapesOfPage(page);
        if (fragment && !IsDevicePainting(doc) && SelectionChangeNeedsWholePage(page, shapes)) {
            const TRect whole = TRect::FromBox(x, y, page.PixelRect.Width(), page.PixelRect.Height());
            AddChangedRect(doc, whole, state.SurfaceClip);
            canvas.FillRect(whole.Intersect(state.SurfaceClip), PageGroundColor(doc));
            fragment = nullptr;
        }
        // A user editing a header or footer may hide the body to see the header alone.
        const bool bodyHidden = doc.EditedHeaderFooter && doc.Flag(TModeFlag::HideDocumentText)
            && !IsDevicePainting(doc) && !doc.PrintPreview;
        for (const bool headerStory : { true, false }) {
            if (!headerStory && bodyHidden)
                continue;
            PaintShapes(page, shapes, canvas, x, y, 0, headerStory, fragment);
            for (TBox* child : page.Children.Pointers()) {
                const bool area = child == page.HeaderArea || child == page.FooterArea;
                if (area != headerStory)
                    continue;
                const TRect childRect = TRect::FromBox(x + child->PixelRect.left, y + child->PixelRect.top,
                    child->PixelRect.Width(), child->PixelRect.Height());
                if (!IsDevicePainting(doc) && state.HasUpdateRegion
                    && !state.UpdateRegion.Intersects(childRect))
                    continue;
                std::unique_ptr<THeaderFooterLayout> layout;
                if (area)
                    layout = std::make_unique<THeaderFooterLayout>(page, *child);
                state.PassByte = ppAllPasses;
                PaintBoxes(*child, canvas, x + child->PixelRect.left, fragment, y + child->PixelRect.top);
            }
            PaintShapes(page, shapes, canvas, x, y, 1, headerStory, fragment);
        }
        state.PassByte = saved;
        if (screen && HoldsAnyLine(page)) {
            if (GetConfigMan().View().flags & kViewTextBoundaries)
                PaintTextBoundaries(page, canvas, x, y);
            if (doc.EditedHeaderFooter)
                PaintHeaderFooterLabels(page, canvas, x, y);
        }
        if (!IsDevicePainting(doc)) {
            if (!doc.PrintPreview)
                PaintTableHandles(page, canvas, x, y);
            PaintSelectedShapeFrames(page, shapes, canvas, x, y);
            PaintAnchorMark(page, canvas, x, y);
        }
        return;
    }
    const uint8_t passes = state.PassByte ? state.PassByte : uint8_t(ppAllPasses);
    if (box.Kind == bkCell && (passes & ppBackground))
        CellBackground(box, canvas, x, y);
    if (box.Flags & bfLineBox) {
        if (pdf)
            pdf->BeginClip(rect);
        PaintLineBox(box, canvas, x, y, passes, fragment);
        PaintChildren(box, canvas, x, fragment, y);
        if (pdf)
            pdf->EndClip();
        return;
    }
    if (box.Kind == bkTable) {
        TTableBox& table = static_cast<TTableBox&>(box);
        const THeadingRowLoan loan(table);
        const std::vector<TBox*> cells = loan.CellsOf(table);
        for (TBox* child : cells)
            PaintBoxes(*child, canvas, x + child->PixelRect.left, fragment, y + child->PixelRect.top);
        if (passes & ppOverText)
            PaintTableBorders(table, cells, canvas, x, y);
        return;
    }
    PaintChildren(box, canvas, x, fragment, y);
    if (box.Flags & bfArea)
        PaintNoteSeparator(box, canvas, x, y);
    PaintColumnLines(box, canvas, x, y);
}

} // namespace vel
