// Pagination cost. The first benchmark paginates a generated document of about 1,000 pages from
// scratch and reports the time per page. The second measures what typing one character costs at page
// 900 compared with page 1 of the same document: the reflow of one paragraph keeps the pages when its
// line heights stay, so both must cost about the same (the ratio near 1).
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace vel;

struct TBenchDocument {
    std::unique_ptr<TDoc> doc;

    TBenchDocument()
        : doc(bench::MakeFixedFaceDocument(false))
    {
    }
    ~TBenchDocument() { FreeLayout(*doc); }
};

void BM_PaginateFromScratch(benchmark::State& state)
{
    TBenchDocument bench;
    int32_t pages = 0;
    for (auto _ : state) {
        DropAllLines(*bench.doc);
        Paginate(*bench.doc, 0, 0x7FFFFFFF);
        pages = PageCount(*bench.doc);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(double(pages) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaginateFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Types one character at the end of a paragraph's text and reflows it, then takes it back.
double TypeAndReflow(TDoc& doc, int32_t index, int rounds)
{
    TPar& par = *doc.ParAt(index);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        for (int step = 0; step < 2; ++step) {
            par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
            par.CharCount -= 1;
            if (step == 0)
                par.AppendText(u"x");
            else {
                par.Content.SetSize(par.Content.Size() - 2);
                par.CharCount -= 1;
            }
            par.AppendCode(pcSpecialChar, scParEnd);
            par.ContentChanged();
            doc.PostActions.RepaginateFrom = kUnset32;
            if (!ReflowPar(doc, index)) // would need repagination: measure that too
                Paginate(doc, std::max(doc.PostActions.RepaginateFrom, 0), 0x7FFFFFFF);
        }
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
        / (2.0 * rounds);
}

void BM_ReflowAfterTypingAtPage900VsPage1(benchmark::State& state)
{
    TBenchDocument bench;
    TDoc& doc = *bench.doc;
    Paginate(doc, 0, 0x7FFFFFFF);
    const int32_t early = 4;
    int32_t late = early;
    while (late < doc.ParCount() && PageOfPar(doc, late) < 899)
        ++late;
    double first = 0, far = 0;
    for (auto _ : state) {
        first = TypeAndReflow(doc, early, 200);
        far = TypeAndReflow(doc, late, 200);
    }
    state.counters["page1_us"] = first;
    state.counters["page900_us"] = far;
    state.counters["ratio"] = first > 0 ? far / first : 0;
    state.counters["page_of_late_par"] = PageOfPar(doc, late);
}
BENCHMARK(BM_ReflowAfterTypingAtPage900VsPage1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
