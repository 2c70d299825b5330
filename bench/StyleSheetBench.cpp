// The effective format of a style is computed whenever a paragraph's style is applied or shown, so it
// runs very often. Its cost should grow with the depth of the based-on chain, not with the size of
// the sheet: the 8-deep chain in a 1,000-style sheet is compared with the same chain in a 40-style
// sheet, and both with a style that has no parent. Name look-ups scan the sheet, so they are measured
// over both sizes too.
#include "document/styles/StyleList.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vel;

// Styles 0..depth-1 form one chain (each based on the previous); the rest are based on style 0.
void BuildChainSheet(TStyleList& list, int count, int depth)
{
    for (int i = 0; i < count; ++i) {
        TStyle& s = list.AddStyle();
        s.Name = u"Style " + std::u16string(1, char16_t(u'A' + i % 26))
            + std::u16string(size_t(i / 26 + 1), u'x');
        s.DisplayName = s.Name;
        s.BasedOn = i == 0 ? -1 : (i < depth ? i - 1 : 0);
        s.CharFormat[csSize] = 20 + i % 7;
        s.ParFormat.Set(ppLeftIndent, 100 * (i % 5));
        s.ParFormat.Set(ppFirstIndent, i % 2 ? -120 : 0);
    }
}

void BM_EffectiveFormat(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int depth = int(state.range(1));
    TStyleList list;
    BuildChainSheet(list, count, depth);
    const TStyle& style = list[depth - 1];
    TCharFormat chr;
    TParFormat par;
    for (auto _ : state) {
        style.GetEffectiveFormat(&chr, &par);
        benchmark::DoNotOptimize(chr);
        benchmark::DoNotOptimize(par);
    }
}
BENCHMARK(BM_EffectiveFormat)->Args({ 40, 1 })->Args({ 40, 8 })->Args({ 1000, 8 });

void BM_FindByName(benchmark::State& state)
{
    TStyleList list;
    BuildChainSheet(list, int(state.range(0)), 1);
    const std::u16string name = list[0].Name; // the scan runs from the end, so the first is the worst case
    for (auto _ : state)
        benchmark::DoNotOptimize(list.FindByName(name));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindByName)->Arg(40)->Arg(1000)->Complexity();

} // namespace
