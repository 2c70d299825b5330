/*
 * Edits copies of picture properties and sends the changed ones to the document in a single
 * command. The constructor copies the properties; the setters change the copies, View folds them
 * into the values to show, and Apply compares them with the pictures. The lists of shapes, copies
 * and aspect ratios run in parallel, so one index means the same picture in all three. A floating
 * copy takes its size from its rectangle, an inline one from its natural size and scales, and most
 * setters branch on that. ResolveOffsets borrows the real shape for a moment to compute a
 * position, then restores it.
 */
#include "editing/shapes/PictureFormatState.h"

#include "document/doc/Doc.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/shapes/ShapeCommands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace vel {

namespace {

// Office Art distances are in EMU: 635 to the twip.
constexpr int32_t kEmuPerTwip = 635;
constexpr int32_t kMinScale = 5;
// In percent; View's largest sizes, ten times the natural ones, match this limit and must change
// with it.
constexpr int32_t kMaxScale = 1000;

bool Floating(const TShapeProps& p)
{
    return p.WrapKind != wkInline;
}

// An empty or inverted rectangle counts as none, so callers can rely on a positive width and
// height.
bool HasRect(const TShapeProps& p)
{
    const TRect& r = p.PositionRect;
    return r.left != kPropAbsent && r.top != kPropAbsent && r.right != kPropAbsent && r.bottom != kPropAbsent
        && r.right > r.left && r.bottom > r.top;
}

int32_t Scaled(int32_t natural, int32_t scale)
{
    // The product is taken in 64 bits against overflow, and the result is cut down but kept at 1
    // or more: 333 at 50 percent gives 166.
    return std::max(1, int32_t(int64_t(natural) * scale / 100));
}

// A floating copy's rectangle: the one it has, else one of its natural size at its scales.
TRect& EnsureRect(TShapeProps& p)
{
    if (!HasRect(p)) {
        // A known corner is kept and just the size is rebuilt. With no left edge, a natural width
        // of 2000 and a scale of 50, the rectangle runs from 0 to 1000.
        const int32_t left = p.PositionRect.left == kPropAbsent ? 0 : p.PositionRect.left;
        const int32_t top = p.PositionRect.top == kPropAbsent ? 0 : p.PositionRect.top;
        p.PositionRect
            = { left, top, left + Scaled(p.NaturalWidth, p.ScaleX), top + Scaled(p.NaturalHeight, p.ScaleY) };
    }
    return p.PositionRect;
}

int32_t ShownWidth(const TShapeProps& p)
{
    // An inline copy may still carry a rectangle from when it floated; it is ignored here and the
    // scale decides.
    return Floating(p) && HasRect(p) ? p.PositionRect.Width() : Scaled(p.NaturalWidth, p.ScaleX);
}

int32_t ShownHeight(const TShapeProps& p)
{
    return Floating(p) && HasRect(p) ? p.PositionRect.Height() : Scaled(p.NaturalHeight, p.ScaleY);
}

// The scale a displayed size stands for; 100 for a picture without a natural size.
int32_t ScaleOf(int32_t shown, int32_t natural)
{
    return natural > 0 ? int32_t(int64_t(shown) * 100 / natural) : 100;
}

// Takes 64 bits so that a size multiplied by 100 is clamped before it is narrowed.
int32_t ClampScale(int64_t scale)
{
    return int32_t(std::clamp<int64_t>(scale, kMinScale, kMaxScale));
}

// Folds one picture's value into the shared one.
template <typename T> void Merge(T& shared, const T& value, bool first, const T& mixed)
{
    // Once mixed, the value stays mixed: 100, 200, 100 gives 100, then mixed, then mixed again,
    // since 100 differs from the mixed mark.
    if (first)
        shared = value;
    else if (shared != value)
        shared = mixed;
}

const char* KindName(uint8_t kind)
{
    switch (kind) {
    case pkPng:
        return "PNG";
    case pkJpeg:
        return "JPEG";
    case pkSvg:
        return "SVG";
    default:
        return "metafile";
    }
}

} // namespace

