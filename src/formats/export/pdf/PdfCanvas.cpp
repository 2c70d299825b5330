/*
 * Turns drawing calls into PDF content operators, gathered as text in out_ for the current page
 * and handed to the document by EndPage. The base canvas holds the drawing state (transform, clip,
 * brush, pen, font); the painting methods read it, bring the written clip up to date through
 * SyncClip, and write colours, widths and dashes only where they differ from gs_, the record of
 * what the PDF graphics state holds at that point. So wherever a Q is written after gs_ may have
 * changed, gs_ must be put back too. Drawing belongs between BeginPage and EndPage, with BeginCell
 * and EndCell adding one nested level inside. Shared objects and deferred links are kept across
 * pages, and WriteDeferredLinks writes the links once their targets can be found.
 */
#include "formats/export/pdf/PdfCanvas.h"

#include "document/paint/decorations/PaintOutput.h"
#include "platform/graphics/metafile/Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace vel {

namespace {

// The italic slant drawn for a face that has no italic: tan 10°.
constexpr double kSyntheticItalicSkew = 0.1763;
// How far (in 1/1000 em) a glyph may stray from the position the layout gave it before the text
// is moved back into place: about the rounding of the layout's pixel positions at the export's zoom,
// so the pen is not corrected for noise.
constexpr double kGlyphDrift = 9;

// Four lower-case hexadecimal digits of a glyph id, appended.
void AppendHex4(std::string& out, uint32_t v)
{
    // Only the low 16 bits are written, highest digit first: 0x1A2B gives "1a2b" and 5 gives
    // "0005". Text strings are read two bytes per glyph, so leading zeros must stay.
    static const char kDigits[] = "0123456789abcdef";
    const char digits[4]
        = { kDigits[(v >> 12) & 15], kDigits[(v >> 8) & 15], kDigits[(v >> 4) & 15], kDigits[v & 15] };
    // The array has no terminating zero, so its length must be given.
    out.append(digits, 4);
}

// Whether a file holds outlines a PDF reader can draw: TrueType, OpenType or a collection of them.
bool HasSfntSignature(const std::filesystem::path& file)
{
    // A face without a file behind it counts as one that cannot be embedded.
    if (file.empty())
        return false;
    std::ifstream in(file, std::ios::binary);
    char sig[4] = {};
    // This fails both for a file that cannot be opened and for one shorter than four bytes.
    if (!in.read(sig, 4))
        return false;
    const std::string_view s(sig, 4);
    // The first signature begins with a zero byte, so it needs its explicit length; as a plain C
    // string it would be empty.
    return s == std::string_view("\0\1\0\0", 4) || s == "true" || s == "OTTO" || s == "ttcf";
}

} // namespace

