/*
 * Turns canvas calls into lines of text held in lines_ and hands the same arguments to target_
 * when there is one. State setters update the inherited TStatefulCanvas state first, then go
 * through AddState, which can be silenced; drawing calls go through Add, which can't. The base
 * state is kept even when nobody draws, because later calls read it: TextOut needs the alignment,
 * font and position that earlier calls left. The free functions at the top fix the text form of
 * points, numbers, paths and regions, so changing one changes the recorded lines that expected
 * lists are compared with.
 */
#include "platform/graphics/RecordingCanvas.h"

#include "platform/TextConv.h"

#include <cstdio>

namespace vel {

namespace {

std::string Pt(TPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Points are separated by one space and the two coordinates by a comma, as in "0,0 10,0 10,5". An
// empty span gives an empty string, so a Polyline without points is recorded as "Polyline " with
// its trailing space.
std::string Points(std::span<const TPoint> pts)
{
    std::string s;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i)
            s += ' ';
        s += Pt(pts[i]);
    }
    return s;
}

// %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", 2.0 becomes "2" and
// 1234567 becomes "1.23457e+06". Values that differ only beyond the sixth digit therefore read the
// same in a line.
std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Writes one letter for each verb followed by its points, so a triangle reads "M0,0 L10,0 L10,5
// Z". A curve lists its three points in stored order, p[0] to p[2]; Close has no coordinates. An
// empty path gives an empty string.
std::string PathText(const TPath& path)
{
    std::string s;
    for (const auto& e : path.Elements()) {
        if (!s.empty())
            s += ' ';
        switch (e.verb) {
        case TPath::TVerb::Move:
            s += "M" + Num(e.p[0].x) + "," + Num(e.p[0].y);
            break;
        case TPath::TVerb::Line:
            s += "L" + Num(e.p[0].x) + "," + Num(e.p[0].y);
            break;
        case TPath::TVerb::Curve:
            s += "C" + Num(e.p[0].x) + "," + Num(e.p[0].y) + " " + Num(e.p[1].x) + "," + Num(e.p[1].y) + " "
                + Num(e.p[2].x) + "," + Num(e.p[2].y);
            break;
        case TPath::TVerb::Close:
            s += "Z";
            break;
        }
    }
    return s;
}

// The names are indexed by the numeric value of TPenStyle, so their order has to follow the enum.
// The unsigned cast turns a negative value into a large one, which lets the single comparison with
// 9 cover both ends; anything outside gives "?". A new style needs its name here and a higher
// limit.
const char* PenStyleName(TPenStyle s)
{
    static const char* names[]
        = { "solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe", "user", "alternate" };
    return unsigned(s) < 9 ? names[unsigned(s)] : "?";
}

// Lists the rectangles in the order Rects() yields them. A region without rectangles is spelled
// "empty", so that a clip that lets nothing through stays visible in the line.
std::string RegionText(const TRegion& r)
{
    std::string s;
    for (const TRect& rc : r.Rects()) {
        if (!s.empty())
            s += ' ';
        s += TRecordingCanvas::RectText(rc);
    }
    return s.empty() ? "empty" : s;
}

// Always eight upper-case hex digits, padded with zeros: a value of 0x42 gives "00000042".
std::string RopText(TRop rop)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(rop));
    return buf;
}

} // namespace

// Only the pointer to the target is kept and it is never deleted here, so the target has to
// outlive this canvas. Width, height and dpi go to the base alone; the target keeps its own.
TRecordingCanvas::TRecordingCanvas(int32_t width, int32_t height, int32_t dpi, TCanvas* target)
    : TStatefulCanvas(width, height, dpi)
    , target_(target)
{
}

// Only the exact value 0xFF000000 is "auto", and it is tested first because its colour parts alone
// couldn't tell it from an ordinary colour. Other values show red, green and blue only, so a
// difference elsewhere in the value doesn't appear.
std::string TRecordingCanvas::ColorText(TColor c)
{
    if (c == 0xFF000000u)
        return "auto";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ColorRed(c), ColorGreen(c), ColorBlue(c));
    return buf;
}

