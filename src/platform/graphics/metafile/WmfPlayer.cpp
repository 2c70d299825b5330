// Playback of Windows metafiles (16-bit records), with or without the placeable header.
#include "platform/graphics/metafile/Dib.h"
#include "platform/graphics/metafile/Metafile.h"
#include "platform/graphics/metafile/MetafileDc.h"
#include "platform/graphics/metafile/MetafileRecords.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Walks a metafile record by record and turns the records into calls on a TMetafileDc, which holds
// the drawing state. ReadLayout finds the standard header, the walk starts just after it, and
// TWmfPlayer::Play dispatches each record on its function number. Sizes in the file count 16-bit
// words, so they are doubled before use. ReadWmfInfo and IsWmfCutOff read the same bytes without
// drawing, one for the picture's size and the other to see whether an end record is reached.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SETMAPPERFLAGS = 0x0231,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

// The high byte of a Windows colour value can hold flags rather than colour, so it is dropped:
// 0x02FF8040 becomes 0xFF8040.
TColor WmfPlayerColorRef(uint32_t v)
{
    return v & 0xFFFFFF;
}

struct TWmfLayout {
    size_t headerAt = 0; // the standard header after the placeable one
    bool placeable = false;
    TRect bounds;
    int32_t inch = 0;
};

// Takes bounds and units per inch from a 22-byte placeable header if its key is there; otherwise
// the standard header is expected at offset 0. True means that 18 bytes of standard header fit and
// its size field says 9 words.
bool ReadLayout(std::span<const uint8_t> bytes, TWmfLayout& layout)
{
    TRecordReader r(bytes);
    if (r.Has(0, 22) && r.U32(0) == 0x9AC6CDD7u) {
        layout.placeable = true;
        layout.bounds = NormalizedRect(r.I16(6), r.I16(8), r.I16(10), r.I16(12));
        layout.inch = r.U16(14);
        layout.headerAt = 22;
    }
    return r.Has(layout.headerAt, 18) && r.U16(layout.headerAt + 2) == 9;
}

// The window the records set first: the picture's logical rectangle when there is no placeable header.
bool FindWindow(std::span<const uint8_t> bytes, size_t pos, TRect& window)
{
    bool hasOrg = false, hasExt = false;
    int32_t ox = 0, oy = 0, ex = 0, ey = 0;
    TRecordReader all(bytes);
    // Stops once both values are known, at the end record, at a record with an impossible size, or
    // after 10000 records, which bounds the work.
    for (int n = 0; pos + 6 <= bytes.size() && n < 10000 && !(hasOrg && hasExt); ++n) {
        const uint64_t size = uint64_t(all.U32(pos)) * 2;
        const uint16_t function = all.U16(pos + 4);
        if (size < 6 || size > bytes.size() - pos || function == META_EOF)
            break;
        if (function == META_SETWINDOWORG && !hasOrg) {
            oy = all.I16(pos + 6);
            ox = all.I16(pos + 8);
            hasOrg = true;
        } else if (function == META_SETWINDOWEXT && !hasExt) {
            ey = all.I16(pos + 6);
            ex = all.I16(pos + 8);
            // A zero extent cannot be mapped, so the search goes on and a later usable one is
            // taken.
            hasExt = ex != 0 && ey != 0;
        }
        pos += size_t(size);
    }
    if (!hasExt)
        return false;
    // Extents may be negative, so right can be less than left. ReadWmfInfo normalizes this window;
    // PlayWmf passes it on as it stands.
    window = { ox, oy, ox + ex, oy + ey };
    return true;
}

// Rounds to whole pixels and holds the side between 1 and 4000: 66.67 gives 67, and 0.2 gives 1
// rather than an empty picture.
int32_t WmfPlayerClampSide(double pixels)
{
    return int32_t(std::clamp(std::lround(pixels), 1L, 4000L));
}

// Widens each byte to the code unit of the same value, whatever the font's charset. Text that does
// not fit gives an empty string, so callers compare its length with count.
std::u16string Ansi(const TRecordReader& r, size_t at, size_t count)
{
    std::u16string s;
    if (!r.Has(at, count))
        return s;
    s.reserve(count);
    for (size_t i = 0; i < count; ++i)
        s += char16_t(r.U8(at + i));
    return s;
}

