// Find All and Replace All of a common word over the generated 1,000-page document and over its first
// 100 pages, plain and with wildcards, through the program's search session (one undo operation per
// Replace All). The cost per page must stay the same from 100 to 1,000 pages (the ratios near 1); the
// goal for a Replace All over 1,000 pages is under 0.5 s.
#include "BenchDocuments.h"

#include "core/EngineStart.h"
#include "find/FindReplace.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vel;

// The generated document holds about 50 paragraphs a page.
constexpr int kParsPerPage = 50;

class TQuietUi final : public IFindUi {
public:
    bool Confirm(const std::string&, int) override { return false; }
    void Inform(const std::string&) override { }
};

// Milliseconds for one Find All or Replace All over a fresh document of `pages` pages; the count in
// `hits`.
double RunOnce(int pages, bool replace, bool wildcards, int32_t& hits)
{
    std::unique_ptr<TDoc> doc = bench::MakeThousandPageDocument(pages * kParsPerPage);
    TQuietUi ui;
    TFindSession session;
    session.SetUi(&ui);
    session.FindText = wildcards ? u"<(f)(ox)>" : u"fox";
    session.ReplaceText = wildcards ? u"\\2\\1" : u"wolf";
    session.Options = wildcards ? uint8_t(foWildcards) : uint8_t(0);
    doc->Caret = TTextPos {};
    const auto start = std::chrono::steady_clock::now();
    session.FindOrReplaceAll(*doc, replace, true, hits);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Measure(benchmark::State& state, bool replace, bool wildcards)
{
    if (!EngineIsUp())
        StartEngine();
    double small = 0, large = 0;
    int32_t smallHits = 0, largeHits = 0;
    for (auto _ : state) {
        small = RunOnce(100, replace, wildcards, smallHits);
        large = RunOnce(1000, replace, wildcards, largeHits);
    }
    state.counters["ms_100_pages"] = small;
    state.counters["ms_1000_pages"] = large;
    state.counters["us_per_page_100"] = small * 1000 / 100;
    state.counters["us_per_page_1000"] = large * 1000 / 1000;
    state.counters["ratio_per_page"] = small > 0 ? (large / 1000) / (small / 100) : 0;
    state.counters["hits_1000"] = largeHits;
}

void BM_FindAllCommonWord(benchmark::State& state)
{
    Measure(state, false, false);
}
void BM_FindAllCommonWordWildcards(benchmark::State& state)
{
    Measure(state, false, true);
}
void BM_ReplaceAllCommonWord(benchmark::State& state)
{
    Measure(state, true, false);
}
void BM_ReplaceAllCommonWordWildcards(benchmark::State& state)
{
    Measure(state, true, true);
}

BENCHMARK(BM_FindAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindAllCommonWordWildcards)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceAllCommonWordWildcards)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
