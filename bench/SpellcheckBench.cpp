// The background spell check of a generated document read from an RTF file: 500 words a page drawn
// from the system's en_US dictionary (more often the earlier words of the list, as in prose), 1 % of
// them with two letters swapped. The check runs in 10 ms slices, as the main window's timer runs it,
// until the document's state is final (4, misspellings found). Counters: us_per_page (CPU per page,
// target 2,000), max_slice_cpu_ms (target 12), misspelt. BM_BackgroundSpellcheckScaling compares the
// 1,000-page check with the 100-page one (target 8-12x), the two checked in turn. Beside it: Hunspell alone
// on the same words (ns_per_word, target 500), a keystroke at page 1,000 while the check runs against the
// same with checking off (within 1.2x; see there), and the suggestions of a misspelt word (median_ms, target
// under 100).
#include "DictionaryText.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "document/text/SpellState.h"
#include "editing/input/TypedInput.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellEngine.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace vel;

double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void SetUpSpelling()
{
    if (!EngineIsUp())
        StartEngine();
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vel-spell-bench-folder";
    auto manager = std::make_unique<TSpellcheckManager>(
        std::vector<std::filesystem::path> { folder, SystemDictionaryFolder() });
    manager->ScanSpellcheckers();
    SetSpellcheckManager(std::move(manager));
    ApplySpellingOptions(0x1F0);
    // The dictionary is loaded once, before anything is timed.
    SpellcheckManager().FindSpellchecker(1033);
}

TDoc& Document(int pages)
{
    // The documents live until the program ends (their layout would outlive the engine's services
    // if they were freed at exit).
    static std::map<int, TDoc*> docs;
    TDoc*& doc = docs[pages];
    if (!doc) {
        SetUpSpelling();
        doc = NewDocWithForm().release();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = bench::DictionaryProseRtf(pages);
        LoadDocument(*doc, options, DefaultLoadFlags(*doc));
        std::filesystem::remove(options.FileName);
        PaginateToEnd(*doc);
    }
    return *doc;
}