class TWmfPlayer {
public:
    TWmfPlayer(TMetafileDc& dc, TMetafilePlayStats& stats)
        : dc_(dc)
        , stats_(stats)
    {
    }
    // Returns false only at the end record. The reader must cover one whole record, header
    // included, since parameter offsets count from there and r.Size() - 6 must not wrap.
    bool Play(uint16_t function, const TRecordReader& r);

private:
    void Skip() { ++stats_.skipped; }
    void NoteBitmapFailure(TDibResult result)
    {
        if (result == TDibResult::Damaged)
            ++stats_.damagedBitmaps;
    }
    // Parameters are 16-bit words after the 6-byte record header.
    int16_t W(const TRecordReader& r, size_t i) const { return r.I16(6 + i * 2); }
    uint16_t UW(const TRecordReader& r, size_t i) const { return r.U16(6 + i * 2); }
    TRect RectLTRB(const TRecordReader& r, size_t first) const
    {
        // Rectangles are stored bottom, right, top, left.
        return NormalizedRect(W(r, first + 3), W(r, first + 2), W(r, first + 1), W(r, first));
    }
    void Blt(uint16_t function, const TRecordReader& r);

    TMetafileDc& dc_;
    TMetafilePlayStats& stats_;
    std::vector<TPoint> points_;
};

void TWmfPlayer::Blt(uint16_t function, const TRecordReader& r)
{
    const size_t words = (r.Size() - 6) / 2;
    const uint32_t rop = UW(r, 0) | (uint32_t(UW(r, 1)) << 16);
    int32_t srcH, srcW, ySrc, xSrc, dstH, dstW, yDst, xDst;
    size_t dibAt;
    bool hasDib;
    uint16_t usage = 0;
    if (function == META_STRETCHDIB) {
        usage = UW(r, 2);
        srcH = W(r, 3), srcW = W(r, 4), ySrc = W(r, 5), xSrc = W(r, 6);
        dstH = W(r, 7), dstW = W(r, 8), yDst = W(r, 9), xDst = W(r, 10);
        dibAt = 6 + 11 * 2;
        hasDib = true;
    } else if (function == META_DIBSTRETCHBLT) {
        hasDib = words > 10;
        const size_t k = hasDib ? 2 : 3; // the form without a bitmap has a reserved word
        srcH = W(r, k), srcW = W(r, k + 1), ySrc = W(r, k + 2), xSrc = W(r, k + 3);
        dstH = W(r, k + 4), dstW = W(r, k + 5), yDst = W(r, k + 6), xDst = W(r, k + 7);
        dibAt = 6 + (k + 8) * 2;
    } else { // META_DIBBITBLT
        hasDib = words > 9;
        // Without a bitmap the destination fields sit one word later, with dstH at word 5 instead
        // of 4; the source values are not used on that path.
        const size_t k = hasDib ? 2 : 3;
        ySrc = W(r, k), xSrc = W(r, k + 1);
        dstH = W(r, k + 2), dstW = W(r, k + 3), yDst = W(r, k + 4), xDst = W(r, k + 5);
        srcH = dstH, srcW = dstW;
        dibAt = 6 + (k + 6) * 2;
    }
    const TRect dst = BltBox(xDst, yDst, dstW, dstH);
    if (!hasDib) {
        // BltBox may return a mirrored box, so its edges are put in order before the fill.
        dc_.PatBlt(NormalizedRect(dst.left, dst.top, dst.right, dst.bottom), rop);
        return;
    }
    TDibResult decoded = TDibResult::Ok;
    // The min keeps the subtraction from wrapping when the record ends before dibAt; the decoder
    // then gets an empty span. Usage 1 marks a colour table of palette indices.
    auto bitmap = DecodePackedDib(r.Span(dibAt, r.Size() - std::min(r.Size(), dibAt)), usage == 1, &decoded);
    if (!bitmap) {
        NoteBitmapFailure(decoded);
        Skip();
        return;
    }
    // StretchDIB measures the source from the bottom of a bottom-up picture.
    int32_t top = ySrc;
    // DrawBitmap expects top-down rows, so the offset is turned over: 100 rows, ySrc 10 and srcH
    // 30 give a top of 60. A negative height means the picture is already top-down, and a header
    // below 40 bytes has no 32-bit height field here, so both keep ySrc.
    if (function == META_STRETCHDIB && int32_t(r.U32(dibAt + 8)) > 0 && r.U32(dibAt) >= 40)
        top = SaturateToInt32(int64_t(bitmap->Height()) - ySrc - srcH);
    dc_.DrawBitmap(*bitmap, BltBox(xSrc, top, srcW, srcH), dst, rop);
}

