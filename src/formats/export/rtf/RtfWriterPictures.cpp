// Pictures ("pict" groups) and floating shapes ("shp" groups) of an RTF write.
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePropNames.h"
#include "formats/export/rtf/RtfWriterState.h"
#include "formats/export/rtf/WmfWriter.h"
#include "platform/Files.h"
#include "platform/Rounding.h"

#include <zlib.h>

#include <algorithm>

namespace vel {

namespace {

// An empty result stands for both a graphic with no file name and a failed read. Callers pass it
// on as a picture without data, so a missing file does not stop the write.
std::vector<uint8_t> ReadDataFile(const TDocGraphic& graphic)
{
    std::string bytes;
    std::error_code ec;
    if (graphic.FileName.empty() || !ReadFileBytes(graphic.FileName, bytes, ec))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& source)
{
    // compress2 takes the buffer's capacity in size and leaves the packed length there, so the
    // buffer is sized for the worst case first and cut to the real length afterwards.
    uLongf size = compressBound(uLong(source.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, source.data(), uLong(source.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodePng(const TRaster& raster)
{
    if (raster.Empty())
        return {};
    TPNGImage png(raster);
    TMemory stream;
    png.SaveToStream(stream);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

} // namespace

// Writes one pict group: properties, then picture type, sizes and scaling, then the data. A null
// graphic is allowed and gives a group with no picture bytes.
void TRtfWriter::WritePicture(TShape& shape)
{
    TDocGraphic* graphic = shape.Graphic.get();
    const TShapeProps& props = shape.Props;
    OpenKw(rk_pict);
    if (props.WrapKind == wkInline) {
        std::string text = props.SaveToRtfText();
        const bool description = !props.ShapeName.empty();
        if (!text.empty() || description) {
            OpenStar(rk_picprop);
            RawText(text);
            // The name goes through Text, which escapes braces and backslashes; written raw, a
            // brace in it would unbalance the groups.
            if (description) {
                RawText("{\\sp{\\sn wzDescription}{\\sv ");
                Text(props.ShapeName);
                RawText("}}");
            }
            Close();
        }
    }
    const uint8_t kind = graphic ? graphic->PictureKind : uint8_t(pkNone);
    // The vector source goes out in addition to the ordinary picture data below. Lowering the
    // binary level by one means level 1 gives hexadecimal here, while level 2 still gives \bin;
    // the level must be restored before the main data.
    if (kind == pkSvg) {
        const std::vector<uint8_t> packed = Deflate(ReadDataFile(*graphic));
        OpenStar(rk_svgdata);
        Space();
        --binaryLevel_;
        PictureData(packed.data(), packed.size());
        ++binaryLevel_;
        Close();
    }
    // This keyword announces the format of the bytes chosen further down, so the two choices must
    // change together: in native mode metafiles and SVG are turned into PNG there.
    if (!nativePictures_)
        KwN(rk_wmetafile, 8);
    else
        Kw(kind == pkJpeg ? rk_jpegblip : rk_pngblip);

    int32_t width = props.NaturalWidth;
    int32_t height = props.NaturalHeight;
    // If either side is missing, both are replaced from the pixel size at 96 dpi, so that 96
    // pixels become 1440 twips. Without a graphic the sizes stay as they are.
    if ((width <= 0 || height <= 0) && graphic) {
        int32_t pw = 0, ph = 0;
        graphic->GetNaturalPixelSize(pw, ph);
        width = PixelsToTwips(pw, 96);
        height = PixelsToTwips(ph, 96);
    }
    // A rule takes its height from its own property; a value outside 2 to 31680 twips becomes 30.
    if (shape.IsHorizontalRule()) {
        height = props.GetProp(spHeightHR);
        if (height < 2 || height > 31680)
            height = 30;
    }
    // \picw and \pich are in hundredths of a millimetre, the goal sizes in twips: 1440 twips, one
    // inch, give 2540.
    KwN(rk_picw, MulDiv(width, 2540, 1440));
    KwN(rk_pich, MulDiv(height, 2540, 1440));
    KwN(rk_picwgoal, width);
    KwN(rk_pichgoal, height);
    // A nonzero fit scale replaces both separate scales. Otherwise a scale of 100 is left out,
    // being the default.
    if (props.FitToPage && props.FitScale != 0) {
        KwN(rk_picscalex, props.FitScale);
        KwN(rk_picscaley, props.FitScale);
    } else {
        if (props.ScaleX != 100)
            KwN(rk_picscalex, props.ScaleX);
        if (props.ScaleY != 100)
            KwN(rk_picscaley, props.ScaleY);
    }
    if (props.FitToPage)
        Kw(rk_zoomtofitpage);
    // Hexadecimal digits straight after \pichgoal1440 would be read as more of its number. In
    // binary mode the backslash of \bin ends the word instead.
    if (binaryLevel_ <= 0)
        Space();

    std::vector<uint8_t> data;
    if (graphic && kind != pkNone) {
        if (nativePictures_) {
            if (kind == pkMetafile) {
                if (const TMemory* png = graphic->EnsurePngData())
                    data.assign(png->Data(), png->Data() + png->Size());
            } else if (kind == pkSvg) {
                if (const TRaster* raster = graphic->GetRasterGraphic())
                    data = EncodePng(*raster);
            } else {
                data = ReadDataFile(*graphic);
            }
        } else {
            // The WMF below holds only a bitmap, so output that does not go to a file also carries
            // the original JPEG bytes in a nested group.
            if (kind == pkJpeg && !out_.ToFile()) {
                const std::vector<uint8_t> jpeg = ReadDataFile(*graphic);
                OpenStar(rk_jpegdata);
                Space();
                PictureData(jpeg.data(), jpeg.size());
                Close();
            }
            if (kind == pkMetafile && graphic->WasWmf)
                data = ReadDataFile(*graphic);
            else
                data = MakeBitmapWmf(graphic->CreateBitmap());
        }
    }
    PictureData(data.data(), data.size());
    // Must stay after the last use of the graphic's data in this method.
    if (graphic && IsPictureMemoryHigh())
        graphic->SetUnloaded(true);
    Close();
}

// Writes the shp group with its shpinst group inside: position and wrapping first, then the
// properties as name and value pairs. The two Close calls at the end match the two groups opened
// here.
void TRtfWriter::WriteShape(TShape& shape, int32_t anchorPar)
{
    TShapeProps& props = shape.Props;
    RawText("{\\shp{\\*\\shpinst");
    needsDelimiter_ = true;
    const TRect& frame = props.PositionRect;
    KwN(rk_shpleft, frame.left);
    KwN(rk_shptop, frame.top);
    KwN(rk_shpright, frame.right);
    KwN(rk_shpbottom, frame.bottom);
    const TRect& page = shape.PageRect;
    // The page-relative rectangle is skipped when absent or all zero. Each axis is then judged
    // separately: a position property of 1 to 3 drops that axis's pair, while 0 or 4 keeps it.
    if (page.left != kPropAbsent
        && !(page.left == 0 && page.right == 0 && page.top == 0 && page.bottom == 0)) {
        const int32_t posh = props.GetProp(spPosH);
        if (posh < 1 || posh > 3) {
            KwN(rk_shpleftpg, page.left);
            KwN(rk_shprightpg, page.right);
        }
        const int32_t posv = props.GetProp(spPosV);
        if (posv < 1 || posv > 3) {
            KwN(rk_shptoppg, page.top);
            KwN(rk_shpbottompg, page.bottom);
        }
    }
    // A negative anchor paragraph gives 0 without asking the document for its story.
    KwN(rk_shpfhdr, anchorPar >= 0 && doc_.StoryOfPar(anchorPar) == stHeadersFooters ? 1 : 0);
    KwN(rk_shpwr, props.WrapKind);
    KwN(rk_shpwrk, props.WrapSide);
    KwN(rk_shpz, props.ZOrder);
    RawWord("\\shpbxignore\\shpbyignore");

    // The picture and the wrap polygon are listed among the properties at their ids.
    std::vector<std::pair<int32_t, int32_t>> pairs = props.Pairs();
    // Adds an id only if the properties lack it, so none is written twice on this account. The 0
    // is a placeholder: both ids added here have their own branch below and their value is not
    // output.
    auto addEntry = [&](int32_t id) {
        if (std::none_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == id; }))
            pairs.emplace_back(id, 0);
    };
    addEntry(spPib);
    if (props.HasWrapPolygon())
        addEntry(spWrapPolygonVertices);
    // Sorting moves the added entries from the end to their place in id order.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [id, value] : pairs) {
        const std::string_view name = id == spPib ? std::string_view("pib")
            : id == spWrapPolygonVertices         ? std::string_view("pWrapPolygonVertices")
                                                  : ShapePropNameById(id);
        // An id without a known name cannot be expressed as a pair and is dropped.
        if (name.empty())
            continue;
        RawText("{\\sp{\\sn ");
        RawText(name);
        RawText("}");
        if (id == spPib) {
            RawText("{\\sv ");
            WritePicture(shape);
            Close();
        } else if (id == spWrapPolygonVertices) {
            // The first point is repeated at the end of a copy to close the outline, and the count
            // includes it: a triangle is written as "8;4;" and four points.
            std::vector<TPolygonPoint> points = props.WrapPolygon;
            if (!points.empty())
                points.push_back(points.front());
            std::string text = "{\\sv 8;" + std::to_string(points.size());
            for (const auto& [x, y] : points)
                text += ";(" + std::to_string(x) + "," + std::to_string(y) + ")";
            RawText(text + "}");
        } else {
            RawText("{\\sv " + std::to_string(value) + "}");
        }
        Close();
    }
    if (!props.ShapeName.empty()) {
        RawText("{\\sp{\\sn wzDescription}{\\sv ");
        Text(props.ShapeName);
        RawText("}}");
    }
    Close();
    Close();
}

} // namespace vel
