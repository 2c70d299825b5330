// Picture bytes made into a picture shape, as inserting a picture file or pasting a picture does:
// the format is sniffed, a BMP or bare DIB becomes a PNG, the picture is decoded and then painted,
// outlined for wrapping and drawn into a bitmap. The first byte's lowest bit says whether the rest is
// a bare DIB (a clipboard picture) or a file's bytes.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "editing/insert/PictureLoader.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

// The document the picture shapes belong to, made once with the engine.
std::unique_ptr<vel::TDoc> gDoc;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] { gDoc = vel::NewDocWithoutForm(); });
    // The document goes before the engine it was made in: registered after the engine's set-up,
    // this runs at exit before the engine is taken down.
    std::atexit([] { gDoc.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    if (size < 1)
        return 0;
    const bool bareDib = data[0] & 1;
    auto shape = vel::MakePictureShape(*gDoc, std::span<const uint8_t>(data + 1, size - 1), bareDib);
    if (!shape)
        return 0;
    vel::TDocGraphic& graphic = *shape->Graphic;
    vel::TBitmap bitmap(48, 40);
    vel::TCairoCanvas canvas(bitmap);
    vel::TPicturePaint paint;
    paint.canvas = &canvas;
    paint.rect = { 2, 2, 46, 38 };
    graphic.Paint(paint);
    paint.flags = 2; // pale, as a picture in a dimmed header
    graphic.Paint(paint);
    canvas.Flush();
    (void)graphic.GetColorCount();
    (void)graphic.ComputeWrapPolygon();
    return 0;
}
