// The GIF reader on outside bytes: every frame is decoded, and the image is written out again.
#include "containers/pictures/GifImage.h"
#include "containers/pictures/PictureFormat.h"
#include "platform/Memory.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)vel::IsPictureCutOff(std::span<const uint8_t>(data, size));
    vel::TGIFImage gif;
    try {
        gif.LoadFromBytes(std::span<const uint8_t>(data, size));
        uint64_t pixels = 0;
        for (int i = 0; i < gif.FrameCount(); ++i) {
            const auto& item = *gif.Frame(i).item;
            pixels += uint64_t(item.width) * uint64_t(item.height);
            if (pixels > 1u << 22)
                break; // the time budget, not a limit of the reader
            gif.Frame(i).Bitmap();
        }
        gif.Width();
        vel::TMemory stream;
        gif.SaveToStream(stream);
    } catch (const vel::EPictureError&) {
    }
    return 0;
}