// Gives the four edges, not a size: a rectangle 100 wide and 50 high at 10,20 reads
// "10,20,110,70".
std::string TRecordingCanvas::RectText(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

// The last line ends with a newline too: two lines "A" and "B" give "A\nB\n", and no lines give an
// empty string. An expected text needs that final newline.
std::string TRecordingCanvas::Text() const
{
    std::string s;
    for (const auto& l : lines_) {
        s += l;
        s += '\n';
    }
    return s;
}

void TRecordingCanvas::Add(std::string line)
{
    lines_.push_back(std::move(line));
}

// The flag silences the line only. Callers update the base state and the target outside this
// method, so switching it off changes nothing that is drawn.
void TRecordingCanvas::AddState(std::string line)
{
    if (recordState_)
        lines_.push_back(std::move(line));
}

// The base saves first because its level is part of the line and is the value returned. The level
// the target returns is dropped.
int TRecordingCanvas::Save()
{
    const int level = TStatefulCanvas::Save();
    AddState("Save " + std::to_string(level));
    if (target_)
        target_->Save();
    return level;
}

// The level passes to the target unchanged, so the two save stacks must be in step for it to mean
// the same state in both. The line is written before the outcome is known, and the result is the
// base's, not the target's.
bool TRecordingCanvas::Restore(int level)
{
    AddState("Restore " + std::to_string(level));
    if (target_)
        target_->Restore(level);
    return TStatefulCanvas::Restore(level);
}

void TRecordingCanvas::SetTransform(const TMatrix& m)
{
    TStatefulCanvas::SetTransform(m);
    AddState("SetTransform " + Num(m.m11) + " " + Num(m.m12) + " " + Num(m.m21) + " " + Num(m.m22) + " "
        + Num(m.dx) + " " + Num(m.dy));
    if (target_)
        target_->SetTransform(m);
}

// A cosmetic pen has no suffix; any other ends in "geometric", for example "SelectPen dash 3
// #FF0000 geometric".
void TRecordingCanvas::SelectPen(const TPen& pen)
{
    TStatefulCanvas::SelectPen(pen);
    AddState(std::string("SelectPen ") + PenStyleName(pen.style) + " " + std::to_string(pen.width) + " "
        + ColorText(pen.color) + (pen.cosmetic ? "" : " geometric"));
    if (target_)
        target_->SelectPen(pen);
}

// A pattern brush is listed by that word alone, so two different patterns give the same line.
void TRecordingCanvas::SelectBrush(const TBrush& brush)
{
    TStatefulCanvas::SelectBrush(brush);
    std::string s = "SelectBrush ";
    switch (brush.style) {
    case TBrushStyle::Solid:
        s += "solid " + ColorText(brush.color);
        break;
    case TBrushStyle::Null:
        s += "null";
        break;
    case TBrushStyle::Hatched:
        s += "hatch" + std::to_string(int(brush.hatch)) + " " + ColorText(brush.color);
        break;
    case TBrushStyle::Pattern:
        s += "pattern";
        break;
    }
    AddState(s);
    if (target_)
        target_->SelectBrush(brush);
}

// Optional parts appear only when they differ from the plain case, in a fixed order. A font
// without a face, 16 pixels high, with scaleX 0.5, bold and escapement 900 reads "SelectFont none
// 16 x0.5 bold esc900".
void TRecordingCanvas::SelectFont(const TFontDesc& font)
{
    TStatefulCanvas::SelectFont(font);
    std::string s
        = "SelectFont " + (font.face ? font.face->Family() : std::string("none")) + " " + Num(font.emPixels);
    if (font.scaleX != 1)
        s += " x" + Num(font.scaleX);
    if (font.syntheticBold)
        s += " bold";
    if (font.syntheticItalic)
        s += " italic";
    if (font.underline)
        s += " underline";
    if (font.strikeOut)
        s += " strikeout";
    if (font.escapement)
        s += " esc" + std::to_string(font.escapement);
    AddState(s);
    if (target_)
        target_->SelectFont(font);
}

void TRecordingCanvas::SetTextColor(TColor color)
{
    TStatefulCanvas::SetTextColor(color);
    AddState("SetTextColor " + ColorText(color));
    if (target_)
        target_->SetTextColor(color);
}

void TRecordingCanvas::SetBkColor(TColor color)
{
    TStatefulCanvas::SetBkColor(color);
    AddState("SetBkColor " + ColorText(color));
    if (target_)
        target_->SetBkColor(color);
}

void TRecordingCanvas::SetBkMode(TBkMode mode)
{
    TStatefulCanvas::SetBkMode(mode);
    AddState(mode == TBkMode::Opaque ? "SetBkMode opaque" : "SetBkMode transparent");
    if (target_)
        target_->SetBkMode(mode);
}

// The flags are listed as one decimal number. The value stored by the base also decides in TextOut
// whether and which way the current position moves.
void TRecordingCanvas::SetTextAlign(uint32_t align)
{
    TStatefulCanvas::SetTextAlign(align);
    AddState("SetTextAlign " + std::to_string(align));
    if (target_)
        target_->SetTextAlign(align);
}

void TRecordingCanvas::SetRop2(TRop2 rop)
{
    TStatefulCanvas::SetRop2(rop);
    AddState("SetRop2 " + std::to_string(int(rop)));
    if (target_)
        target_->SetRop2(rop);
}

void TRecordingCanvas::SetFillMode(TFillMode mode)
{
    TStatefulCanvas::SetFillMode(mode);
    AddState(mode == TFillMode::Winding ? "SetFillMode winding" : "SetFillMode alternate");
    if (target_)
        target_->SetFillMode(mode);
}

void TRecordingCanvas::SetStretchMode(TStretchMode mode)
{
    TStatefulCanvas::SetStretchMode(mode);
    AddState(mode == TStretchMode::Nearest ? "SetStretchMode nearest" : "SetStretchMode smooth");
    if (target_)
        target_->SetStretchMode(mode);
}

void TRecordingCanvas::SetCharExtra(int32_t extra)
{
    TStatefulCanvas::SetCharExtra(extra);
    AddState("SetCharExtra " + std::to_string(extra));
    if (target_)
        target_->SetCharExtra(extra);
}

void TRecordingCanvas::SetClipRegion(const TRegion& region)
{
    TStatefulCanvas::SetClipRegion(region);
    AddState("SetClipRegion " + RegionText(region));
    if (target_)
        target_->SetClipRegion(region);
}

void TRecordingCanvas::RemoveClip()
{
    TStatefulCanvas::RemoveClip();
    AddState("RemoveClip");
    if (target_)
        target_->RemoveClip();
}

// Lists the rectangle passed in, not the clip that results from it.
void TRecordingCanvas::IntersectClipRect(const TRect& rect)
{
    TStatefulCanvas::IntersectClipRect(rect);
    AddState("IntersectClipRect " + RectText(rect));
    if (target_)
        target_->IntersectClipRect(rect);
}

void TRecordingCanvas::ExcludeClipRect(const TRect& rect)
{
    TStatefulCanvas::ExcludeClipRect(rect);
    AddState("ExcludeClipRect " + RectText(rect));
    if (target_)
        target_->ExcludeClipRect(rect);
}

void TRecordingCanvas::ClipToPath(const TPath& path, TClipMode mode)
{
    TStatefulCanvas::ClipToPath(path, mode);
    AddState("ClipToPath " + std::to_string(int(mode)) + " " + PathText(path));
    if (target_)
        target_->ClipToPath(path, mode);
}

void TRecordingCanvas::FillRect(const TRect& rect, TColor color)
{
    Add("FillRect " + RectText(rect) + " " + ColorText(color));
    if (target_)
        target_->FillRect(rect, color);
}

// The word "brush" keeps this line apart from the overload that takes a colour. Only the brush's
// colour is listed, not its style.
void TRecordingCanvas::FillRect(const TRect& rect, const TBrush& brush)
{
    Add("FillRect " + RectText(rect) + " brush " + ColorText(brush.color));
    if (target_)
        target_->FillRect(rect, brush);
}

void TRecordingCanvas::FrameRect(const TRect& rect, const TBrush& brush)
{
    Add("FrameRect " + RectText(rect) + " " + ColorText(brush.color));
    if (target_)
        target_->FrameRect(rect, brush);
}

void TRecordingCanvas::InvertRect(const TRect& rect)
{
    Add("InvertRect " + RectText(rect));
    if (target_)
        target_->InvertRect(rect);
}

void TRecordingCanvas::DrawFocusRect(const TRect& rect)
{
    Add("DrawFocusRect " + RectText(rect));
    if (target_)
        target_->DrawFocusRect(rect);
}

void TRecordingCanvas::FillRegion(const TRegion& region, const TBrush& brush)
{
    Add("FillRegion " + RegionText(region) + " " + ColorText(brush.color));
    if (target_)
        target_->FillRegion(region, brush);
}

void TRecordingCanvas::InvertRegion(const TRegion& region)
{
    Add("InvertRegion " + RegionText(region));
    if (target_)
        target_->InvertRegion(region);
}

void TRecordingCanvas::PatBlt(const TRect& rect, TRop rop)
{
    Add("PatBlt " + RectText(rect) + " " + RopText(rop));
    if (target_)
        target_->PatBlt(rect, rop);
}

void TRecordingCanvas::GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical)
{
    Add("GradientFillRect " + RectText(rect) + " " + ColorText(from) + " " + ColorText(to)
        + (vertical ? " v" : " h"));
    if (target_)
        target_->GradientFillRect(rect, from, to, vertical);
}

