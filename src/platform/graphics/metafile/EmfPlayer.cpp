// Playback of enhanced metafiles.
#include "platform/graphics/metafile/Dib.h"
#include "platform/graphics/metafile/Metafile.h"
#include "platform/graphics/metafile/MetafileDc.h"
#include "platform/graphics/metafile/MetafileRecords.h"

#include <algorithm>
#include <cmath>

namespace vel {

// Defined in WmfPlayer.cpp.
bool ReadWmfInfo(std::span<const uint8_t> bytes, TMetafileInfo& info);
bool IsWmfCutOff(std::span<const uint8_t> bytes);
bool PlayWmf(TCanvas& canvas, std::span<const uint8_t> bytes, const TRect& dst, TMetafilePlayStats& stats);

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// EMF record types.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPPERFLAGS = 16,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70,
    EMR_FILLRGN = 71,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    // These five types follow the same order as EMR_POLYBEZIER to EMR_POLYLINETO. Play turns one
    // into the other by subtraction (86 - 85 + 2 = 3, a polygon), so the two runs must stay in
    // step.
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_POLYTEXTOUTA = 96,
    EMR_POLYTEXTOUTW = 97,
    EMR_SETICMMODE = 98,
    EMR_REALIZEPALETTE = 52,
    EMR_SMALLTEXTOUT = 108,
    EMR_ALPHABLEND = 114,
    EMR_SETLAYOUT = 115,
    EMR_TRANSPARENTBLT = 116,
    EMR_GRADIENTFILL = 118,
    EMR_SETTEXTJUSTIFICATION = 120,
};

// Keeps the three colour bytes and drops the top byte of the stored value.
TColor ColorRef(uint32_t v)
{
    return v & 0xFFFFFF;
}

// Splits a packed style word: the low four bits give the line style, the next groups the cap and
// the join. Unknown styles become solid, unknown caps and joins become round, and a negative width
// becomes 0. For example 0x2201 is style 1 with a flat cap and a miter join.
TPen PenFromStyle(uint32_t style, int32_t width, TColor color)
{
    TPen pen;
    pen.style = TPenStyle(std::min<uint32_t>(style & 0x0F, 8));
    if ((style & 0x0F) > 8)
        pen.style = TPenStyle::Solid;
    pen.width = std::max(0, width);
    pen.color = color;
    const uint32_t cap = style & 0x0F00, join = style & 0xF000;
    pen.cap = cap == 0x100 ? TLineCap::Square : cap == 0x200 ? TLineCap::Flat : TLineCap::Round;
    pen.join = join == 0x1000 ? TLineJoin::Bevel : join == 0x2000 ? TLineJoin::Miter : TLineJoin::Round;
    return pen;
}

TBrush BrushFromLog(uint32_t style, TColor color, uint32_t hatch)
{
    switch (style) {
    case 0:
        return TBrush::Solid(color);
    case 2: {
        TBrush b = TBrush::Solid(color);
        b.style = TBrushStyle::Hatched;
        // The hatch number comes from the record, so it is held to 5 before the cast to keep it
        // among the values the enum is used with here.
        b.hatch = THatchStyle(std::min<uint32_t>(hatch, 5));
        return b;
    }
    case 1:
        return TBrush::Null();
    default:
        // Pattern brushes without their bitmap: the colour is the best stand-in.
        return TBrush::Solid(color);
    }
}

// A region from RGNDATA: a 32-byte header then nCount rectangles.
bool ReadRegion(const TRecordReader& r, size_t at, size_t size, TRegion& out)
{
    // The size is tested first because the subtraction below would wrap for anything under 32.
    if (size < 32 || !r.Has(at, 32))
        return false;
    const uint32_t count = r.U32(at + 8);
    // Dividing the room left, and not multiplying the count, keeps a huge count from overflowing.
    // A size of 64 leaves room for two rectangles. The test also bounds the reserve below.
    if (count > (size - 32) / 16 || !r.Has(at + 32, size_t(count) * 16))
        return false;
    std::vector<TRect> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t p = at + 32 + size_t(i) * 16;
        rects.push_back(NormalizedRect(r.I32(p), r.I32(p + 4), r.I32(p + 8), r.I32(p + 12)));
    }
    out = TRegion::FromRects(rects);
    return true;
}

// Reads count UTF-16 units at an offset within the record. When they do not fit, the result is
// empty, and callers notice by comparing its length with the count they asked for; a count of 0
// therefore passes as valid empty text.
std::u16string ReadUtf16(const TRecordReader& r, size_t at, uint32_t count)
{
    std::u16string s;
    if (count > r.Size() / 2 || !r.Has(at, size_t(count) * 2))
        return s;
    s.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        s[i] = char16_t(r.U16(at + size_t(i) * 2));
    return s;
}

