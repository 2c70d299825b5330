/*
 * Turns picture bytes, a picture file or the label of an object into a shape for a document, with
 * null as the answer to every failure. Files are read whole and handed to the byte route, which
 * detects the format, converts BMP to PNG, loads the graphic and derives the natural size in
 * twips. Placeholders take another route: an SVG drawing is built as text and set on a new shape.
 * The caller owns the returned shape.
 */
#include "formats/import/load/PictureShapes.h"

#include "containers/pictures/PictureFormat.h"
#include "document/pictures/Shape.h"
#include "formats/import/rtf/RtfShapes.h"
#include "platform/Files.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/metafile/Dib.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vel {

namespace {

constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kMaxPictureTwips = 31680 * 4;

uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A BMP file (a file header before a DIB) as PNG bytes; empty when it is damaged, of a compression the
// decoder does not read, or too large (the decoder checks the size before it allocates).
std::vector<uint8_t> BmpToPng(std::span<const uint8_t> bytes)
{
    constexpr size_t kFileHeader = 14;
    // Room for a 12-byte DIB header after the file header also keeps both 32-bit reads below, at
    // offsets 10 and 14, inside the data.
    if (bytes.size() < kFileHeader + 12)
        return {};
    const uint32_t bitsOffset = ReadLe32(bytes.data() + 10);
    const uint32_t headerSize = ReadLe32(bytes.data() + kFileHeader);
    // The pixel data must start behind the header and within the file, or the subspans below would
    // be out of range. With a 40-byte header, bitsOffset is at least 54; anything between the
    // header and the pixels, such as a palette, goes to the decoder with the header.
    if (headerSize > bytes.size() - kFileHeader || bitsOffset < kFileHeader + headerSize
        || bitsOffset > bytes.size())
        return {};
    const std::shared_ptr<TBitmap> bitmap
        = DecodeDib(bytes.subspan(kFileHeader, bitsOffset - kFileHeader), bytes.subspan(bitsOffset));
    return bitmap ? EncodePng(*bitmap) : std::vector<uint8_t> {};
}

} // namespace

std::unique_ptr<TShape> MakePictureShape(TDoc& doc, std::span<const uint8_t> bytes)
{
    TPictureKind kind = pkNone;
    std::vector<uint8_t> converted;
    switch (DetectPictureFormat(bytes)) {
    case TPictureFormat::Png:
    case TPictureFormat::Gif:
        kind = pkPng;
        break;
    case TPictureFormat::Jpeg:
        kind = pkJpeg;
        break;
    case TPictureFormat::Svg:
        kind = pkSvg;
        break;
    case TPictureFormat::Emf:
    case TPictureFormat::Wmf:
        kind = pkMetafile;
        break;
    case TPictureFormat::Bmp:
        // Kept as PNG, the form the program stores and saves bitmaps in.
        converted = BmpToPng(bytes);
        if (converted.empty())
            return nullptr;
        // The span now views converted, which is declared outside the switch so that it outlives
        // the SetDataFile call.
        bytes = converted;
        kind = pkPng;
        break;
    default:
        return nullptr;
    }
    auto shape = std::make_unique<TShape>(&doc);
    TDocGraphic& graphic = *shape->Graphic;
    if (!graphic.SetDataFile(nullptr, bytes, false))
        return nullptr;
    graphic.PictureKind = uint8_t(kind);
    graphic.SetUnloaded(false);
    // Still unloaded after the request to load means the picture could not be used, so no shape is
    // made.
    if (graphic.IsUnloaded())
        return nullptr;
    int32_t width = 0, height = 0;
    graphic.GetNaturalPixelSize(width, height);
    // The pixel size is taken first, so the picture can be unloaded again when memory is short.
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
    if (width <= 0 || height <= 0)
        return nullptr;
    // At 15 twips a pixel, 200 pixels become 3000 twips; each side is capped separately at 126720.
    shape->Props.NaturalWidth = std::min(width * kTwipsPerPixel, kMaxPictureTwips);
    shape->Props.NaturalHeight = std::min(height * kTwipsPerPixel, kMaxPictureTwips);
    return shape;
}

std::unique_ptr<TShape> LoadPictureShape(TDoc& doc, const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before reading, so an oversized file is never brought into memory.
    if (ec || size == 0 || int64_t(size) > kMaxPictureFileBytes)
        return nullptr;
    std::string bytes;
    if (!ReadFileBytes(file, bytes, ec))
        return nullptr;
    return MakePictureShape(doc, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
}

std::unique_ptr<TShape> MakeObjectPlaceholderShape(
    TDoc& doc, std::string_view kind, int32_t width, int32_t height)
{
    if (width < kTwipsPerPixel || height < kTwipsPerPixel || width > kMaxPictureTwips
        || height > kMaxPictureTwips)
        return nullptr;
    // Twips throughout: a grey frame of one pixel and the kind in grey, as large as the box allows
    // (at most 12 points), centred.
    const std::string w = std::to_string(width), h = std::to_string(height);
    // A box of 1440 by 720 with a five-letter kind gives min(288, 576), capped to 240; a longer
    // kind in a narrow box shrinks the text. The inner max avoids dividing by zero for an empty
    // kind.
    const int32_t size
        = std::clamp(std::min(height * 2 / 5, width * 2 / int32_t(std::max<size_t>(kind.size(), 1))), 1, 240);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width * 96 / 1440)
        + "\" height=\"" + std::to_string(height * 96 / 1440) + "\" viewBox=\"0 0 " + w + " " + h
        + "\" preserveAspectRatio=\"none\"><rect x=\"7\" y=\"7\" width=\"" + std::to_string(width - 15)
        + "\" height=\"" + std::to_string(height - 15)
        + "\" fill=\"none\" stroke=\"#808080\" stroke-width=\"15\"/>";
    // SVG places text by its baseline, so y lies 7/20 of the font size below the middle: 360 + 84
    // = 444 for height 720 and size 240.
    svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"" + std::to_string(height / 2 + size * 7 / 20)
        + "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"" + std::to_string(size)
        + "\" fill=\"#808080\" text-anchor=\"middle\">";
    // Markup characters are dropped, not escaped, so the kind cannot break the SVG.
    for (const char c : kind)
        if (c != '<' && c != '>' && c != '&')
            svg += c;
    svg += "</text></svg>";
    auto shape = std::make_unique<TShape>(&doc);
    if (!SetDrawingPicture(*shape, svg, width, height))
        return nullptr;
    return shape;
}

} // namespace vel