// Reads beyond a short record give 0, so fixed parameters go unchecked, while the polygon and text
// cases test their fit and call Skip. Each case that makes an object must reach CreateObject,
// because files refer to objects by slot and a missed one would shift later ones.
bool TWmfPlayer::Play(uint16_t function, const TRecordReader& r)
{
    const size_t words = (r.Size() - 6) / 2;
    switch (function) {
    case META_EOF:
        return false;
    case META_SAVEDC:
        dc_.SaveDc();
        break;
    case META_RESTOREDC:
        dc_.RestoreDc(W(r, 0));
        break;
    case META_SETBKMODE:
        dc_.SetBkMode(UW(r, 0));
        break;
    case META_SETMAPMODE:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEVIEWPORTEXT:
        // The window is what is mapped onto the picture's rectangle; viewports belong to the device.
        break;
    case META_SETROP2:
        dc_.SetRop2(UW(r, 0));
        break;
    case META_SETPOLYFILLMODE:
        dc_.SetPolyFillMode(UW(r, 0));
        break;
    case META_SETSTRETCHBLTMODE:
        dc_.SetStretchMode(UW(r, 0));
        break;
    case META_SETTEXTCHAREXTRA:
        dc_.SetCharExtra(W(r, 0));
        break;
    case META_SETTEXTALIGN:
        dc_.SetTextAlign(UW(r, 0));
        break;
    case META_SETBKCOLOR:
        dc_.SetBkColor(WmfPlayerColorRef(r.U32(6)));
        break;
    case META_SETTEXTCOLOR:
        dc_.SetTextColor(WmfPlayerColorRef(r.U32(6)));
        break;
    case META_SETWINDOWORG:
        dc_.SetWindowOrg(W(r, 1), W(r, 0));
        break;
    case META_SETWINDOWEXT:
        dc_.SetWindowExt(W(r, 1), W(r, 0));
        break;
    case META_OFFSETWINDOWORG:
        dc_.OffsetWindowOrg(W(r, 1), W(r, 0));
        break;
    case META_SCALEWINDOWEXT:
        dc_.ScaleWindowExt(W(r, 3), W(r, 2), W(r, 1), W(r, 0));
        break;
    case META_LINETO:
        dc_.LineTo({ W(r, 1), W(r, 0) });
        break;
    case META_MOVETO:
        dc_.MoveTo({ W(r, 1), W(r, 0) });
        break;
    case META_EXCLUDECLIPRECT:
        dc_.ExcludeClipRect(RectLTRB(r, 0));
        break;
    case META_INTERSECTCLIPRECT:
        dc_.IntersectClipRect(RectLTRB(r, 0));
        break;
    case META_OFFSETCLIPRGN:
        dc_.OffsetClip(W(r, 1), W(r, 0));
        break;
    case META_ELLIPSE:
        dc_.Ellipse(RectLTRB(r, 0));
        break;
    case META_RECTANGLE:
        dc_.Rectangle(RectLTRB(r, 0));
        break;
    case META_ROUNDRECT:
        dc_.RoundRect(RectLTRB(r, 2), W(r, 1), W(r, 0));
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        const auto kind = function == META_ARC ? TMetafileDc::TArcKind::Arc
            : function == META_PIE             ? TMetafileDc::TArcKind::Pie
                                               : TMetafileDc::TArcKind::Chord;
        // Stored back to front: end point, start point, then the box from word 4.
        dc_.Arc(kind, RectLTRB(r, 4), { W(r, 3), W(r, 2) }, { W(r, 1), W(r, 0) });
        break;
    }
    case META_SETPIXEL:
        dc_.SetPixel({ W(r, 3), W(r, 2) }, WmfPlayerColorRef(r.U32(6)));
        break;
    case META_POLYGON:
    case META_POLYLINE: {
        const uint16_t count = UW(r, 0);
        if (!r.Points16(8, count, points_)) {
            Skip();
            break;
        }
        if (function == META_POLYGON)
            dc_.Polygon(points_);
        else
            dc_.Polyline(points_);
        break;
    }
    case META_POLYPOLYGON: {
        const uint16_t polys = UW(r, 0);
        if (!r.Has(8, size_t(polys) * 2)) {
            Skip();
            break;
        }
        std::vector<int32_t> counts(polys);
        size_t total = 0;
        for (uint16_t i = 0; i < polys; ++i)
            total += counts[i] = UW(r, 1 + i);
        // The points of all polygons follow the count table in one run: with 2 polygons the counts
        // are at bytes 8 and 10 and the points start at 12.
        if (!r.Points16(8 + size_t(polys) * 2, total, points_)) {
            Skip();
            break;
        }
        dc_.PolyPolygon(points_, counts);
        break;
    }
    case META_TEXTOUT: {
        const uint16_t count = UW(r, 0);
        // Text is padded to a whole word: 5 characters take 6 bytes, so y is at byte 14 and x at
        // 16.
        const size_t padded = (size_t(count) + 1) & ~size_t(1);
        const std::u16string text = Ansi(r, 8, count);
        if (text.size() != count || !r.Has(8 + padded, 4)) {
            Skip();
            break;
        }
        const int16_t y = r.I16(8 + padded), x = r.I16(10 + padded);
        dc_.TextOut({ x, y }, text, {}, 0, nullptr);
        break;
    }
    case META_EXTTEXTOUT: {
        const TPoint ref { W(r, 1), W(r, 0) };
        const uint16_t count = UW(r, 2), options = UW(r, 3);
        size_t at = 14;
        TRect rect;
        // Bits 2 and 4 are the platform's opaque and clipped options. The rectangle is present
        // only when one is set, and it moves the text from byte 14 to 22.
        const bool hasRect = (options & 0x06) != 0;
        if (hasRect) {
            rect = NormalizedRect(r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6));
            at += 8;
        }
        const std::u16string text = Ansi(r, at, count);
        if (text.size() != count) {
            Skip();
            break;
        }
        at += (size_t(count) + 1) & ~size_t(1);
        std::vector<int32_t> advances;
        // Advances are optional and taken only if there is one for each character, so TextOut gets
        // a full set or none. With 5 characters and no rectangle they start at byte 20.
        if (r.Has(at, size_t(count) * 2)) {
            for (uint16_t i = 0; i < count; ++i)
                advances.push_back(r.I16(at + size_t(i) * 2));
        }
        dc_.TextOut(ref, text, advances, options & 0x06, hasRect ? &rect : nullptr);
        break;
    }
    case META_SELECTOBJECT:
        dc_.SelectObject(UW(r, 0));
        break;
    case META_SELECTCLIPREGION: {
        dc_.SelectObject(UW(r, 0));
        break;
    }
    case META_DELETEOBJECT:
        dc_.DeleteObject(UW(r, 0));
        break;
    case META_CREATEPENINDIRECT: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Pen;
        const uint16_t style = UW(r, 0);
        // The low four bits hold the line style, capped at 8 before the cast; cap and join sit
        // higher up. So 0x2102 gives line style 2, a square cap and a mitred join.
        obj.pen.style = TPenStyle(std::min<uint16_t>(style & 0x0F, 8));
        obj.pen.width = std::max<int16_t>(0, W(r, 1));
        obj.pen.color = WmfPlayerColorRef(r.U32(6 + 4 * 2));
        const uint16_t cap = style & 0x0F00, join = style & 0xF000;
        obj.pen.cap = cap == 0x100 ? TLineCap::Square : cap == 0x200 ? TLineCap::Flat : TLineCap::Round;
        obj.pen.join = join == 0x1000 ? TLineJoin::Bevel
            : join == 0x2000          ? TLineJoin::Miter
                                      : TLineJoin::Round;
        // A user style needs dash lengths, which this record does not carry, so it is drawn solid.
        if (obj.pen.style == TPenStyle::UserStyle)
            obj.pen.style = TPenStyle::Solid;
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Brush;
        const uint16_t style = UW(r, 0);
        const TColor color = WmfPlayerColorRef(r.U32(8));
        if (style == 1) {
            obj.brush = TBrush::Null();
        } else {
            obj.brush = TBrush::Solid(color);
            if (style == 2) {
                obj.brush.style = TBrushStyle::Hatched;
                obj.brush.hatch = THatchStyle(std::min<uint16_t>(UW(r, 3), 5));
            }
        }
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Brush;
        std::shared_ptr<TBitmap> bitmap;
        TDibResult decoded = TDibResult::Ok;
        if (function == META_DIBCREATEPATTERNBRUSH)
            bitmap = DecodePackedDib(
                r.Span(10, r.Size() - std::min<size_t>(r.Size(), 10)), UW(r, 1) == 1, &decoded);
        if (bitmap) {
            obj.brush.style = TBrushStyle::Pattern;
            obj.brush.pattern = bitmap;
        } else {
            NoteBitmapFailure(decoded);
            // A mid-grey brush stands in when there is no decoded picture, so shapes still fill
            // and the slot is taken.
            obj.brush = TBrush::Solid(0x808080);
        }
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Font;
        TMetafileFont& f = obj.font;
        f.height = W(r, 0);
        f.width = W(r, 1);
        f.escapement = W(r, 2);
        f.weight = W(r, 4);
        f.italic = r.U8(16);
        f.underline = r.U8(17);
        f.strikeOut = r.U8(18);
        f.charset = r.U8(19);
        for (size_t i = 24; i < std::min<size_t>(r.Size(), 24 + 32); ++i) {
            const uint8_t c = r.U8(i);
            if (!c)
                break;
            // Bytes from 0x80 up become '?', so the name stays valid UTF-8 whatever code page it
            // was written in.
            f.face += char(c < 0x80 ? c : '?');
        }
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_CREATEPALETTE: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Palette;
        // Only the kind is stored; the object is there to hold its slot.
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_CREATEREGION: {
        // A region object: header words, then scans of (count, top, bottom, left/right pairs, count).
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Region;
        const uint16_t scans = UW(r, 5);
        size_t at = 6 + 10 * 2;
        std::vector<TRect> rects;
        // The loop also ends when the record runs out, so an overstated scan count is harmless and
        // the scans already read still form the region.
        for (uint16_t s = 0; s < scans && r.Has(at, 6); ++s) {
            const uint16_t count = r.U16(at);
            const int16_t top = r.I16(at + 2), bottom = r.I16(at + 4);
            if (!r.Has(at + 6, size_t(count) * 2 + 2))
                break;
            for (uint16_t i = 0; i + 1 < count; i += 2)
                rects.push_back(NormalizedRect(r.I16(at + 6 + i * 2), top, r.I16(at + 8 + i * 2), bottom));
            // Three words lead each scan and one closes it: a count of 4 yields two rectangles and
            // takes 16 bytes.
            at += 6 + size_t(count) * 2 + 2;
        }
        obj.region = TRegion::FromRects(rects);
        dc_.CreateObject(-1, std::move(obj));
        break;
    }
    case META_PATBLT: {
        const uint32_t rop = UW(r, 0) | (uint32_t(UW(r, 1)) << 16);
        // The sums are made in int, so a 16-bit position plus size cannot overflow. A negative
        // size gives reversed edges, which are put in order.
        dc_.PatBlt(NormalizedRect(W(r, 5), W(r, 4), W(r, 5) + W(r, 3), W(r, 4) + W(r, 2)), rop);
        break;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
        Blt(function, r);
        break;
    case META_ESCAPE:
    case META_SETMAPPERFLAGS:
    case META_SETRELABS:
    case META_SELECTPALETTE:
    case META_REALIZEPALETTE:
    case META_SETPALENTRIES:
    case META_SETTEXTJUSTIFICATION:
        break;
    default:
        (void)words;
        Skip();
        break;
    }
    return true;
}

} // namespace