int32_t WrapKindOfTile(int tile)
{
    // The order must follow TWrapTile. The last two tiles share wkNone and are told apart by the
    // behind-document property, which SetTile writes.
    static constexpr int32_t kinds[wtCount]
        = { wkInline, wkSquare, wkTight, wkThrough, wkTopBottom, wkNone, wkNone };
    return tile >= 0 && tile < wtCount ? kinds[tile] : wkInline;
}

int TileOfWrap(int32_t kind, int32_t behind)
{
    switch (kind) {
    case wkInline:
        return wtInline;
    case wkSquare:
        return wtSquare;
    case wkTight:
        return wtTight;
    case wkThrough:
        return wtThrough;
    case wkTopBottom:
        return wtTopBottom;
    case wkNone:
        // The property counts for this kind alone; for the other kinds the tile follows from the
        // kind.
        return behind >= 1 ? wtBehind : wtInFront;
    default:
        return wtNone;
    }
}

TPictureFormat::TPictureFormat(TDoc& doc, std::vector<TShape*> shapes)
    : doc_(doc)
    , shapes_(std::move(shapes))
{
    for (const TShape* shape : shapes_)
        props_.push_back(shape->Props);
    ComputeAspects();
}

// Runs at construction and in SetLock, not after a resize. A locked side is thus computed from one
// fixed ratio, and rounding does not build up over repeated changes.
void TPictureFormat::ComputeAspects()
{
    aspects_.clear();
    for (const TShapeProps& p : props_) {
        // The scales are not divided by 100 because that factor cancels in the ratio: 2000 x 1000
        // at 100 and 50 percent gives 200000 / 50000 = 4.
        const double w
            = Floating(p) && HasRect(p) ? p.PositionRect.Width() : double(p.NaturalWidth) * p.ScaleX;
        const double h
            = Floating(p) && HasRect(p) ? p.PositionRect.Height() : double(p.NaturalHeight) * p.ScaleY;
        // A picture without a size keeps its sides equal rather than dividing by nothing.
        aspects_.push_back(w > 0 && h > 0 ? w / h : 1.0);
    }
}

TPictureFormatView TPictureFormat::View() const
{
    TPictureFormatView v;
    int32_t behind = 0;
    for (size_t i = 0; i < props_.size(); ++i) {
        const TShapeProps& p = props_[i];
        const bool first = i == 0;
        Merge(v.WrapKind, p.WrapKind, first, kMixedValue);
        // Kept apart from the view because it serves only to choose between the two wkNone tiles
        // below; -1 means that the pictures differ.
        Merge(behind, p.GetProp(spBehindDocument) >= 1 ? 1 : 0, first, -1);
        if (Floating(p))
            Merge(v.WrapSide, p.WrapSide, first, kMixedValue);
        // Relies on the four distance properties having consecutive ids in the order left, top,
        // right, bottom, as SetDistance does.
        for (int side = 0; side < 4; ++side)
            Merge(v.Distances[side], p.GetProp(spWrapDistLeft + side) / kEmuPerTwip, first, kMixedValue);
        Merge(v.PosH, p.GetProp(spPosH), first, -1);
        Merge(v.PosRelH, p.GetProp(spPosRelH), first, -1);
        Merge(v.PosV, p.GetProp(spPosV), first, -1);
        Merge(v.PosRelV, p.GetProp(spPosRelV), first, -1);
        const TRect& r = p.PositionRect;
        Merge(v.Left, r.left == kPropAbsent ? 0 : r.left, first, kMixedValue);
        Merge(v.Top, r.top == kPropAbsent ? 0 : r.top, first, kMixedValue);
        const int32_t w = ShownWidth(p), h = ShownHeight(p);
        Merge(v.Width, w, first, kMixedValue);
        Merge(v.Height, h, first, kMixedValue);
        // Floating pictures show the scale their rectangle stands for.
        const int32_t sx = Floating(p) ? ScaleOf(w, p.NaturalWidth) : p.ScaleX;
        const int32_t sy = Floating(p) ? ScaleOf(h, p.NaturalHeight) : p.ScaleY;
        Merge(v.ScaleX, sx, first, kMixedValue);
        Merge(v.ScaleY, sy, first, kMixedValue);
        v.MaxWidth = std::max(v.MaxWidth, p.NaturalWidth * 10);
        v.MaxHeight = std::max(v.MaxHeight, p.NaturalHeight * 10);
        Merge(v.Lock, p.GetProp(spLockAspectRatio) != 0 ? 1 : 0, first, -1);
        if (!Floating(p)) {
            // The first inline picture starts the shared value, not the first picture, which may
            // float. AnyInline must therefore be set after the merge.
            Merge(v.Fit, int(p.FitToPage != 0), !v.AnyInline, -1);
            v.AnyInline = true;
        }
        // An empty text doubles as the mixed mark, so differing names show as blank.
        Merge(v.AltText, p.ShapeName, first, std::u16string());
    }
    // A mixed behind flag hides the tile only when the shared kind is wkNone, where the flag makes
    // the difference.
    if (v.WrapKind == kMixedValue || (v.WrapKind == wkNone && behind < 0))
        v.Tile = wtNone;
    else
        v.Tile = TileOfWrap(v.WrapKind, behind);
    return v;
}

