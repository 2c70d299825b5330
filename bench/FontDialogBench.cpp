// The Font dialog's OK on a 1,000-page document selected whole (Select All): the dialog's record
// (14 points, bold) laid onto the selection as the font command lays it, the window's first screen
// painted again, and Undo; beside the same round for Grow font size (command 12240), which changes
// one slot of every run by the same road. The two should cost about the same: the dialog adds
// nothing per character.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/CharFormat.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/selection/Selection.h"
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

template <typename TChange> void SelectAllChangePaintUndo(benchmark::State& state, TChange change)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    TServiceBitmap* sb = ServiceBitmap();
    if (sb && !sb->HasPixels()) {
        sb->Resize(1280, 1024);
        sb->RecreateDib();
    }
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t pages = PageCount(*doc);
    double toChanged = 0, toPainted = 0, toUndone = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SelectAll(*doc);
        change(*doc);
        toChanged += Since(start);
        DocPaintState(*doc).HasUpdateRegion = false;
        PaintDoc(*doc);
        toPainted += Since(start);
        Undo(*doc);
        toUndone += Since(start);
        ++rounds;
    }
    state.counters["pages"] = pages;
    state.counters["change_ms"] = rounds ? toChanged / rounds : 0;
    state.counters["change_paint_ms"] = rounds ? toPainted / rounds : 0;
    state.counters["with_undo_ms"] = rounds ? toUndone / rounds : 0;
    FreeLayout(*doc);
}

void BM_FontDialogOkOnThousandPages(benchmark::State& state)
{
    SelectAllChangePaintUndo(state, [](TDoc& doc) {
        TCharFormat record;
        ClearCharFormat(record);
        record[csSize] = 28;
        record[csBold] = 1;
        ExecuteCommand<dcFormatCharacters>(doc, { .Format = &record });
    });
}
BENCHMARK(BM_FontDialogOkOnThousandPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrowFontSizeOnThousandPages(benchmark::State& state)
{
    SelectAllChangePaintUndo(
        state, [](TDoc& doc) { ExecuteCommand<dcAdjustCharAttr>(doc, { .Slot = csSize, .Change = 2 }); });
}
BENCHMARK(BM_GrowFontSizeOnThousandPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
