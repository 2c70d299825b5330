// Typing through the command executor, with its undo recording and the post-edit update (reflow,
// caret, scrolling), at the start and near the end of a generated 1,000-page document in one run: one
// character at page 1 and page 900; a whole 2,000-character paragraph typed key by key; and deleting a
// range 100 pages long. Each must cost the same wherever it happens (the ratios near 1); a keystroke
// well under 2 ms.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "editing/executor/Executor.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace vel;

struct TEditBenchDocument {
    std::unique_ptr<TDoc> doc;

    TEditBenchDocument()
        : doc(bench::MakeFixedFaceDocument(true))
    {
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
        ExecuteCommand<dcTypeText>(doc, { .Text = &text });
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

// The first paragraph of the page (or the last paragraph when the document is shorter).
int32_t FirstParOfPage(TDoc& doc, int32_t page)
{
    int32_t par = 0;
    while (par + 1 < doc.StoryCounts[stMain] && PageOfPar(doc, par) < page)
        ++par;
    return par;
}

// Types a paragraph of 2,000 characters key by key, as the user would, before the end mark of the
// paragraph (Enter first, so the text becomes a paragraph of its own); answers the milliseconds the
// keystrokes took and takes them all back (the document has no other history).
double TypeParagraphKeyByKey(TDoc& doc, int32_t par)
{
    constexpr int kCharacters = 2000;
    TMemory enter;
    const char16_t cr = u'\r';
    enter.Append(&cr, 2);
    doc.Caret = { par, doc.ParAt(par)->CharCount - 1, 0, 0 };
    ExecuteCommand<dcTypeText>(doc, { .Text = &enter });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCharacters; ++i) {
        const char16_t c = i % 8 == 7 ? u' ' : char16_t(u'a' + i % 7);
        TMemory text;
        text.Append(&c, 2);
        ExecuteCommand<dcTypeText>(doc, { .Text = &text });
    }
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    UndoAll(doc);
    ClearRedoHistory(doc);
    return ms;
}

void BM_TypeParagraphAtEndVsStart(benchmark::State& state)
{
    TEditBenchDocument bench;
    TDoc& doc = *bench.doc;
    const int32_t late = FirstParOfPage(doc, 990);
    double first = 0, far = 0;
    for (auto _ : state) {
        first = TypeParagraphKeyByKey(doc, 2);
        far = TypeParagraphKeyByKey(doc, late);
    }
    state.counters["start_ms"] = first;
    state.counters["end_ms"] = far;
    state.counters["per_key_us"] = far * 1000 / 2000;
    state.counters["ratio"] = first > 0 ? far / first : 0;
}
BENCHMARK(BM_TypeParagraphAtEndVsStart)->Unit(benchmark::kMillisecond)->Iterations(1);

// Deletes the text from `first` to `last` as the user does (the keyboard's deletion) and takes it
// back; answers the milliseconds of the deletion.
double DeleteParagraphs(TDoc& doc, int32_t first, int32_t last)
{
    TTextPos start { first, 10, 0, 0 };
    TTextPos end { last, 10, 0, 0 };
    const auto began = std::chrono::steady_clock::now();
    ExecuteCommand<dcDeleteText>(doc, { .Start = &start, .End = &end, .Flags = dfByUser });
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    Undo(doc);
    return ms;
}

void BM_DeleteHundredPagesAtEndVsStart(benchmark::State& state)
{
    TEditBenchDocument bench;
    TDoc& doc = *bench.doc;
    // The paragraphs are found while the whole document is laid out, before any edit.
    const int32_t early[2] = { FirstParOfPage(doc, 1), FirstParOfPage(doc, 101) };
    const int32_t late[2] = { FirstParOfPage(doc, 880), FirstParOfPage(doc, 980) };
    const int32_t count = doc.ParCount();
    double first = 0, far = 0;
    for (auto _ : state) {
        first = DeleteParagraphs(doc, early[0], early[1]);
        far = DeleteParagraphs(doc, late[0], late[1]);
    }
    if (doc.ParCount() != count)
        state.SkipWithError("Undo did not bring the paragraphs back");
    state.counters["start_ms"] = first;
    state.counters["end_ms"] = far;
    state.counters["pars_start"] = early[1] - early[0];
    state.counters["pars_end"] = late[1] - late[0];
    state.counters["ratio"] = first > 0 ? far / first : 0;
}
BENCHMARK(BM_DeleteHundredPagesAtEndVsStart)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
