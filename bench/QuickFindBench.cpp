// Quick find of a common word over the generated 1,000-page document, in the slices the Find/Replace
// panel runs between keystrokes: the time to the first highlight, the time to all highlights, and the
// longest single slice, which is the longest a keystroke in the panel can wait (goal: under 50 ms).
// The same over the first 100 pages gives the cost per page, which must stay the same (ratio near 1).
#include "BenchDocuments.h"

#include "find/FindReplace.h"
#include "find/QuickFind.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

using namespace vel;

constexpr int kParsPerPage = 50;

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct TQuickFindRun {
    double firstMs = 0;
    double allMs = 0;
    double longestSliceMs = 0;
    // The same in this thread's processor time: what the search itself costs on a busy machine.
    double longestSliceCpuMs = 0;
    int longestSliceIndex = 0;
    size_t hits = 0;
    int slices = 0;
};

TQuickFindRun RunOnce(int pages)
{
    std::unique_ptr<TDoc> doc = bench::MakeThousandPageDocument(pages * kParsPerPage);
    TFindSession session;
    session.FindText = u"the";
    session.Options = foWholeWords;
    TQuickFindRun run;
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    bool done = false;
    while (!done) {
        const auto sliceStart = clock::now();
        const double cpuStart = ThreadCpuMs();
        done = CollectPanelHits(*doc, session, kQuickFindSliceMs);
        const auto now = clock::now();
        if (ThreadCpuMs() - cpuStart > run.longestSliceCpuMs) {
            run.longestSliceCpuMs = ThreadCpuMs() - cpuStart;
            run.longestSliceIndex = run.slices;
        }
        ++run.slices;
        run.longestSliceMs = std::max(
            run.longestSliceMs, std::chrono::duration<double, std::milli>(now - sliceStart).count());
        if (run.firstMs == 0 && !QuickFindState(*doc).Hits.empty())
            run.firstMs = std::chrono::duration<double, std::milli>(now - start).count();
    }
    run.allMs = std::chrono::duration<double, std::milli>(clock::now() - start).count();
    run.hits = QuickFindState(*doc).Hits.size();
    return run;
}

void BM_QuickFindCommonWord(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    TQuickFindRun small, large;
    for (auto _ : state) {
        small = RunOnce(100);
        large = RunOnce(1000);
    }
    state.counters["ms_first_highlight_1000"] = large.firstMs;
    state.counters["ms_all_highlights_1000"] = large.allMs;
    state.counters["ms_longest_slice_1000"] = large.longestSliceMs;
    state.counters["ms_longest_slice_cpu_1000"] = large.longestSliceCpuMs;
    state.counters["slices_1000"] = large.slices;
    state.counters["longest_slice_index_1000"] = large.longestSliceIndex;
    state.counters["hits_1000"] = double(large.hits);
    state.counters["ms_all_highlights_100"] = small.allMs;
    state.counters["ratio_per_page"] = small.allMs > 0 ? (large.allMs / 1000) / (small.allMs / 100) : 0;
}

BENCHMARK(BM_QuickFindCommonWord)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
