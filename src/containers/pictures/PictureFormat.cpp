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

// PNG: chunks of length, type, data and CRC up to IEND.
bool IsPngCutOff(std::span<const uint8_t> bytes)
{
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const uint64_t length = (uint64_t(bytes[pos]) << 24) | (uint32_t(bytes[pos + 1]) << 16)
            | (uint32_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
        if (length > bytes.size() - pos - 12)
            return true;
        if (std::memcmp(bytes.data() + pos + 4, "IEND", 4) == 0)
            return false;
        pos += size_t(length) + 12;
    }
    return true;
}

// JPEG: the end-of-image marker after the first start of scan. Entropy-coded data never holds FF D9
// (an FF byte there is followed by 00 or a restart number), and bytes after the marker do not count.
bool IsJpegCutOff(std::span<const uint8_t> bytes)
{
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t scan = data.find("\xFF\xDA");
    return scan == std::string_view::npos || data.find("\xFF\xD9", scan) == std::string_view::npos;
}

// GIF: the blocks after the screen descriptor (extensions, images with their sub-blocks) up to the
// trailer.
bool IsGifCutOff(std::span<const uint8_t> bytes)
{
    size_t pos = 13;
    if (bytes.size() < pos)
        return true;
    auto colourTable = [](uint8_t packed) { return (packed & 0x80) ? size_t(3) << ((packed & 7) + 1) : 0; };
    pos += colourTable(bytes[10]);
    // Skips sub-blocks; false when the data ends among them.
    auto skipSubBlocks = [&]() {
        while (pos < bytes.size()) {
            const size_t size = bytes[pos++];
            if (size == 0)
                return true;
            pos += size;
        }
        return false;
    };
    while (pos < bytes.size()) {
        const uint8_t block = bytes[pos++];
        if (block == ';')
            return false;
        if (block == '!') {
            if (++pos > bytes.size() || !skipSubBlocks())
                return true;
        } else if (block == ',') {
            if (pos + 9 > bytes.size())
                return true;
            pos += 9 + colourTable(bytes[pos + 8]) + 1; // descriptor, local table, minimum code size
            if (pos > bytes.size() || !skipSubBlocks())
                return true;
        } else {
            return false; // not GIF data any more: damaged, but not cut off
        }
    }
    return true;
}

} // namespace

bool IsPictureCutOff(std::span<const uint8_t> bytes)
{
    switch (DetectPictureFormat(bytes)) {
    case TPictureFormat::Png:
        return IsPngCutOff(bytes);
    case TPictureFormat::Jpeg:
        return IsJpegCutOff(bytes);
    case TPictureFormat::Gif:
        return IsGifCutOff(bytes);
    case TPictureFormat::Emf:
    case TPictureFormat::Wmf:
        return IsMetafileCutOff(bytes);
    default:
        return false;
    }
}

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

} // namespace vel
