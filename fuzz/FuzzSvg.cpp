// SVG pictures on outside bytes: parsed by the SVG library, sized, drawn onto a canvas and rendered
// into the PNG fallback that DOCX and RTF files carry beside them.
#include "FuzzEngine.h"
#include "containers/pictures/SvgImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    // The SVG library sets up its own type tables once per process.
    vel::fuzz::WithoutLeakChecks([] {
        vel::TSVGImage warm;
        const char svg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                           "<text x='0' y='4'>a</text></svg>";
        warm.LoadFromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(svg), sizeof svg - 1));
        (void)warm.RenderToBitmap(4, 4);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    vel::TSVGImage svg;
    svg.LoadFromBytes(std::span<const uint8_t>(data, size));
    if (!svg.IsValid())
        return 0;
    (void)svg.Width();
    (void)svg.Height();
    vel::TBitmap bitmap(40, 30);
    vel::TCairoCanvas canvas(bitmap);
    svg.Draw(canvas, { 1, 1, 39, 29 });
    canvas.Flush();
    (void)svg.RenderAt(17, 9);
    return 0;
}
