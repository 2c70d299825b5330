// The EMF and WMF player on outside bytes, drawing into a small raster canvas and a recording one.
#include "FuzzEngine.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/metafile/Metafile.h"

#include <cstdint>
#include <span>

// Fontconfig builds its configuration once per process; doing it before the first input keeps that
// one-time allocation out of the per-input leak check.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::WithoutLeakChecks([] { vel::ResolveMetafileFont("sans-serif", 400, false); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    (void)vel::IsMetafileCutOff(bytes);
    vel::TMetafileInfo info;
    if (!vel::ReadMetafileInfo(bytes, info))
        return 0;
    vel::TBitmap bitmap(64, 48);
    vel::TCairoCanvas canvas(bitmap);
    vel::PlayMetafile(canvas, bytes, { 0, 0, 64, 48 });
    canvas.Flush();
    vel::TRecordingCanvas recording(200, 200);
    vel::PlayMetafile(recording, bytes, { 10, 10, 190, 150 });
    return 0;
}
