// Character widths and shared-font selection sit on the hot path of line breaking: every character
// of every formatted line asks its width, and every format change selects a font.
#include "document/fonts/FontManager.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using namespace vel;

struct TFontBenchSetup {
    std::unique_ptr<TFontManager> fm;
    TCharFormat record {};
    TFontBenchSetup()
    {
        fm = std::make_unique<TFontManager>(TFontManagerOptions {});
        GetDefaultCharFormat(record);
        record.SetFont(fm->FindOrAddFont(u"Arial", kDefaultCharSet).Handle);
    }
};

TFontBenchSetup& Setup()
{
    static TFontBenchSetup setup;
    return setup;
}

const std::u16string kLatin
    = u"The quick brown fox jumps over the lazy dog, 0123456789 times; Ärger über Öl.";
const std::u16string kWide = u"Съешь же ещё этих мягких французских булок — “quoted” ‘text’ … 一二三四五";

void CharWidths(benchmark::State& state, const std::u16string& text)
{
    TFontBenchSetup& s = Setup();
    s.fm->SelectSharedFont(s.record, 16 * 18, false, nullptr);
    for (char16_t c : text) // measure once, as the first formatted line does
        s.fm->GetCharWidth(c);
    for (auto _ : state) {
        int32_t sum = 0;
        for (char16_t c : text)
            sum += s.fm->GetCharWidth(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Codes below 256: one table read each.
void BM_CharWidthLatin(benchmark::State& state)
{
    CharWidths(state, kLatin);
}
BENCHMARK(BM_CharWidthLatin);

// Codes of 256 and above: a binary search of the measured wide characters.
void BM_CharWidthWide(benchmark::State& state)
{
    CharWidths(state, kWide);
}
BENCHMARK(BM_CharWidthWide);

// The reference: the same loop reading a plain table, in the same process.
void BM_CharWidthReferenceTable(benchmark::State& state)
{
    int32_t table[65536];
    for (int i = 0; i < 65536; ++i)
        table[i] = i & 31;
    for (auto _ : state) {
        int32_t sum = 0;
        for (char16_t c : kLatin)
            sum += table[c];
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLatin.size()));
}
BENCHMARK(BM_CharWidthReferenceTable);

// Selecting the current font again: one key comparison.
void BM_SelectSharedFontSame(benchmark::State& state)
{
    TFontBenchSetup& s = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(&s.fm->SelectSharedFont(s.record, 16 * 18, false, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SelectSharedFontSame);

// Alternating between N cached fonts (a line with N formats): a search of the cache each time.
void BM_SelectSharedFontAlternating(benchmark::State& state)
{
    TFontBenchSetup& s = Setup();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        s.fm->SelectSharedFont(s.record, 16 * (10 + i), false, nullptr);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&s.fm->SelectSharedFont(s.record, 16 * (10 + i), false, nullptr));
        i = (i + 1) % n;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SelectSharedFontAlternating)->Arg(2)->Arg(8)->Arg(64);

// Making a new shared font (metrics of a face already loaded): what a cache miss costs.
void BM_CreateSharedFont(benchmark::State& state)
{
    TFontBenchSetup& s = Setup();
    int32_t h = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.fm->MakeFontDesc(s.record, ++h));
        if (h > 100000)
            h = 1000;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CreateSharedFont);

} // namespace