// Recorded through Add, so it is listed even while state lines are off.
void TRecordingCanvas::MoveTo(TPoint p)
{
    TStatefulCanvas::MoveTo(p);
    Add("MoveTo " + Pt(p));
    if (target_)
        target_->MoveTo(p);
}

// The qualified call to the base moves the stored position without virtual dispatch. Calling
// MoveTo plainly would add a MoveTo line and move the target before it draws, leaving its line
// without length.
void TRecordingCanvas::LineTo(TPoint p)
{
    Add("LineTo " + Pt(p));
    TStatefulCanvas::MoveTo(p);
    if (target_)
        target_->LineTo(p);
}

void TRecordingCanvas::Polyline(std::span<const TPoint> points)
{
    Add("Polyline " + Points(points));
    if (target_)
        target_->Polyline(points);
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points)
{
    Add("Polygon " + Points(points));
    if (target_)
        target_->Polygon(points);
}

// Each count takes its share from the front of the remaining points and gets its own brackets. A
// negative count, or one larger than what is left, ends the listing: with 7 points and counts 3
// and 5, only the first polygon is listed, as 5 exceeds 7 - 3. Since at never passes
// points.size(), the subtraction can't wrap. The target still gets the full spans.
void TRecordingCanvas::PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts)
{
    std::string s = "PolyPolygon";
    size_t at = 0;
    for (int32_t n : counts) {
        if (n < 0 || size_t(n) > points.size() - at)
            break;
        s += " [" + Points(points.subspan(at, size_t(n))) + "]";
        at += size_t(n);
    }
    Add(s);
    if (target_)
        target_->PolyPolygon(points, counts);
}

