// Telling picture formats apart by their content. Documents label pictures wrongly often enough (JPEG
// data in a PNG blip, a metafile named .png) that the label is only a hint.
#pragma once

#include <cstdint>
#include <span>

namespace vel {

enum class TPictureFormat : uint8_t { Unknown, Png, Jpeg, Gif, Svg, Emf, Wmf, Bmp };

TPictureFormat DetectPictureFormat(std::span<const uint8_t> bytes);
// True when picture data ends before its own structure does (a PNG without its end chunk, a JPEG
// without its end marker, a GIF without its trailer, a metafile without its end record, or a
// block running past the end): the document it came from was cut off inside the picture. Formats
// without such an end (SVG, BMP) are never reported.
bool IsPictureCutOff(std::span<const uint8_t> bytes);

} // namespace vel