std::u16string TPictureFormat::Info(const std::function<std::u16string(int64_t)>& group) const
{
    std::map<uint8_t, int> kinds;
    uint64_t total = 0;
    int32_t pixelW = -1, pixelH = -1;
    bool samePixels = true;
    for (const TShape* shape : shapes_) {
        const TDocGraphic* graphic = shape->Graphic.get();
        // A picture without graphic data, or of kind pkNone, is counted as a metafile.
        const uint8_t kind = graphic ? graphic->PictureKind : uint8_t(pkMetafile);
        ++kinds[kind == pkNone ? uint8_t(pkMetafile) : kind];
        if (graphic && !graphic->FileName.empty()) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(graphic->FileName, ec);
            // A file whose size cannot be read adds nothing to the total.
            if (!ec)
                total += size;
        }
        // This also skips a null graphic, whose kind was set to metafile above, so the pointer can
        // be used below. One such picture is enough to suppress the pixel size line.
        if (kind != pkPng && kind != pkJpeg && kind != pkSvg) {
            samePixels = false;
            continue;
        }
        // The pixel size of the data itself, as read from the file.
        int32_t w = graphic->SourceWidth, h = graphic->SourceHeight;
        // The call is not const, hence the cast; it fills in the size when the stored one is
        // missing.
        if (w <= 0 || h <= 0)
            const_cast<TDocGraphic*>(graphic)->GetNaturalPixelSize(w, h);
        if (pixelW < 0) {
            pixelW = w;
            pixelH = h;
        } else if (w != pixelW || h != pixelH) {
            samePixels = false;
        }
    }
    std::u16string text;
    // Widens byte by byte, which is right only for ASCII text such as the fixed words and digits
    // used here.
    const auto ascii = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    if (kinds.size() == 1) {
        text = ascii(std::string("Graphic format: ") + KindName(kinds.begin()->first));
    } else {
        text = u"Graphic formats: ";
        bool firstKind = true;
        // Goes through the map from the highest kind value to the lowest. Counts appear only in
        // this branch: three PNG files give just the name, two PNG files and a metafile give 2 and
        // 1 in brackets.
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
            if (!firstKind)
                text += u", ";
            firstKind = false;
            text += ascii(std::string(KindName(it->first)) + " (" + std::to_string(it->second) + ")");
        }
    }
    text += shapes_.size() == 1 ? u"\n\nGraphic file size: " : u"\n\nTotal graphic file size: ";
    text += group(int64_t(total)) + u" bytes\n\n";
    if (samePixels && pixelW > 0 && pixelH > 0)
        text += u"Original size in pixels: " + group(pixelW) + u" x " + group(pixelH);
    return text;
}

