// Telling picture formats apart by their content. Documents label pictures wrongly often enough (JPEG
// data in a PNG blip, a metafile named .png) that the label is only a hint.
#pragma once

#include <cstdint>
#include <span>

namespace vel {

enum class TPictureFormat : uint8_t { Unknown, Png, Jpeg, Gif, Svg, Emf, Wmf, Bmp };

TPictureFormat DetectPictureFormat(std::span<const uint8_t> bytes);
const char* PictureFormatName(TPictureFormat format);

} // namespace vel