void TRecordingCanvas::PolyBezier(std::span<const TPoint> points)
{
    Add("PolyBezier " + Points(points));
    if (target_)
        target_->PolyBezier(points);
}

// Pen and brush are not part of the line. They can be read only from earlier SelectPen and
// SelectBrush lines, which are missing while state recording is off.
void TRecordingCanvas::Rectangle(const TRect& rect)
{
    Add("Rectangle " + RectText(rect));
    if (target_)
        target_->Rectangle(rect);
}

void TRecordingCanvas::RoundRect(const TRect& rect, int32_t cw, int32_t ch)
{
    Add("RoundRect " + RectText(rect) + " " + std::to_string(cw) + "," + std::to_string(ch));
    if (target_)
        target_->RoundRect(rect, cw, ch);
}

void TRecordingCanvas::Ellipse(const TRect& rect)
{
    Add("Ellipse " + RectText(rect));
    if (target_)
        target_->Ellipse(rect);
}

void TRecordingCanvas::Arc(const TRect& box, TPoint start, TPoint end)
{
    Add("Arc " + RectText(box) + " " + Pt(start) + " " + Pt(end));
    if (target_)
        target_->Arc(box, start, end);
}

void TRecordingCanvas::Chord(const TRect& box, TPoint start, TPoint end)
{
    Add("Chord " + RectText(box) + " " + Pt(start) + " " + Pt(end));
    if (target_)
        target_->Chord(box, start, end);
}

void TRecordingCanvas::Pie(const TRect& box, TPoint start, TPoint end)
{
    Add("Pie " + RectText(box) + " " + Pt(start) + " " + Pt(end));
    if (target_)
        target_->Pie(box, start, end);
}

void TRecordingCanvas::SetPixel(TPoint p, TColor color)
{
    Add("SetPixel " + Pt(p) + " " + ColorText(color));
    if (target_)
        target_->SetPixel(p, color);
}

