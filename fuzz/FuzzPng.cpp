// The PNG decoder on outside bytes; what decodes must also encode and decode to the same pixels.
#include "containers/pictures/PictureFormat.h"
#include "containers/pictures/PngImage.h"
#include "platform/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)vel::IsPictureCutOff(std::span<const uint8_t>(data, size));
    vel::TPNGImage png;
    try {
        png.LoadFromBytes(std::span<const uint8_t>(data, size));
    } catch (const vel::EPictureError&) {
        return 0;
    }
    // Keep round trips of huge pictures out of the fuzzer's time budget.
    if (uint64_t(png.Width()) * uint64_t(png.Height()) > 1u << 20)
        return 0;
    const vel::TRaster decoded = png;
    vel::TMemory stream;
    png.SaveToStream(stream);
    stream.Seek(0);
    vel::TPNGImage back;
    back.LoadFromStream(stream);
    if (!back.SamePixels(decoded))
        std::abort();
    return 0;
}