void TPictureFormat::SetTile(int tile)
{
    if (tile < 0 || tile >= wtCount)
        return;
    const int32_t kind = WrapKindOfTile(tile);
    for (size_t i = 0; i < props_.size(); ++i) {
        TShapeProps& p = props_[i];
        // Tight and through wrapping follow an outline, so one is computed when the copy has none;
        // an existing polygon is kept.
        if ((kind == wkTight || kind == wkThrough) && !p.HasWrapPolygon() && shapes_[i]->Graphic)
            p.WrapPolygon = shapes_[i]->Graphic->ComputeWrapPolygon();
        if (tile == wtTight || tile == wtThrough || tile == wtBehind)
            p.SetProp(spBehindDocument, 1);
        else
            p.RemoveProp(spBehindDocument);
        // A picture leaving its line keeps its size: its rectangle takes the scaled natural size.
        if (!Floating(p) && kind != wkInline && !HasRect(p) && shapes_[i]->Props.WrapKind != wkInline)
            EnsureRect(p);
        p.WrapKind = kind;
    }
}

void TPictureFormat::SetSide(int32_t side)
{
    for (TShapeProps& p : props_)
        if (Floating(p))
            p.WrapSide = side;
}

void TPictureFormat::SetDistance(int side, int32_t twips)
{
    if (side < 0 || side > 3)
        return;
    // The property is stored in EMU, so 180 twips becomes 114300, and View divides by the same
    // factor. Inline copies are passed over.
    for (TShapeProps& p : props_)
        if (Floating(p))
            p.SetProp(spWrapDistLeft + side, twips * kEmuPerTwip);
}

void TPictureFormat::ResolveOffsets(size_t i, bool horizontal, bool vertical, int32_t relH, int32_t relV)
{
    TShape& shape = *shapes_[i];
    TShapeProps& p = props_[i];
    // The rectangle must exist before its width and height are used below.
    EnsureRect(p);
    TShapePageContext context;
    // Only a picture that floats in the document has a place on its page to keep; one that leaves
    // its line in this dialog is placed by its paragraph when it is applied.
    const bool placed
        = Floating(shape.Props) && GetAnchorLine(doc_, shape) && ShapePlaceContext(shape, context);
    if (!placed) {
        if (horizontal) {
            p.SetProp(spPosH, 0);
            // A negative relH keeps the copy's own reference, except that 3 is replaced by 2. The
            // offsets in the rectangle stay as they are on this path.
            p.SetProp(spPosRelH, relH >= 0 ? relH : p.GetProp(spPosRelH) == 3 ? 2 : p.GetProp(spPosRelH));
        }
        if (vertical) {
            p.SetProp(spPosV, 0);
            p.SetProp(spPosRelV, relV >= 0 ? relV : p.GetProp(spPosRelV) == 3 ? 2 : p.GetProp(spPosRelV));
        }
        return;
    }
    // Where the copy's settings put the picture on its page, then offsets from the new references
    // that keep it there.
    const TShapeProps kept = shape.Props;
    const TRect keptRect = shape.Rect;
    shape.Props = p;
    shape.Rect = { 0, 0, p.PositionRect.Width(), p.PositionRect.Height() };
    // The place is found under the old references; setting the new ones before this call would
    // move the picture.
    TRect at = ResolveShapePosition(shape, context);
    // Inside a table cell the position is shifted to count from the cell box and the line top
    // before the offsets are computed.
    if (context.inTableCell)
        at = at.Offset(-context.boxLeft, -(context.boxTop + context.lineTop));
    if (horizontal && relH >= 0)
        shape.Props.SetProp(spPosRelH, relH);
    if (vertical && relV >= 0)
        shape.Props.SetProp(spPosRelV, relV);
    ComputeOffsets(shape, at, context, horizontal, vertical);
    // The copy takes the new offsets before the shape gets its own properties back; the other
    // order would lose them.
    p = shape.Props;
    shape.Props = kept;
    shape.Rect = keptRect;
}