bool IsAllowedLinkScheme(std::string_view uri)
{
    const size_t colon = uri.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(uri.substr(0, colon));
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes above 127.
    std::transform(
        scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto" || scheme == "file";
}

// ---- the paint sink

class TPdfCanvas::TSink final : public TPdfPaintSink {
public:
    // The sink holds only a reference to the canvas that owns it; everything it paints lands in
    // that canvas's current page and uses its state.
    explicit TSink(TPdfCanvas& canvas)
        : canvas_(canvas)
    {
    }
    void FillRect(const TRect& rect, int32_t colour) override
    {
        canvas_.FillRect(rect, TColor(colour) & 0xFFFFFFu);
    }
    void TextRun(int32_t x, int32_t baselineY, const TCharFormat&, std::u16string_view text,
        std::span<const int32_t> advances) override
    {
        // The character format is ignored here: font and text colour come from the canvas's state,
        // so they must be selected before the run arrives.
        canvas_.SinkText(x, baselineY, text, advances);
    }
    void Wave(int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke,
        TColor colour) override
    {
        DrawWaveLine(canvas_, x1, x2, y, amplitude, period, stroke, colour, x1);
    }
    void OutlineEntry(int32_t level, std::u16string_view title, int32_t page, int32_t top) override
    {
        // Set before the printing test, so the level is tracked even when no outline entry is
        // written.
        LastOutlineLevel = level;
        if (canvas_.printing_)
            return;
        // Page pixels become points, still measured from the page's top: 48 pixels at 96 dpi give
        // 36.
        canvas_.doc_.AddOutlineEntry({ std::u16string(title), level, page, top * 72.0 / canvas_.DpiY() });
    }
    void LinkAnnotation(const TPdfLinkAnnotation& link) override
    {
        if (canvas_.printing_)
            return;
        // A target given as a paragraph position may lie on a page not laid out yet, so the link
        // waits together with the number of the page it is painted on. Links to a URI or a known
        // page are written at once.
        if (link.Target.Kind == TPdfLinkTarget::GoTo && link.Target.AtPar >= 0)
            canvas_.deferredLinks_.emplace_back(canvas_.page_, link);
        else
            canvas_.WriteLink(canvas_.page_, link);
    }
    bool DefersLinkTargets() const override { return canvas_.deferLinks_; }
    void BeginClip(const TRect& rect) override
    {
        // Converted to device pixels now, so a later change of the transform does not move a clip
        // that is already open.
        canvas_.lineClips_.push_back(canvas_.ToDeviceRect(rect));
        canvas_.ClipChanged();
    }
    void EndClip() override
    {
        // An EndClip without an open clip is tolerated; starting or ending a cell and starting a
        // page also empty the list.
        if (!canvas_.lineClips_.empty())
            canvas_.lineClips_.pop_back();
        canvas_.ClipChanged();
    }

private:
    TPdfCanvas& canvas_;
};

// ---- pages and state

TPdfCanvas::TPdfCanvas(TPDFDoc& doc, int32_t dpi)
    : TShapeCanvas(1, 1, dpi)
    , doc_(doc)
    , fonts_(doc)
    , images_(doc)
    , sink_(std::make_unique<TSink>(*this))
{
}

TPdfCanvas::~TPdfCanvas() = default;

TPdfPaintSink& TPdfCanvas::Sink()
{
    return *sink_;
}

// Writes one link annotation and adds it to the given page. An empty action string stands for a
// URI link, whose text goes through WriteString; a jump inside the document has its action built
// beforehand.
void TPdfCanvas::WriteLink(int32_t page, const TPdfLinkAnnotation& link)
{
    std::string action;
    if (link.Target.Kind == TPdfLinkTarget::UriAction) {
        // Tested before NewObject, so a refused link leaves no object behind.
        if (!IsAllowedLinkScheme(link.Target.Uri))
            return;
    } else
        action = "/A<</S/GoTo/D" + doc_.Destination(link.Target.Page, link.Target.Top * 72.0 / DpiY()) + ">>";
    TPDFObject& annotation = doc_.NewObject(true);
    if (action.empty()) {
        annotation.Body = "/A<</S/URI";
        annotation.WriteString("URI", link.Target.Uri);
        annotation.Body += ">>";
    } else
        annotation.Body = action;
    // The rectangle is written as it comes, with no conversion, so it must already be in the
    // page's PDF coordinates. The zero border keeps viewers from drawing a frame, and flag 4 lets
    // the annotation print.
    annotation.Body += "/Border[0 0 0]/Subtype/Link/Type/Annot/F 4/Rect[" + PdfNumber(link.Rect.Llx) + " "
        + PdfNumber(link.Rect.Lly) + " " + PdfNumber(link.Rect.Urx) + " " + PdfNumber(link.Rect.Ury) + "]";
    doc_.Page(page).Annotations.push_back(annotation.Number);
}

// Resolves the waiting links through the caller's lookup. The annotations are added to pages
// painted earlier, so this must run while the document still takes annotations for them.
void TPdfCanvas::WriteDeferredLinks(
    const std::function<bool(int32_t par, int32_t offset, int32_t& page, int32_t& top)>& find)
{
    for (auto& [page, link] : deferredLinks_) {
        int32_t targetPage = 0, top = 0;
        // A target that was not found drops its link; the text it covered stays as painted.
        if (!find(link.Target.AtPar, link.Target.AtOffset, targetPage, top))
            continue;
        link.Target.Page = targetPage;
        // Top holds an offset from the target line until here: an offset of -10 and a line at 200
        // give 190.
        link.Target.Top += top;
        link.Target.AtPar = -1;
        WriteLink(page, link);
    }
    // Emptied so that a second call does not write the same links again.
    deferredLinks_.clear();
}

// Starts a page's content. The document must already have the page, since its height is read here,
// and content not handed over by EndPage is discarded.
void TPdfCanvas::BeginPage(int32_t index, int32_t width, int32_t height)
{
    page_ = index;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // A page starts from the default state, except for the font: the font manager remembers which
    // font it selected on this canvas and selects it again only when another was selected since.
    const TFontDesc font = st_.font;
    st_ = TState();
    st_.font = font;
    saved_.clear();
    out_.clear();
    // Matches the state a PDF page begins with; a value left from the last page would suppress an
    // operator that this page needs.
    gs_ = TGraphicsState();
    clipOpen_ = false;
    clipDirty_ = true;
    emittedClip_.reset();
    visible_ = true;
    lineClips_.clear();
    // Device pixels, y down, to PDF points, y up.
    const double k = 72.0 / dpi_;
    // At 600 dpi k is 0.12, so on a page 842 points high pixel row 100 lands at 842 - 12 = 830.
    // All later coordinates can therefore be written in device pixels.
    Num(k);
    Op("0 0 ");
    Num(-k);
    Op("0 ");
    Num(doc_.Page(index).Height);
    Op("cm\n");
}

// Opens a nested area with its own pixel space and size on the current page. The matrix is applied
// on top of the page's pixel matrix, so it maps the cell's pixels to the sheet's pixels.
void TPdfCanvas::BeginCell(const std::array<double, 6>& matrix, int32_t width, int32_t height)
{
    // Cells do not nest: one still open is closed first.
    EndCell();
    // The sheet's clip is closed before the cell's q, so that it does not cut the cell and the q
    // and Q pairs stay properly nested.
    if (clipOpen_) {
        Op("Q\n");
        gs_ = outer_;
    }
    clipOpen_ = false;
    // Whatever clip the last page left does not belong to the next.
    TShapeCanvas::RemoveClip();
    // Taken after the clip's Q, because this is the state that the cell's own Q will bring back.
    sheetState_ = gs_;
    sheetWidth_ = width_;
    sheetHeight_ = height_;
    Op("q\n");
    for (double v : matrix)
        Num(v);
    Op("cm\n");
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    cellOpen_ = true;
    clipDirty_ = true;
    emittedClip_.reset();
    lineClips_.clear();
}

// Closes the cell and returns to the sheet's size and graphics state. It does nothing without an
// open cell, so BeginCell and EndPage can call it unconditionally.
void TPdfCanvas::EndCell()
{
    if (!cellOpen_)
        return;
    // The clip's q was written inside the cell's, so it must be closed first.
    if (clipOpen_)
        Op("Q\n");
    clipOpen_ = false;
    Op("Q\n");
    TShapeCanvas::RemoveClip();
    gs_ = sheetState_;
    width_ = sheetWidth_;
    height_ = sheetHeight_;
    cellOpen_ = false;
    clipDirty_ = true;
    emittedClip_.reset();
    lineClips_.clear();
}

// Closes what is still open, from the inside out, so that each q has its Q, then hands the content
// over. A second call finds page_ at -1 and does nothing.
void TPdfCanvas::EndPage()
{
    if (page_ < 0)
        return;
    EndCell();
    if (clipOpen_)
        Op("Q\n");
    clipOpen_ = false;
    doc_.SetPageContent(page_, out_);
    out_.clear();
    page_ = -1;
}

// Only the canvas's own state goes back; no Q is written, because saving a level wrote no q. gs_
// stays as it is, and the next drawing writes whatever then differs.
bool TPdfCanvas::Restore(int level)
{
    const bool done = TShapeCanvas::Restore(level);
    ClipChanged();
    return done;
}

// Here, as in the other clip methods below, nothing is written yet; the next drawing does that
// through SyncClip, so several changes in a row cost at most one clip.
void TPdfCanvas::SetClipRegion(const TRegion& region)
{
    TShapeCanvas::SetClipRegion(region);
    ClipChanged();
}

void TPdfCanvas::RemoveClip()
{
    TShapeCanvas::RemoveClip();
    ClipChanged();
}

void TPdfCanvas::IntersectClipRect(const TRect& rect)
{
    TShapeCanvas::IntersectClipRect(rect);
    ClipChanged();
}

void TPdfCanvas::ExcludeClipRect(const TRect& rect)
{
    TShapeCanvas::ExcludeClipRect(rect);
    ClipChanged();
}

void TPdfCanvas::ClipToPath(const TPath& path, TClipMode mode)
{
    TShapeCanvas::ClipToPath(path, mode);
    ClipChanged();
}

// Brings the clip in the content in line with the canvas's clip and returns whether drawing can
// show. A PDF clip can only shrink, so a new one cannot replace the old: the old group is closed
// with Q and a fresh one opened. Callers must run this before they write colours or pens, since
// the Q undoes those.
bool TPdfCanvas::SyncClip()
{
    if (!clipDirty_)
        return visible_;
    clipDirty_ = false;
    // A copy, so that the line clips narrow what is written but not the canvas's own clip.
    std::optional<TRegion> clip = st_.clip;
    for (const TRect& r : lineClips_) {
        if (clip)
            clip->IntersectRect(r);
        else
            clip = TRegion(r);
    }
    // A clip that was changed and changed back before anything was drawn ends here and writes
    // nothing.
    if (clip == emittedClip_)
        return visible_;
    if (clipOpen_) {
        Op("Q\n");
        // The Q just written also undid the colours, widths and dashes set under the old clip, so
        // the record must follow.
        gs_ = outer_;
        clipOpen_ = false;
    }
    emittedClip_ = clip;
    // An empty clip opens no group; drawing is skipped until the clip changes.
    visible_ = !clip || !clip->IsEmpty();
    if (clip && visible_) {
        outer_ = gs_;
        Op("q\n");
        for (const TRect& r : clip->Rects()) {
            Num(r.left);
            Num(r.top);
            Num(r.Width());
            Num(r.Height());
            Op("re\n");
        }
        // The rectangles form one path, so together they clip to their union. The n ends the path
        // without painting it.
        Op("W n\n");
        clipOpen_ = true;
    }
    return visible_;
}

// ---- content helpers

void TPdfCanvas::Num(double v)
{
    // Each number brings its own trailing space, so operators and further numbers can follow
    // directly.
    AppendPdfNumber(out_, v);
    out_ += ' ';
}

void TPdfCanvas::Point(TPointF p)
{
    Num(p.x);
    Num(p.y);
}

// Writes the colour only when it differs from current, the fill or stroke entry of gs_. That entry
// is wider than a colour so that -1, which equals no 24-bit colour, can force the next write.
void TPdfCanvas::SetColour(TColor color, int64_t& current, const char* op)
{
    color &= 0xFFFFFFu;
    if (current == int64_t(color))
        return;
    current = color;
    Num(ColorRed(color) / 255.0);
    Num(ColorGreen(color) / 255.0);
    Num(ColorBlue(color) / 255.0);
    Op(op);
}

// Appends the path in device pixels without painting it; the caller must follow with a painting
// operator.
void TPdfCanvas::AppendPath(const TPath& p)
{
    for (const auto& e : p.Elements()) {
        switch (e.verb) {
        case TPath::TVerb::Move:
            Point(e.p[0]);
            Op("m\n");
            break;
        case TPath::TVerb::Line:
            Point(e.p[0]);
            Op("l\n");
            break;
        case TPath::TVerb::Curve:
            Point(e.p[0]);
            Point(e.p[1]);
            Point(e.p[2]);
            Op("c\n");
            break;
        case TPath::TVerb::Close:
            Op("h\n");
            break;
        }
    }
}

// Returns the operator that selects a graphics state with these entries, making the object only
// once per document. The key prefix keeps such states apart from the patterns and shadings in the
// same map. gs_ does not record the change, so the text belongs inside a q and Q pair.
std::string TPdfCanvas::GraphicsStateResource(const std::string& entries)
{
    auto [it, added] = sharedObjects_.try_emplace("GS" + entries, 0);
    if (added) {
        TPDFObject& state = doc_.NewObject(true);
        state.Body = "/Type/ExtGState" + entries;
        it->second = state.Number;
    }
    return "/GS" + std::to_string(doc_.UseResource(page_, TPdfResourceKind::ExtGState, it->second)) + " gs\n";
}

// Returns the operators that select a tiling pattern as the fill. Equal patterns share one object;
// the background is part of the tile only when the background mode is opaque.
std::string TPdfCanvas::HatchPattern(const TBrush& brush)
{
    // An 8-pixel cell of the screen, drawn at this canvas's resolution in its pixel space.
    const double unit = dpi_ / 96.0, cell = 8 * unit;
    // A pattern's matrix starts from the page's default space and not from the current one, so the
    // scale and flip of BeginPage are repeated here. At 600 dpi the unit is 6.25 pixels and the
    // cell 50, which makes 6 points.
    const double k = 72.0 / dpi_, height = doc_.Page(page_).Height;
    std::string content;
    auto colour = [&](TColor c, const char* op) {
        content += PdfNumber(ColorRed(c) / 255.0) + " " + PdfNumber(ColorGreen(c) / 255.0) + " "
            + PdfNumber(ColorBlue(c) / 255.0) + " " + op + "\n";
    };
    if (st_.bkMode == TBkMode::Opaque) {
        colour(st_.bkColor, "rg");
        content += "0 0 " + PdfNumber(cell) + " " + PdfNumber(cell) + " re f\n";
    }
    colour(brush.color, "RG");
    content += PdfNumber(unit) + " w\n";
    const std::string c = PdfNumber(cell), h = PdfNumber(cell / 2), z = "0";
    const THatchStyle s = brush.hatch;
    // Cross and DiagCross satisfy two of these tests each and so get both lines.
    if (s == THatchStyle::Horizontal || s == THatchStyle::Cross)
        content += z + " " + h + " m " + c + " " + h + " l S\n";
    if (s == THatchStyle::Vertical || s == THatchStyle::Cross)
        content += h + " " + z + " m " + h + " " + c + " l S\n";
    if (s == THatchStyle::FDiagonal || s == THatchStyle::DiagCross)
        content += z + " " + z + " m " + c + " " + c + " l S\n";
    if (s == THatchStyle::BDiagonal || s == THatchStyle::DiagCross)
        content += c + " " + z + " m " + z + " " + c + " l S\n";
    const std::string body = "/Type/Pattern/PatternType 1/PaintType 1/TilingType 1/BBox[0 0 " + c + " " + c
        + "]/XStep " + c + "/YStep " + c + "/Resources<<>>/Matrix[" + PdfNumber(k) + " 0 0 " + PdfNumber(-k)
        + " 0 " + PdfNumber(height) + "]";
    // The key holds both body and content, so another colour, background, hatch or page height
    // gives another pattern.
    auto [it, added] = sharedObjects_.try_emplace("P" + body + content, 0);
    if (added) {
        TPDFObject& pattern = doc_.NewObject(false);
        pattern.Body = body;
        pattern.AppendStream(content);
        it->second = pattern.Number;
    }
    return "/Pattern cs /P" + std::to_string(doc_.UseResource(page_, TPdfResourceKind::Pattern, it->second))
        + " scn\n";
}

// ---- fills and figures

void TPdfCanvas::FillDevicePath(const TPath& devicePath, const TBrush& brush, bool winding)
{
    // SyncClip comes last because it may write, and before any colour because it may set gs_ back.
    if (brush.style == TBrushStyle::Null || devicePath.IsEmpty() || !SyncClip())
        return;
    if (brush.style == TBrushStyle::Hatched) {
        Op(HatchPattern(brush));
        gs_.fill = -1; // the fill colour space is the pattern's now
    } else
        SetFill(brush.color);
    AppendPath(devicePath);
    // The f operator fills by the nonzero winding rule, f* by even-odd.
    Op(winding ? "f\n" : "f*\n");
}

void TPdfCanvas::StrokeDevicePath(const TPath& devicePath, const TPen& pen)
{
    if (pen.style == TPenStyle::Null || devicePath.IsEmpty() || !SyncClip())
        return;
    // Cosmetic pens are as many device pixels wide as they say whatever the transform (at least one);
    // geometric ones scale with it.
    double width = std::max(1, pen.width);
    if (!pen.cosmetic) {
        const TMatrix& m = st_.transform;
        // The root of the determinant is the transform's mean scale: stretching by 2 across and 8
        // down gives 4, so a pen of 3 becomes 12 pixels wide in every direction.
        width = std::max(1.0, pen.width * std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21)));
    }
    if (gs_.lineWidth != width) {
        gs_.lineWidth = width;
        Num(width);
        Op("w\n");
    }
    // PDF numbers caps 0 flat, 1 round, 2 square, and joins 0 mitre, 1 round, 2 bevel. Cosmetic
    // pens get flat caps whatever they ask for.
    const int cap = pen.cosmetic || pen.cap == TLineCap::Flat ? 0 : pen.cap == TLineCap::Round ? 1 : 2;
    const int join = pen.join == TLineJoin::Round ? 1 : pen.join == TLineJoin::Bevel ? 2 : 0;
    if (gs_.cap != cap) {
        gs_.cap = cap;
        Op(std::to_string(cap) + " J\n");
    }
    if (gs_.join != join) {
        gs_.join = join;
        Op(std::to_string(join) + " j\n");
    }
    const std::vector<double> dashes = PenDashes(pen, pen.cosmetic ? 1.0 : width);
    std::string dash = "[";
    // Lengths 3 and 1 give "[3 1] 0"; no lengths give "[] 0", a solid line.
    for (size_t i = 0; i < dashes.size(); ++i)
        dash += (i ? " " : "") + PdfNumber(dashes[i]);
    dash += "] 0";
    if (!dashes.empty() && st_.bkMode == TBkMode::Opaque) {
        // The gaps of a styled line show the background colour when the background mode is opaque.
        if (gs_.dash != "[] 0") {
            gs_.dash = "[] 0";
            Op("[] 0 d\n");
        }
        SetStroke(st_.bkColor);
        AppendPath(devicePath);
        Op("S\n");
    }
    // Compared only after the background pass, which may have switched to a solid line; the dashes
    // are then written again.
    if (gs_.dash != dash) {
        gs_.dash = dash;
        Op(dash + " d\n");
    }
    SetStroke(pen.color);
    AppendPath(devicePath);
    Op("S\n");
}

