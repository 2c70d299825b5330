// Formatting paragraphs into lines: a whole document of mixed paragraphs, one edited paragraph of a
// long document, which must cost the same whatever the document's length, and long paragraphs against
// short ones, whose characters must cost the same whatever the paragraph's length.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/lines/ZoomWidths.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace vel;

const std::u16string kWords[] = { u"The", u"quick", u"brown", u"fox", u"jumps", u"over", u"the", u"lazy",
    u"dog,", u"0123456789", u"times;", u"Ärger", u"über", u"Öl.", u"typesetting", u"a", u"paragraph" };

// Paragraphs of 20 to 120 words with format changes, tabs and the odd line break.
void FillParagraph(TPar& par, int seed)
{
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csSize), 20 + (seed % 4) * 2);
    const int words = 20 + (seed * 37) % 100;
    for (int w = 0; w < words; ++w) {
        if (w % 17 == 5)
            par.AppendCode(uint8_t(csBold), (w / 17) % 2);
        if (w % 29 == 7)
            par.AppendCode(pcSpecialChar, scTab);
        par.AppendText(kWords[(seed + w * 7) % std::size(kWords)]);
        if (w % 41 == 40)
            par.AppendCode(pcSpecialChar, scLineBreak);
        else
            par.AppendText(u" ");
    }
    par.AppendCode(pcSpecialChar, scParEnd);
    par.Format.Set(ppAlignment, seed % 4);
    par.ContentChanged();
}

struct TLayoutBenchDoc {
    std::unique_ptr<TDoc> doc;
    explicit TLayoutBenchDoc(int count)
    {
        if (!EngineIsUp())
            StartEngine();
        doc = NewDocWithoutForm();
        FillParagraph(*doc->Pars[0], 0);
        for (int i = 1; i < count; ++i) {
            doc->AppendPar(stMain, doc->NewPar());
            FillParagraph(*doc->Pars.back(), i);
        }
    }
};

constexpr int32_t kWidth = 9360; // 6.5 inches

void FormatTenThousandParagraphs(benchmark::State& state)
{
    TLayoutBenchDoc d(10000);
    // Analysis (fallback fonts, flags) happens once per content change; it is not layout's cost.
    for (const auto& par : d.doc->Pars)
        par->Analyze();
    for (auto _ : state)
        for (const auto& par : d.doc->Pars)
            FormatPar(*par, 0, kWidth);
    state.SetItemsProcessed(state.iterations() * int64_t(d.doc->Pars.size()));
    state.counters["per_paragraph"]
        = benchmark::Counter(double(state.iterations()) * double(d.doc->Pars.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FormatTenThousandParagraphs)->Unit(benchmark::kMillisecond);

// One paragraph in the middle is edited (a word typed at its end) and formatted again from its line
// of the edit; the others keep their lines.
void ReformatEditedParagraph(benchmark::State& state)
{
    TLayoutBenchDoc d(int(state.range(0)));
    for (const auto& par : d.doc->Pars)
        FormatPar(*par, 0, kWidth);
    TPar& par = *d.doc->Pars[d.doc->Pars.size() / 2];
    FillParagraph(par, 7);
    FormatPar(par, 0, kWidth);
    int i = 0;
    for (auto _ : state) {
        FillParagraph(par, 7 + (i++ % 2));
        FormatPar(par, 0, kWidth);
        benchmark::DoNotOptimize(par.Lines.size());
    }
}
BENCHMARK(ReformatEditedParagraph)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The layout share of an edit: the edited paragraph formatted again once its content is analysed.
void ReformatAnalysedParagraph(benchmark::State& state)
{
    TLayoutBenchDoc d(int(state.range(0)));
    for (const auto& par : d.doc->Pars)
        FormatPar(*par, 0, kWidth);
    TPar& par = *d.doc->Pars[d.doc->Pars.size() / 2];
    FillParagraph(par, 7);
    FormatPar(par, 0, kWidth);
    for (auto _ : state) {
        FormatPar(par, 0, kWidth);
        benchmark::DoNotOptimize(par.Lines.size());
    }
}
BENCHMARK(ReformatAnalysedParagraph)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A paragraph of `chars` characters with the same mix of format changes every time: a size, bold and
// italic switched on and off, tabs, the odd line break. Only the length differs between two calls.
void FillParagraphOfLength(TPar& par, int32_t chars)
{
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csSize), 22);
    for (int w = 0; par.CharCount < chars - 1; ++w) {
        if (w % 17 == 5)
            par.AppendCode(uint8_t(csBold), (w / 17) % 2);
        if (w % 23 == 11)
            par.AppendCode(uint8_t(csItalic), (w / 23) % 2);
        if (w % 29 == 7)
            par.AppendCode(pcSpecialChar, scTab);
        const std::u16string& word = kWords[size_t(w * 7) % std::size(kWords)];
        const int32_t room = chars - 1 - par.CharCount;
        par.AppendText(std::u16string_view(word).substr(0, size_t(room)));
        if (par.CharCount >= chars - 1)
            break;
        if (w % 41 == 40)
            par.AppendCode(pcSpecialChar, scLineBreak);
        else
            par.AppendText(u" ");
    }
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    par.Analyze();
}

