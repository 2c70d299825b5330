// JPEG header reading and decoding through libjpeg on outside bytes.
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PictureFormat.h"

#include <cstdint>
#include <span>

// Runs the cut-off check, then loads the bytes and decodes pictures of modest size, taking
// EPictureError as a normal refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)vel::IsPictureCutOff(std::span<const uint8_t>(data, size));
    vel::TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(std::span<const uint8_t>(data, size));
        // A 2048 by 2048 picture just passes; widening before multiplying avoids 32-bit overflow.
        if (uint64_t(jpeg.Width()) * uint64_t(jpeg.Height()) <= 1u << 22)
            jpeg.Bitmap();
    } catch (const vel::EPictureError&) {
    }
    return 0;
}