// The fill goes first so that the outline lies on top of it.
void TPdfCanvas::DrawShape(const TPath& logical, bool fill, bool stroke)
{
    const TPath device = ToDevice(logical);
    if (fill)
        FillDevicePath(device, st_.brush, st_.fillMode == TFillMode::Winding);
    if (stroke)
        StrokeDevicePath(device, st_.pen);
}

void TPdfCanvas::FillRect(const TRect& rect, TColor color)
{
    FillRect(rect, TBrush::Solid(color));
}

void TPdfCanvas::FillRect(const TRect& rect, const TBrush& brush)
{
    if (rect.IsEmpty() || brush.style == TBrushStyle::Null)
        return;
    TPath p;
    p.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    // Transformed as a path and not as a rectangle, so under a rotation the fill turns with it.
    FillDevicePath(ToDevice(p), brush, false);
}

// The region is taken as device pixels, so no transform is applied. Its rectangles are filled as a
// single path.
void TPdfCanvas::FillRegion(const TRegion& region, const TBrush& brush)
{
    TPath p;
    for (const TRect& r : region.Rects())
        p.AddRect(r.left, r.top, r.right, r.bottom);
    FillDevicePath(p, brush, true);
}

void TPdfCanvas::PatBlt(const TRect& rect, TRop rop)
{
    // Only the operations that paint without reading the page can be written; the rest (inverting
    // and mixing with what is there) belong to screens.
    PatBltAsFill(rect, rop);
}