// 8-bit text of metafile records: Windows-1252 for the printable range, which covers what documents hold.
std::u16string ReadAnsi(const TRecordReader& r, size_t at, uint32_t count)
{
    // Holds the codes 0x80 to 0x9F, where Windows-1252 differs from Unicode: 0x80 becomes 0x20AC.
    // Codes with no character there, such as 0x81, map to themselves. Bytes outside this range
    // already equal their Unicode value.
    static constexpr char16_t k1252[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D,
        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    std::u16string s;
    if (!r.Has(at, count))
        return s;
    s.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t c = r.U8(at + i);
        s[i] = c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : char16_t(c);
    }
    return s;
}

// Converts a font face name to UTF-8 and stops at the first zero, since the name sits in a
// fixed-length field whose remainder is not part of it. U+00E9, for instance, becomes the bytes C3
// A9.
std::string Utf16ToUtf8Name(const std::u16string& name)
{
    std::string out;
    for (char16_t c : name) {
        if (c == 0)
            break;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Turns single records into calls on the device context. Drawing state such as the selected
// objects lives in the TMetafileDc, so records must be played in file order. Both references are
// held, not owned, and have to outlive the player.
class TEmfPlayer {
public:
    TEmfPlayer(TMetafileDc& dc, TMetafilePlayStats& stats)
        : dc_(dc)
        , stats_(stats)
    {
    }

    // Plays one record; false at EMR_EOF.
    bool Play(uint32_t type, const TRecordReader& r);

private:
    void Skip() { ++stats_.skipped; }
    // Counts damaged pictures apart from skipped records. An unsupported compression is not
    // counted here, which keeps it quiet as TDibResult describes.
    void NoteBitmapFailure(TDibResult result)
    {
        if (result == TDibResult::Damaged)
            ++stats_.damagedBitmaps;
    }
    void Text(const TRecordReader& r, size_t emrText, bool wide);
    void Blt(uint32_t type, const TRecordReader& r);

    TMetafileDc& dc_;
    TMetafilePlayStats& stats_;
    // Scratch buffer for the point records, kept between calls so its memory can be reused. Its
    // contents mean something only after a successful read in the same record.
    std::vector<TPoint> points_;
};

// Draws one string. The block with the text parameters sits at the given position, but the string
// and advance offsets inside it count from the start of the whole record. That lets EXTTEXTOUT and
// the entries of POLYTEXTOUT share this method.
void TEmfPlayer::Text(const TRecordReader& r, size_t at, bool wide)
{
    // EMRTEXT: reference point, count, string offset, options, rectangle, offset of the advances.
    if (!r.Has(at, 40)) {
        Skip();
        return;
    }
    const TPoint ref { r.I32(at), r.I32(at + 4) };
    const uint32_t count = r.U32(at + 8), offString = r.U32(at + 12), options = r.U32(at + 16);
    const TRect rect = NormalizedRect(r.I32(at + 20), r.I32(at + 24), r.I32(at + 28), r.I32(at + 32));
    const uint32_t offDx = r.U32(at + 36);
    if (options & 0x10) { // glyph indexes of a font we do not have: nothing sensible to draw
        Skip();
        return;
    }
    const std::u16string text = wide ? ReadUtf16(r, offString, count) : ReadAnsi(r, offString, count);
    // A shorter result means the string ran outside the record, so nothing is drawn.
    if (text.size() != count) {
        Skip();
        return;
    }
    std::vector<int32_t> advances;
    const bool pdy = options & 0x2000;
    const size_t step = pdy ? 8 : 4;
    // Advances are optional: when they are absent or do not fit, the list stays empty and the text
    // is still drawn. With the 0x2000 option the record stores x and y pairs of 8 bytes, of which
    // the x value is taken.
    if (offDx && count && count <= r.Size() / step && r.Has(offDx, size_t(count) * step)) {
        advances.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            advances[i] = r.I32(offDx + size_t(i) * step);
    }
    dc_.TextOut(ref, text, advances, options, &rect);
}

// Handles the six bitmap records in one path: read the fields from one of two layouts, decode the
// source, then fill, blend or copy. Offsets to the header and bits count from the start of the
// record, which is why they can go straight to r.Span.
void TEmfPlayer::Blt(uint32_t type, const TRecordReader& r)
{
    const TRect bounds = NormalizedRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
    (void)bounds;
    int32_t xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc;
    uint32_t rop, usage, offBmi, cbBmi, offBits, cbBits;
    bool dibCoordinates = false; // source y measured from the bottom of a bottom-up DIB
    if (type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) {
        xDest = r.I32(24);
        yDest = r.I32(28);
        xSrc = r.I32(32);
        ySrc = r.I32(36);
        cxSrc = r.I32(40);
        cySrc = r.I32(44);
        offBmi = r.U32(48);
        cbBmi = r.U32(52);
        offBits = r.U32(56);
        cbBits = r.U32(60);
        usage = r.U32(64);
        if (type == EMR_STRETCHDIBITS) {
            rop = r.U32(68);
            cxDest = r.I32(72);
            cyDest = r.I32(76);
        } else {
            // This record carries no destination size or raster operation, so the picture is drawn
            // at its source size with a fixed operation.
            rop = 0x00CC0020;
            cxDest = cxSrc;
            cyDest = cySrc;
        }
        dibCoordinates = true;
    } else {
        // BITBLT, STRETCHBLT, ALPHABLEND, TRANSPARENTBLT share their first fields.
        xDest = r.I32(24);
        yDest = r.I32(28);
        cxDest = r.I32(32);
        cyDest = r.I32(36);
        rop = r.U32(40);
        xSrc = r.I32(44);
        ySrc = r.I32(48);
        // xformSrc (24 bytes) and the source background colour are not needed.
        usage = r.U32(80);
        offBmi = r.U32(84);
        cbBmi = r.U32(88);
        offBits = r.U32(92);
        cbBits = r.U32(96);
        // BITBLT has no source size fields, because it does not scale. The other three store
        // theirs after the fields they share.
        if (type == EMR_BITBLT) {
            cxSrc = cxDest;
            cySrc = cyDest;
        } else {
            cxSrc = r.I32(100);
            cySrc = r.I32(104);
        }
    }
    const TRect dst = BltBox(xDest, yDest, cxDest, cyDest);
    // Without a source bitmap, BITBLT and STRETCHBLT are plain fills of the destination with the
    // current brush. The other types need a picture and are skipped.
    if (cbBmi == 0 || offBmi == 0) {
        if (type == EMR_BITBLT || type == EMR_STRETCHBLT)
            dc_.PatBlt(NormalizedRect(dst.left, dst.top, dst.right, dst.bottom), rop);
        else
            Skip();
        return;
    }
    const auto info = r.Span(offBmi, cbBmi);
    const auto bits = r.Span(offBits, cbBits);
    if (info.empty() || bits.empty()) {
        Skip();
        return;
    }
    TDibResult decoded = TDibResult::Ok;
    // Alpha is kept for ALPHABLEND alone; the other types treat pixels as opaque.
    auto bitmap = DecodeDib(info, bits, usage == 1, type == EMR_ALPHABLEND, &decoded);
    if (!bitmap) {
        NoteBitmapFailure(decoded);
        Skip();
        return;
    }
    int32_t top = ySrc;
    // StretchDIBits measures the source from the bottom of a bottom-up picture.
    const int32_t infoHeight = int32_t(TRecordReader(info).U32(8));
    // Flips the source position to count from the top: with 100 rows, ySrc 10 and cySrc 20, the
    // source starts at row 70. The header size test matters because the height is at byte 8 only
    // in headers of 40 bytes or more. The 64-bit sum is saturated, as the inputs can be extreme.
    if (dibCoordinates && infoHeight > 0 && TRecordReader(info).U32(0) >= 40)
        top = SaturateToInt32(int64_t(bitmap->Height()) - ySrc - cySrc);
    const TRect src = BltBox(xSrc, top, cxSrc, cySrc);
    if (type == EMR_ALPHABLEND) {
        // In this record the operation field holds the blend settings, and its third byte is the
        // constant alpha: 0x00800000 gives 128.
        const uint8_t constant = uint8_t(rop >> 16);
        dc_.AlphaBlend(*bitmap, src, dst, constant);
    } else if (type == EMR_TRANSPARENTBLT) {
        // The transparent colour becomes transparent pixels of a copy.
        const uint32_t key = ColorToPixel(ColorRef(rop));
        auto masked = std::make_shared<TBitmap>(bitmap->Width(), bitmap->Height(), true);
        masked->BeginDirectAccess();
        bitmap->BeginDirectAccess();
        for (int32_t y = 0; y < bitmap->Height(); ++y)
            for (int32_t x = 0; x < bitmap->Width(); ++x) {
                const uint32_t px = bitmap->Row(y)[x] & 0xFFFFFF;
                // Matching pixels become fully zero, while the others get an alpha of 255. A black
                // pixel that is not the key is stored as 0xFF000000 and so stays visible.
                masked->Row(y)[x] = px == key ? 0 : (px | 0xFF000000u);
            }
        bitmap->EndDirectAccess();
        masked->EndDirectAccess();
        dc_.AlphaBlend(*masked, src, dst, 255);
    } else {
        dc_.DrawBitmap(*bitmap, src, dst, rop);
    }
}

// Field offsets are relative to the start of the record, whose first 8 bytes are type and size, so
// parameters begin at 8. A record that cannot be drawn is counted as skipped and still returns
// true, so one bad record does not end the picture.
bool TEmfPlayer::Play(uint32_t type, const TRecordReader& r)
{
    auto rect
        = [&](size_t at) { return NormalizedRect(r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)); };
    auto point = [&](size_t at) { return TPoint { r.I32(at), r.I32(at + 4) }; };
    switch (type) {
    case EMR_EOF:
        return false;
    // These records are passed over on purpose and do not count as skipped.
    case EMR_HEADER:
    case EMR_GDICOMMENT:
    case EMR_SETBRUSHORGEX:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE:
    case EMR_SETLAYOUT:
    case EMR_SELECTPALETTE:
    case EMR_REALIZEPALETTE:
    case EMR_SETTEXTJUSTIFICATION:
    case EMR_FLATTENPATH:
    case EMR_WIDENPATH:
        break;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        const bool small = type >= EMR_POLYBEZIER16;
        const uint32_t count = r.U32(24);
        // The point readers fill points_ and report whether the points could be read. The count
        // comes straight from the file, so nothing is drawn when they fail.
        if (!(small ? r.Points16(28, count, points_) : r.Points32(28, count, points_))) {
            Skip();
            break;
        }
        const uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
        if (kind == EMR_POLYBEZIER)
            dc_.PolyBezier(points_);
        else if (kind == EMR_POLYGON)
            dc_.Polygon(points_);
        else if (kind == EMR_POLYLINE)
            dc_.Polyline(points_);
        else if (kind == EMR_POLYBEZIERTO)
            dc_.PolyBezierTo(points_);
        else
            dc_.PolylineTo(points_);
        break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        const bool small = type >= EMR_POLYPOLYLINE16;
        const uint32_t polys = r.U32(24), total = r.U32(28);
        // Checked before the vector is sized, so a made-up polygon count cannot ask for more
        // entries than the record can hold.
        if (polys > r.Size() / 4 || !r.Has(32, size_t(polys) * 4)) {
            Skip();
            break;
        }
        std::vector<int32_t> counts(polys);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < polys; ++i) {
            // Capping keeps a count from turning negative when stored as int32_t. The 64-bit sum
            // cannot wrap, so a capped or false count shows up as a mismatch with the total below.
            counts[i] = int32_t(std::min<uint32_t>(r.U32(32 + size_t(i) * 4), INT32_MAX));
            sum += uint32_t(counts[i]);
        }
        // The points follow the list of counts: two polygons put them at 32 + 8 = 40. The sum must
        // equal the total, since the context splits points_ by these counts.
        const size_t at = 32 + size_t(polys) * 4;
        if (sum != total || !(small ? r.Points16(at, total, points_) : r.Points32(at, total, points_))) {
            Skip();
            break;
        }
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
            dc_.PolyPolygon(points_, counts);
        else
            dc_.PolyPolyline(points_, counts);
        break;
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        const uint32_t count = r.U32(24);
        const bool small = type == EMR_POLYDRAW16;
        if (!(small ? r.Points16(28, count, points_) : r.Points32(28, count, points_))) {
            Skip();
            break;
        }
        // One type byte per point follows the points, which take 4 bytes each in the 16-bit form
        // and 8 in the other. Both lists must have the same length for PolyDraw.
        const auto types = r.Span(28 + size_t(count) * (small ? 4 : 8), count);
        if (types.size() != count) {
            Skip();
            break;
        }
        dc_.PolyDraw(points_, types);
        break;
    }
    case EMR_SETWINDOWEXTEX:
        dc_.SetWindowExt(r.I32(8), r.I32(12));
        break;
    case EMR_SETWINDOWORGEX:
        dc_.SetWindowOrg(r.I32(8), r.I32(12));
        break;
    case EMR_SETVIEWPORTEXTEX:
        dc_.SetViewportExt(r.I32(8), r.I32(12));
        break;
    case EMR_SETVIEWPORTORGEX:
        dc_.SetViewportOrg(r.I32(8), r.I32(12));
        break;
    case EMR_SCALEVIEWPORTEXTEX:
        dc_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case EMR_SCALEWINDOWEXTEX:
        dc_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case EMR_SETPIXELV:
        dc_.SetPixel(point(8), ColorRef(r.U32(16)));
        break;
    case EMR_SETMAPMODE:
        dc_.SetMapMode(int(r.U32(8)));
        break;
    case EMR_SETBKMODE:
        dc_.SetBkMode(int(r.U32(8)));
        break;
    case EMR_SETPOLYFILLMODE:
        dc_.SetPolyFillMode(int(r.U32(8)));
        break;
    case EMR_SETROP2:
        dc_.SetRop2(int(r.U32(8)));
        break;
    case EMR_SETSTRETCHBLTMODE:
        dc_.SetStretchMode(int(r.U32(8)));
        break;
    case EMR_SETTEXTALIGN:
        dc_.SetTextAlign(r.U32(8));
        break;
    case EMR_SETTEXTCOLOR:
        dc_.SetTextColor(ColorRef(r.U32(8)));
        break;
    case EMR_SETBKCOLOR:
        dc_.SetBkColor(ColorRef(r.U32(8)));
        break;
    case EMR_OFFSETCLIPRGN:
        dc_.OffsetClip(r.I32(8), r.I32(12));
        break;
    case EMR_MOVETOEX:
        dc_.MoveTo(point(8));
        break;
    case EMR_LINETO:
        dc_.LineTo(point(8));
        break;
    case EMR_EXCLUDECLIPRECT:
        dc_.ExcludeClipRect(rect(8));
        break;
    case EMR_INTERSECTCLIPRECT:
        dc_.IntersectClipRect(rect(8));
        break;
    case EMR_SAVEDC:
        dc_.SaveDc();
        break;
    case EMR_RESTOREDC:
        dc_.RestoreDc(r.I32(8));
        break;
    case EMR_SETWORLDTRANSFORM:
        dc_.SetWorldTransform({ r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28) });
        break;
    case EMR_MODIFYWORLDTRANSFORM:
        dc_.ModifyWorldTransform(
            { r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28) }, int(r.U32(32)));
        break;
    case EMR_SELECTOBJECT:
        dc_.SelectObject(r.U32(8));
        break;
    case EMR_DELETEOBJECT:
        dc_.DeleteObject(r.U32(8));
        break;
    case EMR_CREATEPEN: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Pen;
        // The width is stored as a point, so the y half at byte 20 is passed over and the colour
        // is read at 24.
        obj.pen = PenFromStyle(r.U32(12), r.I32(16), ColorRef(r.U32(24)));
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_EXTCREATEPEN: {
        // ihPen, offBmi, cbBmi, offBits, cbBits, then LOGPEN_EX: style, width, brush style, colour, hatch,
        // number of style entries and the entries.
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Pen;
        const uint32_t style = r.U32(28);
        obj.pen = PenFromStyle(style, r.I32(32), ColorRef(r.U32(40)));
        if (r.U32(36) == 1) // a pen with a null brush draws nothing
            obj.pen = TPen::Null();
        const uint32_t entries = r.U32(48);
        // Style 7 carries its own dash lengths. They are used when there are 1 to 16 of them and
        // they lie inside the record; otherwise a plain pen is made.
        if ((style & 0x0F) == 7 && entries > 0 && entries <= 16 && r.Has(52, size_t(entries) * 4)) {
            for (uint32_t i = 0; i < entries; ++i)
                obj.pen.dashes.push_back(std::max(0.0, double(r.U32(52 + size_t(i) * 4))));
        } else if ((style & 0x0F) == 7) {
            obj.pen.style = TPenStyle::Solid;
        }
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Brush;
        obj.brush = BrushFromLog(r.U32(12), ColorRef(r.U32(16)), r.U32(20));
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Brush;
        const uint32_t usage = r.U32(12), offBmi = r.U32(16), cbBmi = r.U32(20), offBits = r.U32(24),
                       cbBits = r.U32(28);
        TDibResult decoded = TDibResult::Ok;
        auto bitmap = DecodeDib(r.Span(offBmi, cbBmi), r.Span(offBits, cbBits), usage == 1, false, &decoded);
        if (bitmap) {
            obj.brush.style = TBrushStyle::Pattern;
            obj.brush.pattern = bitmap;
        } else {
            NoteBitmapFailure(decoded);
            // A black brush takes the place of a pattern that failed to decode. The object is
            // created either way, so that later records selecting this index still find a brush.
            obj.brush = TBrush::Solid(0);
        }
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_CREATEPALETTE: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Palette;
        // Palettes hold no colours here, as the records that select them are passed over. The
        // object is still created so that its index is taken in the table like in the file.
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        TMetafileObject obj;
        obj.kind = TMetafileObject::TKind::Font;
        // The font description starts at byte 12. The orientation at 24 is not taken over, and
        // neither are the precision and quality bytes between 36 and 39.
        TMetafileFont& f = obj.font;
        f.height = r.I32(12);
        f.width = r.I32(16);
        f.escapement = r.I32(20);
        f.weight = r.I32(28);
        f.italic = r.U8(32);
        f.underline = r.U8(33);
        f.strikeOut = r.U8(34);
        f.charset = r.U8(35);
        // The face name is a fixed field of 32 units, 64 bytes. If the record is too short for it,
        // a count of 0 is read and the name stays empty.
        f.face = Utf16ToUtf8Name(ReadUtf16(r, 40, std::min<uint32_t>(32, uint32_t(r.Has(40, 64) ? 32 : 0))));
        dc_.CreateObject(r.U32(8), std::move(obj));
        break;
    }
    case EMR_ANGLEARC:
        dc_.AngleArc(point(8), r.U32(16), r.F32(20), r.F32(24));
        break;
    case EMR_ELLIPSE:
        dc_.Ellipse(rect(8));
        break;
    case EMR_RECTANGLE:
        dc_.Rectangle(rect(8));
        break;
    case EMR_ROUNDRECT:
        dc_.RoundRect(rect(8), r.I32(24), r.I32(28));
        break;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        const auto kind = type == EMR_ARC ? TMetafileDc::TArcKind::Arc
            : type == EMR_CHORD           ? TMetafileDc::TArcKind::Chord
            : type == EMR_PIE             ? TMetafileDc::TArcKind::Pie
                                          : TMetafileDc::TArcKind::ArcTo;
        // The box comes first, then the two points that mark where the arc begins and ends. The
        // four types share this layout and differ in the kind alone.
        dc_.Arc(kind, rect(8), point(24), point(32));
        break;
    }
    case EMR_SETARCDIRECTION:
        dc_.SetArcDirection(int(r.U32(8)));
        break;
    case EMR_SETMITERLIMIT:
        // Written as a float by some programs and as an integer by others.
        dc_.SetMiterLimit(r.U32(8) > 0 && r.U32(8) < 1000 ? double(r.U32(8)) : r.F32(8));
        break;
    case EMR_BEGINPATH:
        dc_.BeginPath();
        break;
    case EMR_ENDPATH:
        dc_.EndPath();
        break;
    case EMR_CLOSEFIGURE:
        dc_.CloseFigure();
        break;
    case EMR_ABORTPATH:
        dc_.AbortPath();
        break;
    case EMR_FILLPATH:
        dc_.FillPath();
        break;
    case EMR_STROKEPATH:
        dc_.StrokePath();
        break;
    case EMR_STROKEANDFILLPATH:
        dc_.StrokeAndFillPath();
        break;
    case EMR_SELECTCLIPPATH:
        dc_.SelectClipPath(int(r.U32(8)));
        break;
    case EMR_FILLRGN: {
        const uint32_t size = r.U32(24), brush = r.U32(28);
        TRegion region;
        if (ReadRegion(r, 32, size, region))
            dc_.FillRegion(region, brush);
        else
            Skip();
        break;
    }
    case EMR_EXTSELECTCLIPRGN: {
        const uint32_t size = r.U32(8), mode = r.U32(12);
        TRegion region;
        // An empty region is passed on as null together with the mode, and is not a failure. With
        // data, the region must parse or the clip is left as it was.
        if (size == 0)
            dc_.SelectClipRegion(nullptr, int(mode), false);
        else if (ReadRegion(r, 16, size, region))
            dc_.SelectClipRegion(&region, int(mode), false);
        else
            Skip();
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT:
        Blt(type, r);
        break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        // The text block starts at 36, after the bounds, the graphics mode and two scale factors.
        Text(r, 36, type == EMR_EXTTEXTOUTW);
        break;
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const uint32_t strings = r.U32(36);
        // Each entry takes 40 bytes, so this bounds the loop by the size of the record. Text
        // checks its own entry again and skips those that do not fit.
        if (strings > r.Size() / 40) {
            Skip();
            break;
        }
        for (uint32_t i = 0; i < strings; ++i)
            Text(r, 40 + size_t(i) * 40, type == EMR_POLYTEXTOUTW);
        break;
    }
    case EMR_SMALLTEXTOUT: {
        const TPoint ref = point(8);
        const uint32_t count = r.U32(16), options = r.U32(20);
        size_t at = 36;
        TRect clip;
        // The rectangle is present only without this option, and the string then starts 16 bytes
        // later, at 52 and not at 36.
        if (!(options & 0x100)) { // ETO_NO_RECT
            clip = rect(at);
            at += 16;
        }
        // Option 0x200 means one byte per character; otherwise the text is UTF-16.
        const std::u16string text = (options & 0x200) ? ReadAnsi(r, at, count) : ReadUtf16(r, at, count);
        // Glyph indexes are refused as in Text. This record has no advances, so an empty list is
        // passed, and of the options just the two bits in 0x06 go through.
        if (text.size() == count && !(options & 0x10))
            dc_.TextOut(ref, text, {}, options & 0x06, (options & 0x100) ? nullptr : &clip);
        else
            Skip();
        break;
    }
    case EMR_GRADIENTFILL: {
        const uint32_t vertices = r.U32(24), shapes = r.U32(28), mode = r.U32(32);
        // Vertices take 16 bytes each: a position and four 16-bit colour parts. The shapes follow
        // them, so this check must pass before their position is worked out.
        if (vertices > r.Size() / 16 || !r.Has(36, size_t(vertices) * 16)) {
            Skip();
            break;
        }
        // Looks up a vertex by an index taken from the file and refuses one outside the table, so
        // a rectangle that names a missing vertex is left out while the rest are drawn.
        auto vertex = [&](uint32_t i, TPoint& p, TColor& c) {
            if (i >= vertices)
                return false;
            const size_t at = 36 + size_t(i) * 16;
            p = { r.I32(at), r.I32(at + 4) };
            // Colour parts are 16 bits wide with the value in the high byte: 0xFF00 becomes 255.
            // The fourth part, alpha, is not read.
            c = RGBColor(
                uint8_t(r.U16(at + 8) >> 8), uint8_t(r.U16(at + 10) >> 8), uint8_t(r.U16(at + 12) >> 8));
            return true;
        };
        const size_t at = 36 + size_t(vertices) * 16;
        if (mode <= 1) {
            // The shape count is not trusted on its own; the loop also ends where the record does.
            // A rectangle is a pair of vertex indexes, 8 bytes in all, giving two opposite
            // corners.
            for (uint32_t i = 0; i < shapes && r.Has(at + size_t(i) * 8, 8); ++i) {
                TPoint a, b;
                TColor ca, cb;
                if (vertex(r.U32(at + size_t(i) * 8), a, ca) && vertex(r.U32(at + size_t(i) * 8 + 4), b, cb))
                    dc_.GradientRect(NormalizedRect(a.x, a.y, b.x, b.y), ca, cb, mode == 1);
            }
        } else {
            Skip(); // triangle meshes are rare in documents
        }
        break;
    }
    default:
        // Unknown record types are counted and passed over, and playback goes on with the next
        // one.
        Skip();
        break;
    }
    return true;
}

} // namespace