void TPictureFormat::SetAlignH(int32_t posh)
{
    for (size_t i = 0; i < props_.size(); ++i) {
        TShapeProps& p = props_[i];
        if (!Floating(p))
            continue;
        if (posh == 0) {
            // Absolute, measured from the column, where the picture stands now.
            if (p.GetProp(spPosH) != 0 || !HasRect(p))
                ResolveOffsets(i, true, false, 2, -1);
        } else {
            // Leaving an absolute position resets the reference to 0; going from one alignment to
            // another keeps the reference in use.
            if (p.GetProp(spPosH) == 0)
                p.SetProp(spPosRelH, 0);
            p.SetProp(spPosH, posh);
        }
    }
}

void TPictureFormat::SetAlignV(int32_t posv)
{
    for (size_t i = 0; i < props_.size(); ++i) {
        TShapeProps& p = props_[i];
        if (!Floating(p))
            continue;
        if (posv == 0) {
            // Absolute, measured from the paragraph, where the picture stands now.
            if (p.GetProp(spPosV) != 0 || !HasRect(p))
                ResolveOffsets(i, false, true, -1, 2);
        } else {
            if (p.GetProp(spPosV) == 0)
                p.SetProp(spPosRelV, 0);
            p.SetProp(spPosV, posv);
        }
    }
}

void TPictureFormat::SetRelH(int32_t code)
{
    for (size_t i = 0; i < props_.size(); ++i) {
        TShapeProps& p = props_[i];
        if (!Floating(p))
            continue;
        // An absolute position keeps the picture in place and counts from the new reference.
        if (p.GetProp(spPosH) == 0)
            ResolveOffsets(i, true, false, code, -1);
        p.SetProp(spPosRelH, code);
    }
}

void TPictureFormat::SetRelV(int32_t code)
{
    for (size_t i = 0; i < props_.size(); ++i) {
        TShapeProps& p = props_[i];
        if (!Floating(p))
            continue;
        // As in SetRelH, the old reference has to be in place while the offsets are worked out.
        if (p.GetProp(spPosV) == 0)
            ResolveOffsets(i, false, true, -1, code);
        p.SetProp(spPosRelV, code);
    }
}

// Differs from SetRelV in that aligned copies become absolute too. The reference needs no separate
// store, since ResolveOffsets writes it on both its paths.
void TPictureFormat::MoveVerticalReference(int32_t code)
{
    for (size_t i = 0; i < props_.size(); ++i)
        if (Floating(props_[i]))
            ResolveOffsets(i, false, true, -1, code);
}

void TPictureFormat::SetOffsetH(int32_t twips)
{
    for (TShapeProps& p : props_) {
        if (!Floating(p))
            continue;
        // Both edges move, so the width is kept: 100 to 600 with an offset of 300 becomes 300 to
        // 800. The reference is not touched.
        TRect& r = EnsureRect(p);
        const int32_t w = r.Width();
        r.left = twips;
        r.right = twips + w;
        p.SetProp(spPosH, 0);
    }
}

void TPictureFormat::SetOffsetV(int32_t twips)
{
    for (TShapeProps& p : props_) {
        if (!Floating(p))
            continue;
        TRect& r = EnsureRect(p);
        const int32_t h = r.Height();
        r.top = twips;
        r.bottom = twips + h;
        p.SetProp(spPosV, 0);
    }
}

// Expects twips of at least 1, which both callers ensure. The left and top edges of a floating
// picture stay put.
void TPictureFormat::SetWidthOf(size_t i, int32_t twips)
{
    TShapeProps& p = props_[i];
    const bool locked = p.GetProp(spLockAspectRatio) != 0;
    if (Floating(p)) {
        TRect& r = EnsureRect(p);
        r.right = r.left + twips;
        if (locked)
            r.bottom = r.top + std::max(1, int32_t(std::lround(twips / aspects_[i])));
    } else if (p.NaturalWidth > 0) {
        p.ScaleX = ClampScale(int64_t(twips) * 100 / p.NaturalWidth);
        if (locked && p.NaturalHeight > 0)
            p.ScaleY = ClampScale(
                std::llround(double(p.NaturalWidth) * p.ScaleX / (double(p.NaturalHeight) * aspects_[i])));
    }
}

