// Going to places and selecting everything in a generated 1,000-page document: Go To page 999 against
// page 1, the next paragraph after one near the end against one at the start, and Select All, Delete
// and Undo of the whole text. Going somewhere must cost about the same wherever it is (the ratios
// near 1) once the pages are laid out.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "editing/executor/Executor.h"
#include "editing/navigation/GoToItems.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace vel;

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The average milliseconds of going to the item, after one warm-up.
double GoToTime(TDoc& doc, int type, int32_t index, int rounds)
{
    GoToItem(doc, type, index);
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        doc.Caret = { 0, 0, 0, 0 };
        const auto start = TClock::now();
        GoToItem(doc, type, index);
        total += MillisecondsSince(start);
    }
    return total / rounds;
}

void BM_GoToPage999VsPage1(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t pages = PageCount(*doc);
    double first = 0;
    double far = 0;
    for (auto _ : state) {
        first = GoToTime(*doc, gtPage, 0, 5);
        far = GoToTime(*doc, gtPage, std::min(998, pages - 1), 5);
    }
    state.counters["pages"] = pages;
    state.counters["page1_ms"] = first;
    state.counters["page999_ms"] = far;
    state.counters["ratio"] = first > 0 ? far / first : 0;
    FreeLayout(*doc);
}
BENCHMARK(BM_GoToPage999VsPage1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The next paragraph (Go To's Next with the box empty) from the start and from near the end.
void BM_NextParagraphAtEndVsStart(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t count = GoToItemCount(*doc, gtParagraph);
    double first = 0;
    double far = 0;
    for (auto _ : state) {
        first = GoToTime(*doc, gtParagraph, 1, 5);
        far = GoToTime(*doc, gtParagraph, count - 1, 5);
    }
    state.counters["paragraphs"] = count;
    state.counters["start_ms"] = first;
    state.counters["end_ms"] = far;
    state.counters["ratio"] = first > 0 ? far / first : 0;
    FreeLayout(*doc);
}
BENCHMARK(BM_NextParagraphAtEndVsStart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SelectAllDeleteUndo(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    Paginate(*doc, 0, 0x7FFFFFFF);
    double select = 0;
    double remove = 0;
    double undo = 0;
    for (auto _ : state) {
        auto start = TClock::now();
        SelectAll(*doc);
        select = MillisecondsSince(start);
        start = TClock::now();
        ExecuteCommand<dcDeleteText>(*doc, { .Flags = 256 });
        remove = MillisecondsSince(start);
        start = TClock::now();
        Undo(*doc);
        undo = MillisecondsSince(start);
    }
    state.counters["select_ms"] = select;
    state.counters["delete_ms"] = remove;
    state.counters["undo_ms"] = undo;
    state.counters["paragraphs"] = doc->ParCount();
    FreeLayout(*doc);
}
BENCHMARK(BM_SelectAllDeleteUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
