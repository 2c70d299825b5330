// "pict" groups of RTF input: the blip kind, sizes and scale, the picture data (hexadecimal text or
// "bin" bytes, and the program's own "jpegdata" and "svgdata" groups), picture properties, and where
// the finished picture goes.
#include "formats/import/rtf/RtfShapes.h"

#include "containers/pictures/PictureFormat.h"
#include "containers/zip/Inflate.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfReaderCore.h"
#include "formats/import/rtf/RtfScanner.h"
#include "platform/Hex.h"

#include <algorithm>

namespace vel {

// What one "pict" group says about its picture.
struct TRtfPicture {
    int Blip = -1; // the first blip word's picture kind
    bool FromWmf = false;
    int32_t MapMode = 8;
    int32_t PicW = 0, PicH = 0;
    int32_t GoalW = 0, GoalH = 0;
    int32_t ScaleX = 100, ScaleY = 100;
    bool ZoomToFit = false;
    std::vector<uint8_t> Data;
    bool DataTooLarge = false;
    // The data of a "jpegdata" or "svgdata" group and the kind it gives.
    std::vector<uint8_t> Extra;
    bool ExtraTooLarge = false;
    int ExtraKind = -1;
};

namespace {

} // namespace

void TRtfShapeReader::ReadPicture()
{
    // A SHAPE field's result holds the same picture as the shape group before it.
    if (LastOpenMarkIsShapeField() && !inShape_) {
        core_.SkipGroup(true);
        return;
    }
    TDocLoadState& state = core_.LoadState();
    std::unique_ptr<TShape> own;
    TShape* const saved = current_;
    if (!current_) {
        own = std::make_unique<TShape>(&state.Doc);
        current_ = own.get();
    }
    TShape& shape = *current_;
    bool empty = true;
    try {
        TRtfPicture picture;
        ReadPictureGroup(picture);
        empty = !MakeGraphic(shape, picture);
    } catch (const ELoadAbort&) {
        current_ = saved;
        throw;
    } catch (const std::exception&) {
        // A picture that cannot be read (memory, a data file that cannot be written) is left out;
        // reading goes on after it.
        empty = true;
    }
    current_ = saved;
    if (own)
        PlacePicture(std::move(own), empty);
    else if (empty)
        shape.Graphic->PictureKind = pkNone;
}

void TRtfShapeReader::ReadListPicture()
{
    const bool saved = inListPicture_;
    inListPicture_ = true;
    try {
        core_.ReadGroup(true);
    } catch (...) {
        inListPicture_ = saved;
        throw;
    }
    inListPicture_ = saved;
}

void TRtfShapeReader::ReadPictureGroup(TRtfPicture& picture)
{
    TLoadInput& in = core_.Input();
    for (;;) {
        in.RefillIfNeeded();
        if (in.pos >= in.end)
            return;
        const uint8_t c = *in.pos;
        if (c == '}') {
            ++in.pos;
            return;
        }
        if (c == '{') {
            if (IsStarredGroup(reinterpret_cast<const char*>(in.pos), reinterpret_cast<const char*>(in.end)))
                ReadStarredPictureGroup(picture);
            else
                core_.SkipGroup(false);
            continue;
        }
        if (c == '\\') {
            if (!AtControlWord(in)) {
                in.pos += std::min<ptrdiff_t>(2, in.end - in.pos);
                continue;
            }
            TRtfToken token;
            ReadControlWord(in, token);
            const int32_t n = ParseControlWordParam(token);
            auto blip = [&](int kind) {
                if (picture.Blip < 0) {
                    picture.Blip = kind;
                    return true;
                }
                return false;
            };
            switch (LookupRtfKeyword(token)) {
            case rk_emfblip:
                blip(pkMetafile);
                break;
            case rk_wmetafile:
                if (blip(pkMetafile)) {
                    picture.FromWmf = true;
                    picture.MapMode = n;
                }
                break;
            case rk_pngblip:
                blip(pkPng);
                break;
            case rk_jpegblip:
                blip(pkJpeg);
                break;
            case rk_picw:
                picture.PicW = n;
                break;
            case rk_pich:
                picture.PicH = n;
                break;
            case rk_picwgoal:
                picture.GoalW = n;
                break;
            case rk_pichgoal:
                picture.GoalH = n;
                break;
            case rk_picscalex:
                picture.ScaleX = std::clamp(n, 1, 1000);
                break;
            case rk_picscaley:
                picture.ScaleY = std::clamp(n, 1, 1000);
                break;
            case rk_zoomtofitpage:
                picture.ZoomToFit = true;
                break;
            case rk_bin:
                ReadPictureBinary(picture, ParseBinaryCount(token));
                break;
            default:
                break;
            }
            continue;
        }
        if (HexDigitValue(c) != 0xFF) {
            // The data runs to the group's closing brace.
            ReadPictureHex(picture.Data, picture.DataTooLarge);
            return;
        }
        ++in.pos;
    }
}

// Pairs of hexadecimal digits up to the closing brace (consumed); everything else between them, line
// breaks and spaces above all, is passed over, so a pair split by a line break still makes one byte.
void TRtfShapeReader::ReadPictureHex(std::vector<uint8_t>& out, bool& tooLarge)
{
    TLoadInput& in = core_.Input();
    int high = -1;
    for (;;) {
        in.RefillIfNeeded();
        if (in.pos >= in.end)
            return;
        const uint8_t* p = in.pos;
        const uint8_t* const end = in.end;
        while (p < end) {
            const uint8_t c = *p++;
            if (c == '}') {
                in.pos = p;
                return;
            }
            const uint8_t v = HexDigitValue(c);
            if (v == 0xFF)
                continue;
            if (high < 0) {
                high = v;
                continue;
            }
            if (!tooLarge) {
                if (out.size() >= kMaxRtfPictureBytes) {
                    tooLarge = true;
                    std::vector<uint8_t>().swap(out);
                } else {
                    out.push_back(uint8_t((high << 4) | v));
                }
            }
            high = -1;
        }
        in.pos = p;
    }
}

// "bin" N: N raw bytes follow, braces and backslashes among them. A count beyond the rest of the
// input takes what is there, or nothing when the rest is RTF text; the buffer never grows past what
// the input can still give.
void TRtfShapeReader::ReadPictureBinary(TRtfPicture& picture, int64_t count)
{
    TLoadInput& in = core_.Input();
    uint64_t remaining = RtfBinaryLength(in, count);
    std::vector<uint8_t>& data = picture.Data;
    if (picture.DataTooLarge || data.size() + remaining > kMaxRtfPictureBytes) {
        picture.DataTooLarge = true;
        std::vector<uint8_t>().swap(data);
        in.Skip(remaining);
        return;
    }
    while (remaining > 0) {
        if (in.Available() == 0) {
            if (in.EndOfInput())
                break;
            in.Refill();
            if (in.Available() == 0)
                break;
        }
        const size_t take = size_t(std::min<uint64_t>(remaining, in.Available()));
        data.insert(data.end(), in.pos, in.pos + take);
        in.pos += take;
        remaining -= take;
    }
}

// The position is on "{\*": the program's own picture data, the picture properties, or something to
// skip.
void TRtfShapeReader::ReadStarredPictureGroup(TRtfPicture& picture)
{
    TLoadInput& in = core_.Input();
    in.pos += 3;
    while (in.pos < in.end && (*in.pos == ' ' || *in.pos == '\r' || *in.pos == '\n'))
        ++in.pos;
    if (!AtControlWord(in)) {
        core_.SkipGroup(true);
        return;
    }
    TRtfToken token;
    ReadControlWord(in, token);
    switch (LookupRtfKeyword(token)) {
    case rk_jpegdata:
    case rk_svgdata:
        picture.ExtraKind = LookupRtfKeyword(token) == rk_jpegdata ? pkJpeg : pkSvg;
        picture.Extra.clear();
        picture.ExtraTooLarge = false;
        ReadPictureHex(picture.Extra, picture.ExtraTooLarge);
        break;
    case rk_picprop: {
        const bool saved = inPictureProps_;
        inPictureProps_ = true;
        try {
            core_.ReadGroup(true);
        } catch (...) {
            inPictureProps_ = saved;
            throw;
        }
        inPictureProps_ = saved;
        break;
    }
    default:
        core_.SkipGroup(true);
        break;
    }
}

// Gives the shape its picture and size; false when the picture is empty.
bool TRtfShapeReader::MakeGraphic(TShape& shape, TRtfPicture& picture)
{
    TShapeProps& props = shape.Props;
    TDocGraphic& graphic = *shape.Graphic;
    if (props.GetProp(spHorizRule) > 0) {
        // A horizontal rule is drawn from its properties; its picture is one pixel of its colour.
        SetHorizontalLineProps(props);
        if (!shape.SetSolidColorPicture())
            return false;
    } else {
        std::vector<uint8_t> inflated;
        const std::vector<uint8_t>* bytes = &picture.Data;
        int kind = picture.Blip;
        bool tooLarge = picture.DataTooLarge;
        if (picture.ExtraKind >= 0) {
            kind = picture.ExtraKind;
            if (!picture.Extra.empty() && !picture.ExtraTooLarge) {
                if (kind == pkJpeg) {
                    bytes = &picture.Extra;
                    tooLarge = false;
                } else if (InflateZlibUpTo(picture.Extra, inflated, kMaxRtfSvgBytes)) {
                    bytes = &inflated;
                    tooLarge = false;
                } else if (picture.Blip >= 0) {
                    // A damaged SVG source: the picture written beside it still shows the picture.
                    kind = picture.Blip;
                } else {
                    return false;
                }
            }
        }
        if (kind < 0 || tooLarge || bytes->empty())
            return false;
        // A picture cut off inside its data keeps what is there; the user learns the file is damaged.
        if (IsPictureCutOff(*bytes))
            core_.LoadState().Damage |= ldPictureCutOff;
        if (!graphic.SetDataFile(nullptr, *bytes, false))
            return false;
        // The data now lives in the picture's file.
        std::vector<uint8_t>().swap(picture.Extra);
        std::vector<uint8_t>().swap(picture.Data);
        graphic.PictureKind = uint8_t(kind);
        graphic.WasWmf = kind == pkMetafile && picture.FromWmf ? 1 : 0;
        if (graphic.WasWmf)
            graphic.MapMode = picture.MapMode;
        graphic.SourceWidth = picture.PicW;
        graphic.SourceHeight = picture.PicH;
    }

    props.ScaleX = picture.ScaleX;
    props.ScaleY = picture.ScaleY;
    if (picture.ZoomToFit) {
        props.FitToPage = 1;
        props.FitScale = picture.ScaleX;
    }
    if (picture.GoalW > 0 && picture.GoalH > 0) {
        props.NaturalWidth = std::min(picture.GoalW, kMaxRtfPictureTwips);
        props.NaturalHeight = std::min(picture.GoalH, kMaxRtfPictureTwips);
        return true;
    }
    // Without a desired size the picture's own size at 96 pixels per inch is taken.
    props.ScaleX = props.ScaleY = 100;
    props.NaturalWidth = props.NaturalHeight = 0;
    return TakeNaturalPictureSize(shape, kMaxRtfPictureTwips);
}

// A picture read alone: into the list pictures, or inline at the end of the current paragraph.
void TRtfShapeReader::PlacePicture(std::unique_ptr<TShape> own, bool empty)
{
    if (empty || core_.SkipText())
        return;
    TDocLoadState& state = core_.LoadState();
    TShape* shape = state.Doc.AddShape(std::move(own));
    if (inListPicture_) {
        core_.Props().ListPictures.push_back(shape->Handle());
        return;
    }
    core_.FlushText();
    state.CurPar->AppendCode(pcShape, shape->Handle());
}

} // namespace vel