// Tells the formats apart by their first bytes. An EMF needs both the header type at 0 and the
// signature at 40, because a first value of 1 alone would be a weak sign.
TMetafileKind DetectMetafile(std::span<const uint8_t> bytes)
{
    TRecordReader r(bytes);
    if (r.Has(0, 44) && r.U32(0) == EMR_HEADER && r.U32(40) == kEmfSignature)
        return TMetafileKind::Emf;
    if (r.Has(0, 4) && r.U32(0) == 0x9AC6CDD7u)
        return TMetafileKind::Wmf;
    // A WMF may start directly with its standard header. Type, header length of 9 words (the 18
    // bytes asked for) and version must agree, since none of these small numbers is distinctive by
    // itself.
    if (r.Has(0, 18) && (r.U16(0) == 1 || r.U16(0) == 2) && r.U16(2) == 9
        && (r.U16(4) == 0x0300 || r.U16(4) == 0x0100))
        return TMetafileKind::Wmf;
    return TMetafileKind::None;
}

namespace {

// Rounds a side and holds it between 1 and 4000 pixels, so a tiny picture still has a size and a
// huge one stays bounded. The long limits match what lround returns.
int32_t ClampSide(double pixels)
{
    return int32_t(std::clamp(std::lround(pixels), 1L, 4000L));
}

bool ReadEmfInfo(std::span<const uint8_t> bytes, TMetafileInfo& info)
{
    TRecordReader r(bytes);
    // The first 88 bytes hold the fields read here, up to the device size in millimetres. On
    // failure the caller's info is left unchanged.
    if (!r.Has(0, 88) || r.U32(0) != EMR_HEADER || r.U32(40) != kEmfSignature)
        return false;
    info = {};
    info.kind = TMetafileKind::Emf;
    info.frame = { r.I32(24), r.I32(28), r.I32(32), r.I32(36) };
    info.deviceWidth = r.I32(72);
    info.deviceHeight = r.I32(76);
    info.deviceWidthMm = r.I32(80);
    info.deviceHeightMm = r.I32(84);
    // Subtracting as doubles keeps extreme corners from overflowing. The frame is in 0.01 mm, so a
    // width of 5080 becomes 5080 * 96 / 2540 = 192 pixels.
    double w = double(info.frame.right) - info.frame.left, h = double(info.frame.bottom) - info.frame.top;
    if (w > 0 && h > 0) {
        info.widthPixels = ClampSide(w * 96 / 2540);
        info.heightPixels = ClampSide(h * 96 / 2540);
    } else {
        // Without a usable frame the size comes from the bounds. Their right and bottom edges are
        // inclusive, hence the added 1: 0 to 99 is 100 pixels.
        const TRect bounds = NormalizedRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        info.widthPixels = ClampSide(bounds.Width() + 1.0);
        info.heightPixels = ClampSide(bounds.Height() + 1.0);
    }
    return true;
}

// Sets up the mapping from the reference device to the destination, then plays the records in
// order. It returns false only for a bad header or a picture with no extent; damage further on
// still returns true, and what was drawn before it stays.
bool PlayEmf(TCanvas& canvas, std::span<const uint8_t> bytes, const TRect& dst, TMetafilePlayStats& stats)
{
    TMetafileInfo info;
    if (!ReadEmfInfo(bytes, info))
        return false;
    TRecordReader header(bytes);
    TMetafileDc dc(canvas, dst, false);
    // Pixels per millimetre of the device the picture was made for: 1920 pixels over 480 mm give
    // 4. If either figure is missing, 96 pixels per inch is assumed.
    double ppmX = info.deviceWidthMm > 0 && info.deviceWidth > 0
        ? double(info.deviceWidth) / info.deviceWidthMm
        : 96 / 25.4;
    double ppmY = info.deviceHeightMm > 0 && info.deviceHeight > 0
        ? double(info.deviceHeight) / info.deviceHeightMm
        : 96 / 25.4;
    // Newer headers give the device size in micrometres, which is more exact.
    const uint32_t headerSize = header.U32(4);
    // The header must claim these fields and the bytes must be there. Both sizes have to be
    // positive as well, since they are divisors and a zero or negative scale could not be used.
    if (headerSize >= 108 && header.Has(100, 8) && header.I32(100) > 0 && header.I32(104) > 0
        && info.deviceWidth > 0 && info.deviceHeight > 0) {
        ppmX = info.deviceWidth * 1000.0 / header.I32(100);
        ppmY = info.deviceHeight * 1000.0 / header.I32(104);
    }
    dc.SetReferenceDevice(ppmX, ppmY);
    // The frame (0.01 mm) in reference-device pixels is what fills the destination.
    // Device coordinates are whole pixels: a frame that is 39.99 pixels wide after the 0.01 mm
    // rounding of its writer is the 40-pixel picture it was made from.
    double fl = std::round(info.frame.left * ppmX / 100), ft = std::round(info.frame.top * ppmY / 100);
    double fr = std::round(info.frame.right * ppmX / 100), fb = std::round(info.frame.bottom * ppmY / 100);
    // A frame that is empty or reversed after rounding gives way to the bounds from the header,
    // whose far edges are inclusive and so get 1 added. If those have no extent either, playback
    // stops before the division below.
    if (!(fr - fl > 0) || !(fb - ft > 0)) {
        fl = header.I32(8);
        ft = header.I32(12);
        fr = header.I32(16) + 1.0;
        fb = header.I32(20) + 1.0;
    }
    if (!(fr - fl > 0) || !(fb - ft > 0))
        return false;
    const double sx = dst.Width() / (fr - fl), sy = dst.Height() / (fb - ft);
    // The offsets place the frame's top left corner on that of the destination. With a frame from
    // 100 to 300 and a destination from 10 to 410, the scale is 2 and the offset -190, so 100
    // lands on 10 and 300 on 410.
    dc.SetPlayback({ sx, 0, 0, sy, dst.left - fl * sx, dst.top - ft * sy });

    TEmfPlayer player(dc, stats);
    size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        const uint32_t type = TRecordReader(bytes).U32(pos), size = TRecordReader(bytes).U32(pos + 4);
        // A size under 8 could not cover the record's own type and size, and 0 would keep the loop
        // in place for good. The upper test subtracts from the total, so a huge size cannot
        // overflow.
        if (size < 8 || size > bytes.size() - pos) {
            stats.truncated = true;
            break;
        }
        // Counted before playing, so the end record is part of the total.
        ++stats.records;
        if (!player.Play(type, TRecordReader(bytes.subspan(pos, size))))
            break;
        pos += size;
    }
    return true;
}

} // namespace

