// Page Settings' OK on a 1,000-page document with a window: the new margins go to the whole document
// as one step (every section's page setup) and the first page is painted again into the service
// bitmap, as the window shows it after the dialog closes. Then the whole document is laid out again
// with the new page, for scale. Undo between rounds takes the change back outside the measure.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/PageParams.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/undo/UndoStack.h"
#include "platform/graphics/ServiceBitmap.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace vel;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_PageSettingsOkOnThousandPages(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    TServiceBitmap* sb = ServiceBitmap();
    if (sb && !sb->HasPixels()) {
        sb->Resize(1280, 1024);
        sb->RecreateDib();
    }
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t pages = PageCount(*doc);
    SetCaret(*doc, 0, 0, mcDropSelection, 0);
    double toRepaint = 0, toLaidOut = 0;
    int rounds = 0;
    for (auto _ : state) {
        TPageParams change = UnsetPageParams();
        change.LeftMargin = 1800;
        change.RightMargin = 1800;
        const auto start = std::chrono::steady_clock::now();
        ApplySectionFormat(*doc, atWholeDocument, nullptr, sfkPageSetup, &change);
        DocPaintState(*doc).HasUpdateRegion = false;
        PaintDoc(*doc);
        toRepaint += Since(start);
        Paginate(*doc, 0, 0x7FFFFFFF);
        toLaidOut += Since(start);
        ++rounds;
        state.PauseTiming();
        Undo(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["ok_to_repaint_ms"] = rounds ? toRepaint / rounds : 0;
    state.counters["ok_to_all_pages_ms"] = rounds ? toLaidOut / rounds : 0;
    FreeLayout(*doc);
}
BENCHMARK(BM_PageSettingsOkOnThousandPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