void TRecordingCanvas::FillPath(const TPath& path)
{
    Add("FillPath " + PathText(path));
    if (target_)
        target_->FillPath(path);
}

void TRecordingCanvas::StrokePath(const TPath& path)
{
    Add("StrokePath " + PathText(path));
    if (target_)
        target_->StrokePath(path);
}

void TRecordingCanvas::StrokeAndFillPath(const TPath& path)
{
    Add("StrokeAndFillPath " + PathText(path));
    if (target_)
        target_->StrokeAndFillPath(path);
}

// The line holds x and y as passed, the text as UTF-8 in quotes, then the optional parts: "TextOut
// 5,20 "ab" adv 7,8 opaque 0,0,50,30". The rectangle is listed whenever one is given, whatever the
// options say.
void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text,
    std::span<const int32_t> advances, uint32_t options, const TRect* rect)
{
    std::string s
        = "TextOut " + std::to_string(x) + "," + std::to_string(y) + " \"" + Utf16ToUtf8(text) + "\"";
    if (!advances.empty()) {
        s += " adv";
        for (size_t i = 0; i < advances.size(); ++i)
            s += (i ? "," : " ") + std::to_string(advances[i]);
    }
    if (options & etoOpaque)
        s += " opaque";
    if (options & etoClipped)
        s += " clipped";
    if (rect)
        s += " " + RectText(*rect);
    Add(s);
    // Runs only when the alignment asks for the position to be updated and a font face is there to
    // measure with; without a face the position stays put.
    if ((st_.textAlign & txaUpdateCP) && st_.font.face) {
        // Keep the current position where a real canvas would leave it.
        std::vector<int32_t> adv;
        MeasureText(text, adv);
        int32_t total = 0;
        // A given advance wins over the measured one, and measured widths fill in where advances
        // run short: advances 10 and 12 for three units, the third measuring 8, total 30.
        // MeasureText has to leave an entry in adv for each unit it is needed for.
        for (size_t i = 0; i < text.size(); ++i)
            total += i < advances.size() ? advances[i] : adv[i];
        // Right-aligned text moves the position left, so a total of 30 takes x from 100 to 70.
        st_.position.x += (st_.textAlign & kTextAlignHorzMask) == txaRight ? -total : total;
    }
    if (target_)
        target_->TextOut(x, y, text, advances, options, rect);
}

// The bitmap is identified by its size only, so different pixels give the same line. Scaling shows
// as a difference between the rectangles on either side of the arrow.
void TRecordingCanvas::DrawBitmap(const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop)
{
    Add("DrawBitmap " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + " "
        + RectText(src) + " -> " + RectText(dst) + " " + RopText(rop));
    if (target_)
        target_->DrawBitmap(bitmap, src, dst, rop);
}

// std::to_string takes the uint8_t alpha as an int, so 128 is written as the number "128" and not
// as a character.
void TRecordingCanvas::AlphaBlendBitmap(
    const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t alpha)
{
    Add("AlphaBlendBitmap " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + " "
        + RectText(src) + " -> " + RectText(dst) + " " + std::to_string(alpha));
    if (target_)
        target_->AlphaBlendBitmap(bitmap, src, dst, alpha);
}

// Appends to the mutable lines_ directly because Add is not const. The pixels come from target_,
// while the parameter target is the destination; without target_ the call is listed and nothing is
// copied.
void TRecordingCanvas::CopyTo(TCanvas& target, const TRect& srcDevice, TPoint dstLogical, TRop rop) const
{
    lines_.push_back("CopyTo " + RectText(srcDevice) + " -> " + Pt(dstLogical) + " " + RopText(rop));
    if (target_)
        target_->CopyTo(target, srcDevice, dstLogical, rop);
}

// The line is written whether or not the lock succeeds. Without a target there are no pixels to
// give: the result is false and out is left untouched.
bool TRecordingCanvas::LockPixels(TPixelBuffer& out)
{
    Add("LockPixels");
    return target_ ? target_->LockPixels(out) : false;
}

void TRecordingCanvas::UnlockPixels(const TRect& changed)
{
    Add("UnlockPixels " + RectText(changed));
    if (target_)
        target_->UnlockPixels(changed);
}

// Passed on without a line, so flushes don't show up in a recorded list.
void TRecordingCanvas::Flush()
{
    if (target_)
        target_->Flush();
}

} // namespace vel
