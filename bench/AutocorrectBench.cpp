// AutoCorrect's cost where users feel it. A space typed after "teh" at page 1,000 (the word replaced
// by "the" and taken back) against a plain space with AutoCorrect off: key_us (wall clock) and
// key_cpu_us (thread CPU time) within 1.3x. The AutoCorrect command over a 100-page and a 1,000-page
// document once AutoCorrect All has made its changes: a second pass changes nothing, and its time per
// stop (us_per_stop, target 20) and the 1,000 against 100 pages ratio (8-12x) show that a stop costs
// the same anywhere.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "editing/autocorrect/AutocorrectPass.h"
#include "editing/input/TypedInput.h"
#include "editing/undo/UndoStack.h"
#include "proofing/autocorrect/LangOptions.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>

namespace {

using namespace vel;

double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Answers AutoCorrect All to the first question; nothing after that is asked.
class TAllPrompt final : public IAutocorrectPrompt {
public:
    void BeginPass() override { }
    void EndPass() override { }
    int Ask(const std::u16string&, const std::u16string&, int32_t, bool modeless) override
    {
        return modeless ? 0 : aaAutocorrectAll;
    }
};

// A generated document of the pages, after AutoCorrect All when asked.
TDoc& PassDocument(int pages, bool corrected)
{
    // Kept until the process ends: a document must not be freed after the engine has stopped.
    static auto* docs = new std::map<int, std::unique_ptr<TDoc>>;
    auto& doc = (*docs)[pages * 2 + (corrected ? 1 : 0)];
    if (!doc) {
        if (!EngineIsUp())
            StartEngine();
        doc = bench::MakeThousandPageDocument(pages * 50);
        if (!corrected)
            return *doc;
        static TAllPrompt prompt;
        SetAutocorrectPrompt(&prompt);
        AutocorrectFlags() = 0x1BFF;
        MoveCaret(*doc, { 0, 0, 0, 0 }, 0);
        AutocorrectSelection(*doc);
        SetAutocorrectPrompt(nullptr);
    }
    return *doc;
}

// The generated 1,000-page document in a (headless) window, laid out to its end: typing is recorded
// for undo and followed by the caret's update, as in the program.
TDoc& TypingDocument()
{
    static TDoc* doc = nullptr;
    if (!doc) {
        if (!EngineIsUp())
            StartEngine();
        doc = bench::MakeThousandPageDocument(50000, true).release();
        PaginateToEnd(*doc);
    }
    return *doc;
}

void BM_AutocorrectSpaceAtPage1000(benchmark::State& state)
{
    // 0 AutoCorrect off, 1 every option, 2 replacements alone.
    const int64_t mode = state.range(0);
    TDoc& doc = TypingDocument();
    const uint32_t flags = AutocorrectFlags();
    AutocorrectFlags() = mode == 1 ? 0x1BFF
        : mode == 2                ? (afAsYouType | afReplaceText)
                                   : (0x1BFF & ~afAsYouType);
    const int32_t par = int32_t(doc.Pars.size()) - 3;
    const int32_t length = doc.Pars[size_t(par)]->CharCount;
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        // Inside a paragraph, after a word: the replacement alone, no sentence start.
        MoveCaret(doc, { par, 0, 0, 0 }, 0);
        for (const char16_t c : std::u16string(u"x teh"))
            TypeCharacter(doc, c);
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        TypeCharacter(doc, u' ');
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuSeconds += ThreadCpuSeconds() - cpu0;
        UndoAll(doc);
        // The shared document keeps no history of this benchmark.
        ClearRedoHistory(doc);
        // Every round types into the same paragraph.
        if (doc.Pars[size_t(par)]->CharCount != length) {
            state.SkipWithError("Undo did not bring the paragraph back");
            break;
        }
    }
    state.counters["key_us"] = seconds / double(state.iterations()) * 1e6;
    // The same in CPU time of the thread, which a busy machine disturbs less.
    state.counters["key_cpu_us"] = cpuSeconds / double(state.iterations()) * 1e6;
    AutocorrectFlags() = flags;
}
BENCHMARK(BM_AutocorrectSpaceAtPage1000)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

void BM_AutocorrectPassUnchanged(benchmark::State& state)
{
    TDoc& doc = PassDocument(int(state.range(0)), true);
    TAllPrompt prompt;
    SetAutocorrectPrompt(&prompt);
    TAutocorrectPassResult result;
    for (auto _ : state) {
        MoveCaret(doc, { 0, 0, 0, 0 }, 0);
        result = AutocorrectSelection(doc);
    }
    SetAutocorrectPrompt(nullptr);
    state.counters["changes"] = result.Changes;
    state.counters["stops"] = double(result.Stops);
    state.counters["us_per_stop"]
        = benchmark::Counter(double(result.Stops) * double(state.iterations()) / 1e6,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutocorrectPassUnchanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