// The rectangle comes from the first source that works: placeable bounds, the window set by the
// records, then 1000 by 1000. Pixels are worked out at 96 per inch, so 2880 units at 1440 per inch
// give 192.
bool ReadWmfInfo(std::span<const uint8_t> bytes, TMetafileInfo& info)
{
    TWmfLayout layout;
    if (!ReadLayout(bytes, layout))
        return false;
    info = {};
    info.kind = TMetafileKind::Wmf;
    TRect window;
    if (layout.placeable && !layout.bounds.IsEmpty()) {
        info.logical = layout.bounds;
        info.unitsPerInch = layout.inch;
    } else if (FindWindow(bytes, layout.headerAt + size_t(TRecordReader(bytes).U16(layout.headerAt + 2)) * 2,
                   window)) {
        info.logical = NormalizedRect(window.left, window.top, window.right, window.bottom);
    } else {
        info.logical = { 0, 0, 1000, 1000 };
    }
    // A missing or zero resolution counts as 1440 units per inch, which also keeps the divisions
    // below from dividing by 0.
    const double perInch = info.unitsPerInch > 0 ? info.unitsPerInch : 1440;
    info.widthPixels = WmfPlayerClampSide(info.logical.Width() * 96 / perInch);
    info.heightPixels = WmfPlayerClampSide(info.logical.Height() * 96 / perInch);
    return true;
}