// What laying out a paragraph costs: breaking it into lines, then the per-character widths at the
// zoom that painting, the caret and hit testing take from every line.
void FormatAndMeasure(TPar& par)
{
    FormatPar(par, 0, kWidth);
    for (TLine* line : par.Lines)
        BuildLines(*line);
}

struct TLengthBenchDoc {
    std::unique_ptr<TDoc> doc;
    TLengthBenchDoc(int32_t shortChars, int32_t longChars)
    {
        if (!EngineIsUp())
            StartEngine();
        doc = NewDocWithoutForm();
        FillParagraphOfLength(*doc->Pars[0], shortChars);
        doc->AppendPar(stMain, doc->NewPar());
        FillParagraphOfLength(*doc->Pars.back(), longChars);
    }
    TPar& Short() { return *doc->Pars[0]; }
    TPar& Long() { return *doc->Pars[1]; }
};

// One paragraph of the given length formatted and measured; the rate is per character.
void FormatParagraphOfLength(benchmark::State& state)
{
    const int32_t chars = int32_t(state.range(0));
    TLengthBenchDoc d(chars, chars);
    for (auto _ : state) {
        FormatAndMeasure(d.Long());
        benchmark::DoNotOptimize(d.Long().Lines.size());
    }
    state.counters["per_char"] = benchmark::Counter(double(state.iterations()) * double(d.Long().CharCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FormatParagraphOfLength)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 100,000-character paragraph and a 1,000-character one of the same mix, timed in the same run: the
// cost per character of each (nanoseconds) and how many times dearer a character of the long one is.
// Layout that rescans a paragraph from its start for each character or line shows here as a ratio far
// above 1.
void LongParagraphCostRatio(benchmark::State& state)
{
    constexpr int32_t kShortChars = 1000, kLongChars = 100000;
    TLengthBenchDoc d(kShortChars, kLongChars);
    // Processor time of this thread: on a busy machine the wall clock mostly measures the others.
    auto now = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    double longTime = 0, shortTime = 0;
    for (auto _ : state) {
        const double t0 = now();
        FormatAndMeasure(d.Long());
        const double t1 = now();
        for (int i = 0; i < kLongChars / kShortChars; ++i)
            FormatAndMeasure(d.Short());
        const double t2 = now();
        longTime += t1 - t0;
        shortTime += t2 - t1;
    }
    const double chars = double(state.iterations()) * kLongChars;
    const double longNs = longTime / chars;
    const double shortNs = shortTime / chars;
    state.counters["long_ns_per_char"] = longNs;
    state.counters["short_ns_per_char"] = shortNs;
    state.counters["ratio"] = shortNs > 0 ? longNs / shortNs : 0;
}
BENCHMARK(LongParagraphCostRatio)->Unit(benchmark::kMillisecond);

} // namespace
