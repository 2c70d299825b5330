// The Lists panel looks at the active document while the program idles: it walks every paragraph for
// the lists in use and rebuilds its thumbnails only when they changed. The walk over the generated
// 1,000-page document (50,000 paragraphs, every tenth one in one of three lists) must stay well under
// 5 ms, or the panel would need a cache.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "editing/lists/ListCommands.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vel;

void BM_ListsPanelRefreshWalk(benchmark::State& state)
{
    TDoc& doc = bench::ThousandPageDocument();
    if (doc.Lists.empty())
        for (int kind = 0; kind < 3; ++kind)
            doc.AddList(NewAutoList());
    for (int32_t p = 0; p < doc.ParCount(); p += 10)
        doc.ParAt(p)->Format.SetList(doc.Lists[size_t(p / 10 % 3)]->Handle());
    size_t found = 0;
    for (auto _ : state) {
        found = ListsInUse(doc).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["paragraphs"] = double(doc.ParCount());
    state.counters["lists"] = double(found);
}
BENCHMARK(BM_ListsPanelRefreshWalk)->Unit(benchmark::kMillisecond);

} // namespace
