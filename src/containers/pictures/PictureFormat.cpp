#include "containers/pictures/PictureFormat.h"

#include "containers/pictures/GifImage.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "platform/graphics/metafile/Metafile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vel {

namespace {

// An SVG file is XML whose root is <svg>; look at the first few kilobytes only.
bool LooksLikeSvg(std::span<const uint8_t> bytes)
{
    const size_t n = std::min<size_t>(bytes.size(), 4096);
    std::string_view head(reinterpret_cast<const char*>(bytes.data()), n);
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xEF)
        head.remove_prefix(3);
    const size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '<')
        return false;
    return head.find("<svg") != std::string_view::npos;
}

} // namespace

TPictureFormat DetectPictureFormat(std::span<const uint8_t> bytes)
{
    if (HasPngSignature(bytes))
        return TPictureFormat::Png;
    if (HasJpegSignature(bytes))
        return TPictureFormat::Jpeg;
    if (HasGifSignature(bytes))
        return TPictureFormat::Gif;
    switch (DetectMetafile(bytes)) {
    case TMetafileKind::Emf:
        return TPictureFormat::Emf;
    case TMetafileKind::Wmf:
        return TPictureFormat::Wmf;
    default:
        break;
    }
    if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M')
        return TPictureFormat::Bmp;
    if (LooksLikeSvg(bytes))
        return TPictureFormat::Svg;
    return TPictureFormat::Unknown;
}

const char* PictureFormatName(TPictureFormat format)
{
    static constexpr const char* kNames[] = { "unknown", "PNG", "JPEG", "GIF", "SVG", "EMF", "WMF", "BMP" };
    return kNames[static_cast<int>(format)];
}

} // namespace vel