// Paints a two-colour shading over the device rectangle. The direction runs along the device axes,
// and the end coordinates are absolute: a horizontal fill from 10 to 110 has Coords[10 0 110 0]. A
// rectangle elsewhere along that axis therefore needs another shading object.
void TPdfCanvas::GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical)
{
    const TRect r = ToDeviceRect(rect);
    if (r.IsEmpty() || !SyncClip())
        return;
    auto rgb = [](TColor c) {
        return PdfNumber(ColorRed(c) / 255.0) + " " + PdfNumber(ColorGreen(c) / 255.0) + " "
            + PdfNumber(ColorBlue(c) / 255.0);
    };
    const std::string coords = vertical ? "0 " + PdfNumber(r.top) + " 0 " + PdfNumber(r.bottom)
                                        : PdfNumber(r.left) + " 0 " + PdfNumber(r.right) + " 0";
    const std::string body = "/ShadingType 2/ColorSpace/DeviceRGB/Coords[" + coords
        + "]/Function<</FunctionType 2/Domain[0 1]/C0[" + rgb(from) + "]/C1[" + rgb(to)
        + "]/N 1>>/Extend[true true]";
    auto [it, added] = sharedObjects_.try_emplace("Sh" + body, 0);
    if (added) {
        TPDFObject& shading = doc_.NewObject(true);
        shading.Body = body;
        it->second = shading.Number;
    }
    const int32_t name = doc_.UseResource(page_, TPdfResourceKind::Shading, it->second);
    // The pair confines the clip to this rectangle. The sh operator uses the shading's own
    // colours, so gs_ needs no change.
    Op("q\n");
    Num(r.left);
    Num(r.top);
    Num(r.Width());
    Num(r.Height());
    Op("re W n /Sh" + std::to_string(name) + " sh\nQ\n");
}

