#include "formats/import/load/PictureShapes.h"

#include "containers/pictures/PictureFormat.h"
#include "document/pictures/Shape.h"
#include "platform/Files.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kMaxPictureTwips = 31680 * 4;

} // namespace

std::unique_ptr<TShape> MakePictureShape(TDoc& doc, std::span<const uint8_t> bytes)
{
    TPictureKind kind = pkNone;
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
    default:
        return nullptr;
    }
    auto shape = std::make_unique<TShape>(&doc);
    TDocGraphic& graphic = *shape->Graphic;
    if (!graphic.SetDataFile(nullptr, bytes, false))
        return nullptr;
    graphic.PictureKind = uint8_t(kind);
    graphic.SetUnloaded(false);
    if (graphic.IsUnloaded())
        return nullptr;
    int32_t width = 0, height = 0;
    graphic.GetNaturalPixelSize(width, height);
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
    if (width <= 0 || height <= 0)
        return nullptr;
    shape->Props.NaturalWidth = std::min(width * kTwipsPerPixel, kMaxPictureTwips);
    shape->Props.NaturalHeight = std::min(height * kTwipsPerPixel, kMaxPictureTwips);
    return shape;
}

std::unique_ptr<TShape> LoadPictureShape(TDoc& doc, const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || int64_t(size) > kMaxPictureFileBytes)
        return nullptr;
    std::string bytes;
    if (!ReadFileBytes(file, bytes, ec))
        return nullptr;
    return MakePictureShape(doc, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
}

} // namespace vel
