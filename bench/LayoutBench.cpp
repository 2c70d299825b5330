// Formatting paragraphs into lines: a whole document of mixed paragraphs, and one edited paragraph
// of a long document, which must cost the same whatever the document's length.
#include "core/EngineStart.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>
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
