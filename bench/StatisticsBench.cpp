// Word Count: the statistics of the generated 1,000-page document (BenchDocumentsRtf.h, read as the
// program reads a file and paginated before, as the window has paginated it when the command runs),
// and of one paragraph of growing length, whose time per character should stay flat: every word and
// sentence of a paragraph is looked at, and none of those questions may cost the paragraph's length.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "editing/statistics/Statistics.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<vel::TDoc> LoadRtf(const std::string& rtf)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    vel::TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    vel::TLoadFlags flags = vel::DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    flags.WorkDocument = true;
    if (!vel::LoadDocument(*doc, options, flags))
        return nullptr;
    vel::PaginateToEnd(*doc);
    return doc;
}

void CountLoop(benchmark::State& state, vel::TDoc& doc)
{
    vel::TDocStatistics stats;
    for (auto _ : state) {
        vel::GatherStatistics(doc, stats);
        benchmark::DoNotOptimize(stats.Words);
    }
    state.counters["words"] = stats.Words;
    state.counters["sentences"] = stats.Sentences;
    state.counters["characters"] = stats.CharsWithSpaces;
}

void BM_WordCount1000Pages(benchmark::State& state)
{
    static const std::unique_ptr<vel::TDoc> doc = LoadRtf(vel::bench::MakeLongRtf(1000));
    if (!doc) {
        state.SkipWithError("the document did not load");
        return;
    }
    CountLoop(state, *doc);
}
BENCHMARK(BM_WordCount1000Pages)->Unit(benchmark::kMillisecond);

// One paragraph of state.range(0) characters: words and sentences of ordinary prose.
void BM_WordCountOneParagraph(benchmark::State& state)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog, e.g. twice. ";
    std::string text;
    while (text.size() < size_t(state.range(0)))
        text += sentence;
    const auto doc
        = LoadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard " + text + "\\par}");
    if (!doc) {
        state.SkipWithError("the document did not load");
        return;
    }
    CountLoop(state, *doc);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WordCountOneParagraph)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