void BM_BackgroundSpellcheck(benchmark::State& state)
{
    const int pages = int(state.range(0));
    TDoc& doc = Document(pages);
    double cpu = 0, maxSlice = 0, maxSliceCpu = 0;
    int misspelt = 0;
    // One pass before timing: the document's text and the engine's tables are warm, as they are
    // once the program has shown the document. The document's first pass runs in the window's
    // slices too: its longest slice is that of a first check, whose caches start empty and grow.
    static std::map<int, double> firstPassMaxSliceCpu;
    if (!firstPassMaxSliceCpu.count(pages)) {
        double longest = 0;
        TDocSpelling& s = DocSpelling(doc);
        s.State = 5;
        s.BackgroundPar = s.BackgroundOffset = 0;
        for (bool more = true; more;) {
            const double c0 = ThreadCpuSeconds();
            more = SpellcheckBackgroundSlice(doc, kBackgroundSliceMs);
            longest = std::max(longest, (ThreadCpuSeconds() - c0) * 1e3);
        }
        firstPassMaxSliceCpu[pages] = longest;
    } else {
        SpellcheckWholeDocument(doc);
    }
    for (auto _ : state) {
        // A fresh generation: every paragraph and every word is checked again, with empty caches.
        SpellcheckManager().InvalidateResults();
        TDocSpelling& s = DocSpelling(doc);
        s.State = 5;
        s.BackgroundPar = s.BackgroundOffset = 0;
        s.MisspellingsFound = s.OtherFindings = false;
        const double start = CpuSeconds();
        bool more = true;
        while (more) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuSeconds();
            more = SpellcheckBackgroundSlice(doc, kBackgroundSliceMs);
            maxSliceCpu = std::max(maxSliceCpu, (ThreadCpuSeconds() - c0) * 1e3);
            maxSlice = std::max(maxSlice,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        cpu += CpuSeconds() - start;
        if (s.State != 4)
            state.SkipWithError("the check did not end with misspellings found");
    }
    for (const auto& par : doc.Pars) {
        bool extra = false;
        misspelt += int(GetMisspellings(*par, extra).size());
    }
    state.counters["us_per_page"] = cpu / double(state.iterations()) / pages * 1e6;
    state.counters["max_slice_ms"] = maxSlice;
    // Wall time counts the moments another process had the processor; CPU time is the slice's own.
    state.counters["max_slice_cpu_ms"] = maxSliceCpu;
    state.counters["first_pass_max_slice_cpu_ms"] = firstPassMaxSliceCpu[pages];
    state.counters["misspelt"] = misspelt;
}
// Five repetitions of three checks each: the median of the repetitions is the figure to state on a
// shared machine (us_per_page is processor time; max_slice_cpu_ms the longest slice's).
BENCHMARK(BM_BackgroundSpellcheck)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One check of the whole document from its start in the window's slices, as above; the thread's
// processor time in seconds. `emptyCaches` also forgets the words the checker found correct.
double CheckOnce(TDoc& doc, bool emptyCaches)
{
    if (emptyCaches)
        SpellcheckManager().InvalidateResults();
    else
        SetSpellGeneration(SpellGeneration() + 1);
    TDocSpelling& s = DocSpelling(doc);
    s.State = 5;
    s.BackgroundPar = s.BackgroundOffset = 0;
    s.MisspellingsFound = s.OtherFindings = false;
    const double start = ThreadCpuSeconds();
    while (SpellcheckBackgroundSlice(doc, kBackgroundSliceMs)) { }
    return ThreadCpuSeconds() - start;
}

// The 1,000-page check against the 100-page one. The two are checked in turn, so that both meet the
// same load on a shared machine (run one after the other, a minute apart, they met different loads).
// ratio: the medians' ratio of the checks with empty caches, as above. A check with empty caches
// also looks each different word up in the dictionary once: about 11,000 words in 100 pages, 22,000
// in 1,000 (of a list of 20,000 and their typos). ratio_words_known: the same with the words found
// correct already known, the part that grows with the text alone.
void BM_BackgroundSpellcheckScaling(benchmark::State& state)
{
    TDoc& small = Document(100);
    TDoc& large = Document(1000);
    SpellcheckWholeDocument(small);
    SpellcheckWholeDocument(large);
    std::vector<double> fresh100, fresh1000, known100, known1000;
    for (auto _ : state) {
        fresh100.push_back(CheckOnce(small, true));
        fresh1000.push_back(CheckOnce(large, true));
        known100.push_back(CheckOnce(small, false));
        known1000.push_back(CheckOnce(large, false));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["us_per_page_100"] = median(fresh100) / 100 * 1e6;
    state.counters["us_per_page_1000"] = median(fresh1000) / 1000 * 1e6;
    state.counters["ratio"] = median(fresh1000) / median(fresh100);
    state.counters["ratio_words_known"] = median(known1000) / median(known100);
}
BENCHMARK(BM_BackgroundSpellcheckScaling)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_HunspellAlone(benchmark::State& state)
{
    SetUpSpelling();
    std::string error;
    const std::unique_ptr<TSpellEngine> engine = TSpellEngine::Open(
        SystemDictionaryFolder() / "en_US.aff", SystemDictionaryFolder() / "en_US.dic", error);
    std::vector<std::u16string> words;
    for (const std::string& w : bench::DictionaryProse(20))
        words.emplace_back(w.begin(), w.end());
    int wrong = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        for (const std::u16string& w : words)
            wrong += !engine->Spell(w);
        cpu += CpuSeconds() - start;
    }
    benchmark::DoNotOptimize(wrong);
    state.counters["ns_per_word"] = cpu / (double(state.iterations()) * double(words.size())) * 1e9;
}
BENCHMARK(BM_HunspellAlone)->Unit(benchmark::kMillisecond);

// Writes to random places of a large array for `ms` milliseconds: what any other work done just
// before a keystroke leaves in the processor's caches.
void ThrashCaches(int64_t ms)
{
    static std::vector<uint64_t> block(size_t(8) << 20);
    const auto start = std::chrono::steady_clock::now();
    uint64_t i = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
        for (int k = 0; k < 4096; ++k) {
            i = i * 6364136223846793005ull + 1442695040888963407ull;
            block[size_t(i >> 40) % block.size()] += uint64_t(k);
        }
    benchmark::DoNotOptimize(block.data());
}

// When the key of the mid-slice modes arrives: the slice's probe sees it waiting from then on.
std::chrono::steady_clock::time_point gKeyArrives;
bool KeyWaiting()
{
    return std::chrono::steady_clock::now() >= gKeyArrives;
}

// A keystroke at page 1,000 (typed and taken back): 0 with checking off, 1 while the background
// check is under way (a 10 ms slice before each key, as the main window's timer runs them), 2 with
// checking on and the check finished, 3 with checking off after 10 ms of unrelated memory work
// before each key (what the caches alone cost the keystroke); 4 and 5 with the key arriving while
// a slice over words not checked yet runs (at points spread over its 10 ms), 4 with the slice giving way to
// the waiting key as in the main window, 5 with the slice running its whole budget: key_us then counts from
// the key's arrival to the caret, the wait for the slice included. key_us is the median keystroke, key_cpu_us
// its median CPU time (the figures for a loaded machine), key_mean_us the mean.
void BM_KeystrokeAtPage1000(benchmark::State& state)
{
    const int mode = int(state.range(0));
    TDoc& doc = Document(1000);
    ApplySpellingOptions(mode == 1 || mode == 2 || mode >= 4 ? 0x1F0 : 0x170);
    if (mode == 2)
        SpellcheckWholeDocument(doc);
    const int32_t par = int32_t(doc.Pars.size()) - 3;
    MoveCaret(doc, { par, 40, 0, 0 }, 0);
    TDocSpelling& s = DocSpelling(doc);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        if (mode == 1) {
            // The check stands halfway through the document, as it does while the user types.
            s.State = 5;
            s.BackgroundPar = int32_t(doc.Pars.size()) / 2;
            SpellcheckBackgroundSlice(doc, kBackgroundSliceMs);
        }
        if (mode == 3)
            ThrashCaches(kBackgroundSliceMs);
        auto t0 = std::chrono::steady_clock::now();
        if (mode == 4 || mode == 5) {
            s.State = 5;
            s.BackgroundPar = int32_t(doc.Pars.size()) / 2;
            s.BackgroundOffset = 0;
            // Words not checked yet ahead of it, more than one slice gets through.
            for (size_t p = doc.Pars.size() / 2; p < std::min(doc.Pars.size(), doc.Pars.size() / 2 + 1500);
                 ++p)
                ResetSpellState(*doc.Pars[p]);
            const auto sliceStart = std::chrono::steady_clock::now();
            gKeyArrives = sliceStart + std::chrono::microseconds((wall.size() * 7919) % 10000);
            const TSpellingYieldProbe before = SetSpellingYieldProbe(mode == 4 ? &KeyWaiting : nullptr);
            SpellcheckBackgroundSlice(doc, kBackgroundSliceMs);
            SetSpellingYieldProbe(before);
            // A slice that ended before the key came: the key then finds the program idle.
            while (std::chrono::steady_clock::now() < gKeyArrives) { }
            t0 = gKeyArrives;
        }
        const double c0 = ThreadCpuSeconds();
        TypeCharacter(doc, u'x');
        cpu.push_back((ThreadCpuSeconds() - c0) * 1e6);
        wall.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        Undo(doc);
    }
    double total = 0;
    for (double t : wall)
        total += t;
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["key_us"] = wall.empty() ? 0 : wall[wall.size() / 2];
    state.counters["key_cpu_us"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    state.counters["key_mean_us"] = wall.empty() ? 0 : total / double(wall.size());
    ApplySpellingOptions(0x1F0);
}
BENCHMARK(BM_KeystrokeAtPage1000)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

void BM_Suggestions(benchmark::State& state)
{
    SetUpSpelling();
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
    std::vector<std::u16string> typos;
    for (const std::string& w : bench::DictionaryProse(4)) {
        if (w.size() > 4 && typos.size() < 40) {
            std::string t = w;
            std::swap(t[1], t[2]);
            if (t != w)
                typos.emplace_back(t.begin(), t.end());
        }
    }
    std::vector<double> times;
    for (auto _ : state) {
        for (const std::u16string& w : typos) {
            std::vector<std::u16string> s;
            const auto t0 = std::chrono::steady_clock::now();
            checker->CheckWord(w, false, &s, 1033);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}
BENCHMARK(BM_Suggestions)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