void TPdfCanvas::SetPixel(TPoint p, TColor color)
{
    const TPointF d = st_.transform.Apply({ double(p.x), double(p.y) });
    TPath px;
    // One whole device pixel whatever the scale: 12.7 covers 12 to 13, and floor takes -0.3 to -1
    // where a cast would give 0.
    px.AddRect(std::floor(d.x), std::floor(d.y), std::floor(d.x) + 1, std::floor(d.y) + 1);
    FillDevicePath(px, TBrush::Solid(color), false);
}

// ---- text

const TFontFacePtr& TPdfCanvas::EmbeddableFace(const TFontFacePtr& face)
{
    // Each face starts out mapped to itself, so its file is examined only when it is first seen.
    auto [it, added] = substitutes_.try_emplace(face.get(), face);
    if (added && !HasSfntSignature(face->File())) {
        // A face that cannot be embedded (a built-in or bitmap face) is replaced by the default one.
        TFontFacePtr substitute = ResolveMetafileFont("sans-serif", face->DesignMetrics().weight, false);
        // When the default face cannot be embedded either, the original stays in place.
        if (substitute && HasSfntSignature(substitute->File()))
            it->second = std::move(substitute);
    }
    return it->second;
}

// Pixel sizes are often rounded from half-point sizes, and this undoes the rounding: at 600 dpi 88
// pixels are 10.56 points, which become 10.5, or 87.5 pixels. A size more than half a pixel away
// is kept: 90 pixels are 10.8 points, and 11 points would be 91.67.
double TPdfCanvas::SnapFontSize(double emPixels) const
{
    const double points = emPixels * 72.0 / dpi_;
    const double half = std::round(points * 2) / 2;
    const double snapped = half * dpi_ / 72.0;
    // The test against zero keeps tiny sizes as they are; DrawText divides by the result.
    return half > 0 && std::fabs(snapped - emPixels) <= 0.5 ? snapped : emPixels;
}

