// Hyphenation cost. The points of a word through the pattern index against trying every English
// pattern at every place (the index must keep the same results at a fraction of the cost), and the
// layout of about 1,000 pages with automatic hyphenation against the same layout without it.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "platform/TextConv.h"
#include "proofing/hyphenation/HyphManager.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vel;

const TLangHyphData& English()
{
    static TLangHyphData data = [] {
        TLangHyphData d;
        std::ifstream in(ShippedHyphenationFolder() / "English (American).hyph", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        d.LoadPatterns(bytes.str());
        return d;
    }();
    return data;
}

// 2,000 words of the English spelling dictionary, spread over it.
const std::vector<std::u16string>& Words()
{
    static std::vector<std::u16string> words = [] {
        std::vector<std::u16string> all;
        std::ifstream in("/usr/share/hunspell/en_US.dic");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const std::string word = line.substr(0, line.find('/'));
            if (word.size() >= 4)
                all.push_back(Utf8ToUtf16(word));
        }
        std::vector<std::u16string> out;
        for (size_t i = 0; !all.empty() && out.size() < 2000; i += all.size() / 2000)
            out.push_back(all[i]);
        return out;
    }();
    return words;
}

void HyphenateWords(benchmark::State& state, bool walkAll)
{
    const TLangHyphData& data = English();
    const std::vector<std::u16string>& words = Words();
    size_t points = 0;
    for (auto _ : state)
        for (const std::u16string& word : words)
            points += data.PatternPoints(word, walkAll).size();
    benchmark::DoNotOptimize(points);
    state.counters["patterns"] = double(data.Patterns.size());
    state.counters["per_word"] = benchmark::Counter(double(words.size()) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HyphenateWordWalkingAllPatterns(benchmark::State& state)
{
    HyphenateWords(state, true);
}
BENCHMARK(BM_HyphenateWordWalkingAllPatterns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HyphenateWordIndexed(benchmark::State& state)
{
    HyphenateWords(state, false);
}
BENCHMARK(BM_HyphenateWordIndexed)->Unit(benchmark::kMillisecond)->Iterations(20);

// Argument 0: without hyphenation; 1: hyphenated automatically in English. The document of real
// words (the fixed-face one repeats a seven-letter word that has no point and fits every line, so
// it would never hyphenate); the counter says how many lines ended at a hyphen.
void BM_LayoutThousandPagesHyphenated(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    std::unique_ptr<TDoc> doc = bench::MakeThousandPageDocument();
    doc->DefaultLanguage = 1033;
    doc->AutoHyphenation = uint8_t(state.range(0));
    int32_t pages = 0;
    for (auto _ : state) {
        DropAllLines(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        pages = PageCount(*doc);
    }
    int64_t hyphenated = 0;
    for (int32_t p = 0; p < doc->ParCount(); ++p)
        for (const TLine* line : doc->ParAt(p)->Lines)
            hyphenated += line && (line->Flags & lfHyphenated) != 0;
    FreeLayout(*doc);
    state.counters["pages"] = pages;
    state.counters["hyphens"] = double(hyphenated);
}
BENCHMARK(BM_LayoutThousandPagesHyphenated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