// The mirror of SetWidthOf: the height leads and a locked width follows by multiplying with the
// ratio.
void TPictureFormat::SetHeightOf(size_t i, int32_t twips)
{
    TShapeProps& p = props_[i];
    const bool locked = p.GetProp(spLockAspectRatio) != 0;
    if (Floating(p)) {
        TRect& r = EnsureRect(p);
        r.bottom = r.top + twips;
        if (locked)
            r.right = r.left + std::max(1, int32_t(std::lround(twips * aspects_[i])));
    } else if (p.NaturalHeight > 0) {
        p.ScaleY = ClampScale(int64_t(twips) * 100 / p.NaturalHeight);
        if (locked && p.NaturalWidth > 0)
            p.ScaleX = ClampScale(
                std::llround(double(p.NaturalHeight) * p.ScaleY * aspects_[i] / double(p.NaturalWidth)));
    }
}

void TPictureFormat::SetWidth(int32_t twips)
{
    for (size_t i = 0; i < props_.size(); ++i)
        SetWidthOf(i, std::max(1, twips));
}

void TPictureFormat::SetHeight(int32_t twips)
{
    for (size_t i = 0; i < props_.size(); ++i)
        SetHeightOf(i, std::max(1, twips));
}

void TPictureFormat::SetScaleX(int32_t percent)
{
    percent = ClampScale(percent);
    for (size_t i = 0; i < props_.size(); ++i) {
        if (props_[i].NaturalWidth <= 0)
            continue;
        // Through the width, so that a floating picture's rectangle and a locked side follow.
        SetWidthOf(i, Scaled(props_[i].NaturalWidth, percent));
        // Restores the percentage lost to rounding on the way through the width: 333 at 50 percent
        // is 166 twips, which comes back as 49.
        if (!Floating(props_[i]))
            props_[i].ScaleX = percent;
    }
}

void TPictureFormat::SetScaleY(int32_t percent)
{
    percent = ClampScale(percent);
    for (size_t i = 0; i < props_.size(); ++i) {
        // Without a natural height a percentage has nothing to refer to, so the copy stays
        // unchanged.
        if (props_[i].NaturalHeight <= 0)
            continue;
        SetHeightOf(i, Scaled(props_[i].NaturalHeight, percent));
        if (!Floating(props_[i]))
            props_[i].ScaleY = percent;
    }
}

void TPictureFormat::SetLock(bool locked)
{
    for (TShapeProps& p : props_)
        p.SetProp(spLockAspectRatio, locked ? 1 : 0);
    // Takes the ratio afresh from the present sizes, so that a lock holds the shape the user sees,
    // including changes made while it was off.
    ComputeAspects();
}

void TPictureFormat::SetFit(bool fit)
{
    for (TShapeProps& p : props_)
        if (!Floating(p))
            p.FitToPage = fit ? 1 : 0;
}

void TPictureFormat::SetAltText(const std::u16string& text)
{
    std::u16string clean = text;
    // Removes line feeds without putting a space in their place, so words on two lines run
    // together.
    std::erase(clean, u'\n');
    for (TShapeProps& p : props_)
        p.ShapeName = clean;
}

bool TPictureFormat::Apply()
{
    TFormatShapesRequest request;
    request.Mode = fsmProperties;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        // Compares with the picture's current properties, so a value changed and then changed back
        // leads to no edit. Shapes and Props in the request must stay in step.
        if (props_[i] == shapes_[i]->Props)
            continue;
        request.Shapes.push_back(shapes_[i]->Handle());
        request.Props.push_back(props_[i]);
    }
    if (request.Shapes.empty())
        return false;
    ExecuteCommand<dcFormatShapes>(doc_, { .Request = &request });
    return true;
}

} // namespace vel
