// Typing one character through the command executor, with its undo recording and the post-edit
// update (reflow, caret, scrolling), at page 1 and at page 900 of a generated 1,000-page document in
// one run: a keystroke must cost the same wherever it happens (the ratio near 1) and well under 2 ms.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/services/DocWindow.h"
#include "editing/executor/Executor.h"
#include "editing/undo/UndoStack.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace vel;

// Paragraphs of seven lines of the 240-twip test face: 7,780 of them fill about 1,000 pages.
constexpr int kParagraphs = 7780;

struct TEditBenchDocument {
    std::unique_ptr<TDoc> doc;

    TEditBenchDocument()
    {
        if (!EngineIsUp())
            EngineSetUp();
        TFontManagerOptions options;
        options.enumerateSystemFonts = false;
        SetFontManager(std::make_unique<TFontManager>(options));
        FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(TFixedMetricsSpec {}));
        doc = NewDocWithForm();
        const std::u16string word = u"abcdefg ";
        std::u16string text;
        for (int i = 0; i < 63; ++i)
            text += word;
        for (int i = 0; i < kParagraphs; ++i) {
            TPar* par = i == 0 ? doc->Pars.front().get() : doc->AppendPar(stMain, doc->NewPar());
            par->Content.Clear();
            par->CharCount = 0;
            par->AppendCode(uint8_t(csSize), 24);
            par->AppendText(text);
            par->AppendCode(pcSpecialChar, scParEnd);
            par->ContentChanged();
        }
        doc->SetFlag(mfSectionRangesStale, true);
        Paginate(*doc, 0, 0x7FFFFFFF);
    }
    ~TEditBenchDocument() { FreeLayout(*doc); }
};

// Types one character in the middle of the paragraph's last line through the executor and takes it
// back with Undo; answers the microseconds the typing took, on average. The first keystrokes bring the
// view to the place (as it is while the user types there) and are not counted.
double TypeThroughExecutor(TDoc& doc, int32_t par, int rounds)
{
    const char16_t c = u'x';
    TMemory text;
    text.Append(&c, 2);
    const int32_t offset = doc.ParAt(par)->CharCount - 20;
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc.Form.get());
    constexpr int kWarmUp = 3;
    double total = 0;
    for (int i = 0; i < kWarmUp + rounds; ++i) {
        doc.Caret = { par, offset, 0, 0 };
        const auto start = std::chrono::steady_clock::now();
        doc.ExecuteCommand(dcTypeText, PtrArg(&text));
        if (i >= kWarmUp)
            total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                         .count();
        Undo(doc);
        if (window)
            window->caretCalls.clear();
    }
    return total / rounds;
}

void BM_TypeThroughExecutorAtPage900VsPage1(benchmark::State& state)
{
    TEditBenchDocument bench;
    TDoc& doc = *bench.doc;
    const int32_t early = 4;
    int32_t late = early;
    while (late < doc.ParCount() && PageOfPar(doc, late) < 899)
        ++late;
    double first = 0, far = 0;
    for (auto _ : state) {
        first = TypeThroughExecutor(doc, early, 300);
        far = TypeThroughExecutor(doc, late, 300);
    }
    state.counters["page1_us"] = first;
    state.counters["page900_us"] = far;
    state.counters["ratio"] = first > 0 ? far / first : 0;
    state.counters["page_of_late_par"] = PageOfPar(doc, late);
    state.counters["history"] = UndoHistoryCount(doc);
}
BENCHMARK(BM_TypeThroughExecutorAtPage900VsPage1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