// Writes a laid-out run as one text object, placing each glyph where the layout put it, then draws
// the font's underline and strike-out as filled bars.
void TPdfCanvas::DrawText(const TTextLayout& layout, const TRect* clip)
{
    const TFontDesc& font = st_.font;
    if (layout.glyphs.empty() || !SyncClip())
        return;
    const TFontFacePtr& face = EmbeddableFace(font.face);
    const bool substituted = face != font.face;
    TPdfFont& pdfFont = fonts_.FontFor(face);
    const int32_t resource = doc_.UseResource(page_, TPdfResourceKind::Font, pdfFont.Number);
    const bool symbol = face->DesignMetrics().isSymbol;
    const double size = SnapFontSize(font.emPixels);
    const double scale = font.scaleX > 0 ? font.scaleX : 1;

    // A clip can be undone only by Q, so it needs a group; synthetic bold gets one so that its
    // stroke settings end with the run.
    const bool group = clip || font.syntheticBold;
    const TGraphicsState outside = gs_;
    if (group) {
        Op("q\n");
        if (clip) {
            const TRect r = ToDeviceRect(*clip);
            Num(r.left);
            Num(r.top);
            Num(r.Width());
            Num(r.Height());
            Op("re W n\n");
        }
    }
    SetFill(st_.textColor);
    if (font.syntheticBold) {
        SetStroke(st_.textColor);
        const double width = font.emPixels / 30;
        if (gs_.lineWidth != width) {
            gs_.lineWidth = width;
            Num(width);
            Op("w\n");
        }
    }
    Op("BT\n");
    const int render = font.syntheticBold ? 2 : 0;
    if (gs_.textRender != render) {
        // The render mode outlasts the text object, so it is tracked in gs_ like colours and
        // widths.
        gs_.textRender = render;
        Op(std::to_string(render) + " Tr\n");
    }
    Op("/F" + std::to_string(resource) + " ");
    Num(size);
    Op("Tf\n");

    // The text matrix: the baseline direction (with the horizontal scale), the glyphs' up direction
    // (slanted for synthetic italic), both turned by the font's escapement and mapped by the world
    // transform; the origin is the run's left end on the baseline.
    const double angle = font.escapement / 10.0 * std::numbers::pi / 180;
    // Escapement counts tenths of a degree, so 900 is a right angle. With y pointing down, turn
    // takes (1, 0) to (0, -1): text at 900 runs up the page.
    const double c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](double dx, double dy) { return TPointF { dx * c + dy * s, -dx * s + dy * c }; };
    const TMatrix& m = st_.transform;
    // Directions must not be moved, so the transform's translation is left out; only the origin
    // gets it.
    auto linear = [&](TPointF p) { return TPointF { p.x * m.m11 + p.y * m.m21, p.x * m.m12 + p.y * m.m22 }; };
    const TPointF along = linear(turn(scale, 0));
    // The up direction is -1 because y points down here. This second flip cancels the one in
    // BeginPage, which would otherwise show the glyphs upside down.
    const TPointF up = linear(turn(font.syntheticItalic ? kSyntheticItalicSkew : 0, -1));
    // The run turns about the layout's reference point, so the offset from there to the left end
    // of the baseline has to turn with it.
    const TPointF shift = turn(layout.left - layout.x, layout.baseline - layout.y);
    const TPointF origin = m.Apply({ layout.x + shift.x, layout.y + shift.y });
    Point(along);
    Point(up);
    Point(origin);
    Op("Tm\n");

    // Glyphs at the advances the layout gave: the pen moves by each glyph's own width, and when it has
    // strayed from the laid-out position by more than a little the difference is written. Characters
    // the face has no glyph for are drawn as its missing-glyph box, which stands for no text: each
    // stretch of them carries its characters as the replacement text of a marked span, so the text
    // can still be searched and copied.
    double pen = 0; // thousandths of the font size
    const size_t count = layout.glyphs.size();
    std::vector<uint32_t> glyphs(count);
    // Glyph ids hold only within their own face, so after a substitution each is looked up again
    // by its character.
    for (size_t i = 0; i < count; ++i)
        glyphs[i] = substituted ? face->GlyphOf(layout.glyphs[i].ch) : layout.glyphs[i].glyph;
    // Each pass takes the longest stretch of glyphs that are all present or all missing. The pen
    // is carried on from one stretch to the next, as the PDF text position is.
    for (size_t first = 0; first < count;) {
        const bool missing = glyphs[first] == 0;
        size_t end = first;
        while (end < count && (glyphs[end] == 0) == missing)
            ++end;
        if (missing) {
            std::u16string text;
            for (size_t i = first; i < end; ++i) {
                const char32_t ch = layout.glyphs[i].ch;
                if (ch >= 0x10000) {
                    // Characters above U+FFFF need a surrogate pair: U+1F600 becomes D83D DE00.
                    text += char16_t(0xD800 + ((ch - 0x10000) >> 10));
                    text += char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
                } else
                    text += char16_t(ch);
            }
            Op("/Span<</ActualText" + PdfLiteralString(PdfTextString(text)) + ">>BDC\n");
        }
        Op("[");
        bool open = false;
        // PDF/A files must not show the missing glyph: its characters keep only their place and text.
        const bool shown = !missing || !(doc_.Options().Flags & pdfoPdfA);
        for (size_t i = first; i < end && shown; ++i) {
            const TPlacedGlyph& g = layout.glyphs[i];
            // The layout's pixels in thousandths of the font size, with the horizontal scale taken
            // out because the text matrix applies it again: x = 50 at size 100 and scale 1 gives
            // 500.
            const double target = g.x / scale * 1000 / size;
            const double drift = pen - target;
            if (std::fabs(drift) > kGlyphDrift) {
                // A positive number in a TJ array moves the pen back: at 520 with a target of 500,
                // 20 is written. Only the rounded amount is taken off the pen, so the remainder
                // counts in the next comparison and errors do not add up.
                const double move = std::round(drift);
                // Numbers cannot stand inside a hexadecimal string, so the string is closed first
                // and reopened for the glyph.
                if (open)
                    Op(">");
                open = false;
                AppendPdfNumber(out_, move);
                pen -= move;
            }
            if (!open)
                Op("<");
            open = true;
            AppendHex4(out_, glyphs[i]);
            // A symbol font's characters stand at U+F020-U+F0FF; text asks for them by the low byte.
            pdfFont.Use(glyphs[i], symbol && g.ch < 0x100 ? 0xF000 + g.ch : g.ch);
            pen += pdfFont.Width(glyphs[i]);
        }
        // A hidden stretch at the end of the run needs no move, as no glyph follows it.
        if (!shown && end < count) {
            // The pen moves on to the next glyph's place.
            const double move = std::round(pen - layout.glyphs[end].x / scale * 1000 / size);
            AppendPdfNumber(out_, move);
            pen -= move;
        }
        if (open)
            Op(">");
        Op("] TJ\n");
        if (missing)
            Op("EMC\n");
        first = end;
    }
    Op("ET\n");
    if (group) {
        Op("Q\n");
        // The Q brought back the state from before the group, so the record taken then is valid
        // again.
        gs_ = outside;
    }

    // Underline and strike-out of the font (metafile text), across the run.
    if (!font.underline && !font.strikeOut)
        return;
    // The bars use the metrics of the font asked for, even when another face supplied the glyphs.
    const TFaceDesignMetrics& dm = font.face->DesignMetrics();
    auto bar = [&](int32_t position, int32_t thickness) {
        const double thick = std::max(1, DesignToPixels(thickness, font.emPixels, dm.unitsPerEm));
        // Positions count upward from the baseline while y points down, hence the minus: a
        // position of -5 pixels puts the bar's top 5 pixels below the baseline.
        const double top = -DesignToPixels(position, font.emPixels, dm.unitsPerEm);
        TPath p;
        const TPointF corners[4] = { { 0, top }, { double(layout.total), top },
            { double(layout.total), top + thick }, { 0, top + thick } };
        for (int i = 0; i < 4; ++i) {
            const TPointF t
                = turn(corners[i].x + layout.left - layout.x, corners[i].y + layout.baseline - layout.y);
            const TPointF d = m.Apply({ layout.x + t.x, layout.y + t.y });
            if (i == 0)
                p.MoveTo(d);
            else
                p.LineTo(d);
        }
        p.Close();
        FillDevicePath(p, TBrush::Solid(st_.textColor), true);
    };
    if (font.underline)
        bar(dm.underlinePosition, dm.underlineThickness);
    if (font.strikeOut)
        bar(dm.strikeoutPosition, dm.strikeoutSize);
}

void TPdfCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances,
    uint32_t options, const TRect* rect)
{
    // The rectangle is filled even when there is no text to draw.
    if ((options & etoOpaque) && rect)
        FillRect(*rect, st_.bkColor);
    if (!st_.font.face || text.empty())
        return;
    const TTextLayout layout = LayOutText(x, y, text, advances);
    // The background box is upright, so it is left out for turned text, and also when the opaque
    // option is set.
    if (st_.bkMode == TBkMode::Opaque && !(options & etoOpaque) && st_.font.escapement == 0) {
        const TFontPixelMetrics px = FontPixelMetrics(st_.font);
        FillRect({ layout.left, layout.baseline - px.ascent, layout.left + layout.total,
                     layout.baseline + px.descent },
            st_.bkColor);
    }
    DrawText(layout, (options & etoClipped) ? rect : nullptr);
}

void TPdfCanvas::SinkText(
    int32_t x, int32_t baseline, std::u16string_view text, std::span<const int32_t> advances)
{
    if (!st_.font.face || text.empty())
        return;
    // The painter hands runs by their baseline; the canvas's own alignment does not apply to them.
    const uint32_t align = st_.textAlign;
    // LayOutText works from the canvas's state, so the alignment is changed just around that call
    // and put back before drawing.
    st_.textAlign = txaLeft | txaBaseline;
    const TTextLayout layout = LayOutText(x, baseline, text, advances);
    st_.textAlign = align;
    DrawText(layout, nullptr);
}