bool ReadMetafileInfo(std::span<const uint8_t> bytes, TMetafileInfo& info)
{
    switch (DetectMetafile(bytes)) {
    case TMetafileKind::Emf:
        return ReadEmfInfo(bytes, info);
    case TMetafileKind::Wmf:
        return ReadWmfInfo(bytes, info);
    default:
        return false;
    }
}

bool IsMetafileCutOff(std::span<const uint8_t> bytes)
{
    switch (DetectMetafile(bytes)) {
    case TMetafileKind::Emf: {
        // Walks the record sizes without drawing, by the same limits as PlayEmf. The file is whole
        // once EMR_EOF is reached, whatever follows it; running out of records first means it was
        // cut off.
        const TRecordReader r(bytes);
        for (size_t pos = 0; pos + 8 <= bytes.size();) {
            const uint32_t type = r.U32(pos), size = r.U32(pos + 4);
            if (size < 8 || size > bytes.size() - pos)
                return true;
            if (type == EMR_EOF)
                return false;
            pos += size;
        }
        return true;
    }
    case TMetafileKind::Wmf:
        return IsWmfCutOff(bytes);
    default:
        return false;
    }
}

bool PlayMetafile(
    TCanvas& canvas, std::span<const uint8_t> bytes, const TRect& dst, TMetafilePlayStats* stats)
{
    TMetafilePlayStats local;
    // The statistics are optional for the caller, so a local set stands in for null and the
    // players can count without checking. They are cleared first, so figures from an earlier call
    // do not add up.
    TMetafilePlayStats& s = stats ? *stats : local;
    s = {};
    // With an empty destination nothing is drawn, and the answer just says whether the data is
    // recognised. This also keeps a zero scale out of the players.
    if (dst.IsEmpty())
        return DetectMetafile(bytes) != TMetafileKind::None;
    switch (DetectMetafile(bytes)) {
    case TMetafileKind::Emf:
        return PlayEmf(canvas, bytes, dst, s);
    case TMetafileKind::Wmf:
        return PlayWmf(canvas, bytes, dst, s);
    default:
        return false;
    }
}

} // namespace vel