// Follows record sizes until the end record. Bytes without a readable header answer false, as they
// are no metafile to cut off; running out before the end record answers true.
bool IsWmfCutOff(std::span<const uint8_t> bytes)
{
    TWmfLayout layout;
    if (!ReadLayout(bytes, layout))
        return false;
    const TRecordReader r(bytes);
    for (size_t pos = layout.headerAt + size_t(r.U16(layout.headerAt + 2)) * 2; pos + 6 <= bytes.size();) {
        const uint64_t size = uint64_t(r.U32(pos)) * 2;
        // Tested before the size, so an end record with a bad size field still counts as a proper
        // end.
        if (r.U16(pos + 4) == META_EOF)
            return false;
        if (size < 6 || size > bytes.size() - pos)
            return true;
        pos += size_t(size);
    }
    return true;
}

// Returns false only when the header cannot be read; a broken record list still gives true, with
// what was drawn kept. The dc puts the canvas back when it goes out of scope.
bool PlayWmf(TCanvas& canvas, std::span<const uint8_t> bytes, const TRect& dst, TMetafilePlayStats& stats)
{
    TWmfLayout layout;
    if (!ReadLayout(bytes, layout))
        return false;
    TRecordReader header(bytes.subspan(layout.headerAt));
    const size_t start = layout.headerAt + size_t(header.U16(2)) * 2;
    TMetafileDc dc(canvas, dst, true);
    TRect window;
    if (layout.placeable && !layout.bounds.IsEmpty())
        window = layout.bounds;
    else if (!FindWindow(bytes, start, window))
        window = { 0, 0, dst.Width(), dst.Height() };
    // Set before the first record, so drawing is mapped even if no window record comes; the
    // fallback makes one logical unit one unit of dst. Later window records replace these values.
    dc.SetWindowOrg(window.left, window.top);
    dc.SetWindowExt(window.Width(), window.Height());

    TWmfPlayer player(dc, stats);
    size_t pos = start;
    while (pos + 6 <= bytes.size()) {
        const uint64_t size = uint64_t(TRecordReader(bytes).U32(pos)) * 2;
        const uint16_t function = TRecordReader(bytes).U16(pos + 4);
        // A size below 6 would not cover the record header, and 0 would leave pos in place for
        // ever. Comparing with the bytes left avoids overflow.
        if (size < 6 || size > bytes.size() - pos) {
            stats.truncated = function != META_EOF;
            break;
        }
        ++stats.records;
        // Each record gets a reader over its own bytes, so a bad count in one cannot reach into
        // the next.
        if (!player.Play(function, TRecordReader(bytes.subspan(pos, size_t(size)))))
            break;
        pos += size_t(size);
    }
    return true;
}

} // namespace vel
