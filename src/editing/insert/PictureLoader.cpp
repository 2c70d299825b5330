/*
 * Turns picture bytes into shapes of a document. LoadPictureShape reads a file whole, settles its
 * type from the first bytes or the extension, and either hands a PNG file over undecoded or passes
 * the bytes to MakePictureShape, which converts bitmaps to PNG and has the data decoded to prove
 * and measure them. Both paths record a natural size in twips, and AddShapeOnTop then sets the
 * z-order and registers the shape. Until that last step a unique_ptr holds the shape, so an
 * earlier failure leaves nothing registered.
 */
#include "editing/insert/PictureLoader.h"

#include "containers/pictures/PictureFormat.h"
#include "containers/pictures/PngImage.h"
#include "containers/pictures/Raster.h"
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/metafile/Dib.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace vel {

namespace {

constexpr int kTextErrorOpeningPicture = 216;
// Pictures are read whole; nothing larger than the decoders' own limit is worth reading.
constexpr uintmax_t kMaxPictureFileBytes = kMaxPictureBytes;
constexpr int32_t kMaxPictureTwips = kMaxPictureSide * 15;

uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint32_t ReadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A BMP file or a bare DIB as PNG bytes; empty when the header is damaged or the picture too large
// (DecodeDib checks the size against the picture limits before it allocates anything).
std::vector<uint8_t> DibToPng(std::span<const uint8_t> bytes, bool bareDib)
{
    std::shared_ptr<TBitmap> bitmap;
    if (!bareDib) {
        // The 14-byte file header and the smallest DIB header, 12 bytes, must be there before the
        // fields at 10 and 14 are read.
        if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M')
            return {};
        const uint32_t bitsOffset = ReadLe32(bytes.data() + 10);
        const uint32_t headerSize = ReadLe32(bytes.data() + 14);
        // The pixels must start behind both headers and inside the file: with a 40-byte header at
        // 54 or later, a palette pushing them further. The last comparison uses no sum, so it also
        // catches a header size so large that the first one wraps around.
        if (bitsOffset < 14 + headerSize || bitsOffset > bytes.size() || headerSize > bytes.size() - 14)
            return {};
        bitmap = DecodeDib(bytes.subspan(14, bitsOffset - 14), bytes.subspan(bitsOffset));
    } else {
        if (bytes.size() < 12)
            return {};
        bitmap = DecodePackedDib(bytes);
    }
    if (!bitmap)
        return {};
    TPNGImage png(FromSurfaceBitmap(*bitmap));
    TMemory stream;
    png.SaveToStream(stream);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kMaxPictureFileBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(size_t(size));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A file that shrank after its size was taken gives fewer bytes and is refused.
    return size_t(in.gcount()) == bytes.size();
}

// Whether the content is of the type (the loader's retry order tries each type in turn).
bool ContentIsOfType(std::span<const uint8_t> bytes, int type)
{
    const TPictureFormat format = DetectPictureFormat(bytes);
    switch (type) {
    case ptBitmap:
        return format == TPictureFormat::Bmp;
    case ptEmf:
        return format == TPictureFormat::Emf;
    case ptWmf:
        return format == TPictureFormat::Wmf;
    case ptJpeg:
        return format == TPictureFormat::Jpeg;
    case ptGif:
        return format == TPictureFormat::Gif;
    case ptPng:
        return format == TPictureFormat::Png;
    case ptSvg:
        return format == TPictureFormat::Svg;
    default:
        return false;
    }
}

} // namespace

int SniffPictureType(std::span<const uint8_t> head)
{
    static constexpr uint8_t kPng[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (head.size() >= 8 && std::memcmp(head.data(), kPng, 8) == 0)
        return ptPng;
    if (head.size() >= 3 && std::memcmp(head.data(), "GIF", 3) == 0)
        return ptGif;
    // JFIF and Exif stand at offset 6, after the start marker, the segment marker and the segment
    // length, two bytes each. The test below takes files whose first segment is DB or EE instead.
    if (head.size() >= 10
        && (std::memcmp(head.data() + 6, "JFIF", 4) == 0 || std::memcmp(head.data() + 6, "Exif", 4) == 0))
        return ptJpeg;
    if (head.size() >= 4 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF
        && (head[3] == 0xDB || head[3] == 0xEE))
        return ptJpeg;
    return ptDetect;
}

int PictureTypeOfFile(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    // tolower is undefined for negative values other than EOF, so the parameter is unsigned char
    // and bytes above 127 stay positive.
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char*, int> kTypes[]
        = { { ".bmp", ptBitmap }, { ".emf", ptEmf }, { ".wmf", ptWmf }, { ".jpg", ptJpeg }, { ".gif", ptGif },
              { ".png", ptPng }, { ".svg", ptSvg }, { ".jpeg", ptJpeg } };
    for (const auto& [name, type] : kTypes)
        if (ext == name)
            return type;
    return ptNone;
}

bool HasPictureExtension(const std::filesystem::path& file)
{
    return PictureTypeOfFile(file) != ptNone;
}

std::unique_ptr<TShape> MakePictureShape(
    TDoc& doc, std::span<const uint8_t> bytes, bool bareDib, std::string* error)
{
    auto fail = [&](const char* reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (bytes.empty())
        return fail("no picture data");
    std::vector<uint8_t> converted;
    const TPictureFormat format = bareDib ? TPictureFormat::Bmp : DetectPictureFormat(bytes);
    if (format == TPictureFormat::Unknown)
        return fail("the data are no picture of a known format");
    if (format == TPictureFormat::Bmp) {
        converted = DibToPng(bytes, bareDib);
        if (converted.empty())
            return fail("the bitmap is damaged or too large");
        // The span now points into converted, which is declared outside this block so that the
        // span stays valid for the calls below.
        bytes = converted;
    }
    auto shape = std::make_unique<TShape>(&doc);
    TDocGraphic& graphic = *shape->Graphic;
    if (!graphic.SetDataFile(nullptr, bytes, false))
        return fail("the picture's data file cannot be made");
    // Loading is the test that the data decode: a graphic that is still unloaded afterwards is
    // given up before its size is asked for.
    graphic.SetUnloaded(false);
    if (graphic.IsUnloaded())
        return fail("the picture cannot be decoded");
    int32_t width = 0, height = 0;
    graphic.GetNaturalPixelSize(width, height);
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
    if (width <= 0 || height <= 0)
        return fail("the picture has no size");
    // A picture 640 pixels wide gets 9600 twips. The product is made in 64 bits so that it cannot
    // overflow before the cap brings it back into range.
    shape->Props.NaturalWidth = int32_t(std::min<int64_t>(int64_t(width) * 15, kMaxPictureTwips));
    shape->Props.NaturalHeight = int32_t(std::min<int64_t>(int64_t(height) * 15, kMaxPictureTwips));
    return shape;
}

TShape* AddShapeOnTop(TDoc& doc, std::unique_ptr<TShape> shape)
{
    // Starting at 0 gives the new shape at least z-order 1, also when the document has no shapes
    // or only negative orders.
    int32_t top = 0;
    for (const auto& other : doc.Shapes)
        if (other)
            top = std::max(top, other->Props.ZOrder);
    shape->Props.ZOrder = top + 1;
    shape->Doc = &doc;
    return doc.AddShape(std::move(shape));
}

TShape* LoadPictureShape(TDoc& doc, const std::filesystem::path& file, int type, uint32_t flags)
{
    std::unique_ptr<TShape> shape;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(file, bytes)) {
        if (type == ptDetect || type == 8) {
            // 24 bytes are enough, since the signature tests read at most 10. A file without one
            // of those signatures, such as a BMP, is then typed by its extension, which may give
            // ptNone.
            type
                = SniffPictureType(std::span<const uint8_t>(bytes).first(std::min<size_t>(bytes.size(), 24)));
            if (type == ptDetect)
                type = PictureTypeOfFile(file);
        }
        // The 24 bytes cover the PNG signature (8), the length and type of the header chunk (4
        // each) and the big-endian width and height at 16 and 20.
        if ((flags & plTakeFileOver) && type == ptPng && bytes.size() >= 24 && HasPngSignature(bytes)) {
            // Taken over as it stands: the size comes from the header, within the picture limits.
            const uint32_t width = ReadBe32(bytes.data() + 16);
            const uint32_t height = ReadBe32(bytes.data() + 20);
            if (width > 0 && height > 0 && width <= uint32_t(kMaxPictureSide)
                && height <= uint32_t(kMaxPictureSide)) {
                shape = std::make_unique<TShape>(&doc);
                if (shape->Graphic->SetDataFile(&file, {}, (flags & plKeepFile) != 0)) {
                    shape->Graphic->SetPictureKind(pkPng);
                    // The check above keeps the product within kMaxPictureTwips, so no cap is
                    // needed here.
                    shape->Props.NaturalWidth = int32_t(width * 15);
                    shape->Props.NaturalHeight = int32_t(height * 15);
                } else {
                    // Without its data file the shape is dropped, and the load ends in the error
                    // path below without trying other types.
                    shape.reset();
                }
            }
        } else {
            // The named type first, then every other one whose content the bytes show.
            std::vector<int> order { type };
            // JPEG data asked for as ptPng give the order 5, 0, 1, 2, 3, 4, of which only 3
            // matches the content. SVG lies outside this range and is tried only as the named
            // type. ptNone matches nothing itself but still lets these six be tried.
            for (int other = ptBitmap; other <= ptPng; ++other)
                if (other != type)
                    order.push_back(other);
            for (const int candidate : order) {
                if (!ContentIsOfType(bytes, candidate))
                    continue;
                shape = MakePictureShape(doc, bytes, false);
                if (shape)
                    break;
            }
        }
    }
    if (!shape) {
        if (!(flags & plNoMessage))
            ShowErrorBoxFmtW(UiText(kTextErrorOpeningPicture), file.u16string());
        return nullptr;
    }
    if (!(flags & plNoLockAspect))
        shape->Props.SetProp(spLockAspectRatio, 1);
    return AddShapeOnTop(doc, std::move(shape));
}

} // namespace vel