// ---- pictures

void TPdfCanvas::PlaceImage(uint32_t image, const TRect& dst, const char* graphicsState)
{
    // The resource name belongs to the current page; the image object itself can be used on
    // several.
    const int32_t name = doc_.UseResource(page_, TPdfResourceKind::XObject, image);
    Op("q\n");
    if (graphicsState)
        Op(GraphicsStateResource(graphicsState));
    // The image's unit square, top row first, onto the rectangle, through the world transform.
    const TMatrix& m = st_.transform;
    const double w = dst.Width(), h = dst.Height();
    // PDF places an image in a unit square with its first row at y = 1. For a rectangle from (10,
    // 20) to (110, 70) without a transform the matrix is 100 0 0 -50 10 70, which takes (0, 1) to
    // (10, 20), the top left corner.
    Num(w * m.m11);
    Num(w * m.m12);
    Num(-h * m.m21);
    Num(-h * m.m22);
    Point(m.Apply({ double(dst.left), double(dst.bottom) }));
    Op("cm\n/Img" + std::to_string(name) + " Do\nQ\n");
}

void TPdfCanvas::DrawBitmap(const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop)
{
    // Only zero sizes end the call; a negative width or height of the target passes and mirrors
    // the picture.
    if (src.Width() == 0 || src.Height() == 0 || dst.Width() == 0 || dst.Height() == 0 || !SyncClip())
        return;
    const uint32_t image = images_.Pixels(bitmap, src);
    if (!image)
        return;
    // Raster operations that mix with the page become the nearest blend mode.
    const char* blend = nullptr;
    // Operations not listed here paint the picture as a plain copy.
    switch (rop) {
    case TRop::SrcAnd:
        blend = "/BM/Multiply";
        break;
    case TRop::SrcPaint:
        blend = "/BM/Lighten";
        break;
    case TRop::SrcInvert:
        blend = "/BM/Difference";
        break;
    default:
        break;
    }
    PlaceImage(image, dst, blend);
}

// Embeds the JPEG data through the image store. False means that no image could be made from it,
// so the caller can draw the picture another way.
bool TPdfCanvas::DrawJpeg(std::span<const uint8_t> jpeg, const TRect& dst)
{
    // Tested before the image is made, so a picture outside the clip adds nothing to the document
    // here.
    if (dst.Width() == 0 || dst.Height() == 0 || !SyncClip())
        return true; // nothing to show
    const uint32_t image = images_.Jpeg(jpeg);
    if (!image)
        return false;
    PlaceImage(image, dst, nullptr);
    return true;
}

void TPdfCanvas::AlphaBlendBitmap(
    const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha)
{
    // Unlike DrawBitmap, a source of negative size is refused; the target may still be mirrored.
    if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() == 0 || dst.Height() == 0 || constantAlpha == 0
        || !SyncClip())
        return;
    const uint32_t image = images_.Pixels(bitmap, src);
    if (!image)
        return;
    // Kept in a named string because PlaceImage gets a pointer into it. An alpha of 51 gives "/ca
    // 0.2"; 255 is fully opaque and needs no graphics state.
    const std::string alpha = "/ca " + PdfNumber(constantAlpha / 255.0);
    PlaceImage(image, dst, constantAlpha == 255 ? nullptr : alpha.c_str());
}

} // namespace vel
