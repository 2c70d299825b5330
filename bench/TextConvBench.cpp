// Text conversion is on the road of every file read and written.
#include "platform/Rounding.h"
#include "platform/TextConv.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string SampleUtf8(size_t bytes)
{
    // Mixes one-, two- and three-byte UTF-8 sequences, so the decoder keeps changing between
    // sequence lengths.
    const std::string unit = "Straße, café, naïve: 日本語のテキスト and plain ASCII words. ";
    std::string s;
    while (s.size() < bytes)
        s += unit;
    // Only whole units are appended, so no sequence is cut in half; the text may pass the
    // requested size by less than one unit.
    return s;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    const std::string text = SampleUtf8(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vel::Utf8ToUtf16(text));
    // Uses the real length, since the sample may be longer than the argument.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(1 << 12)->Arg(1 << 20);

void BM_CodePage1252RoundTrip(benchmark::State& state)
{
    // Code page 1252 holds é as one byte, so 65,536 characters become 65,536 bytes.
    const std::u16string text(size_t(state.range(0)), u'é');
    for (auto _ : state) {
        const std::string bytes = vel::Utf16ToCodePage(text, 1252);
        benchmark::DoNotOptimize(vel::CodePageToUtf16(bytes, 1252));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CodePage1252RoundTrip)->Arg(1 << 16);

void BM_TwipsToPixels(benchmark::State& state)
{
    int32_t acc = 0;
    for (auto _ : state) {
        for (int32_t t = 0; t < 1000; ++t)
            acc += vel::TwipsToPixels(t * 7, 96) + vel::PixelsToTwips(t, 96);
        benchmark::DoNotOptimize(acc);
    }
    // Two conversions in each of 1,000 inner steps.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_TwipsToPixels);

} // namespace
