// Find All and Replace All of a common word over the generated 1,000-page document and over its first
// 100 pages, plain and with wildcards, through the program's search session (one undo operation per
// Replace All). The cost per page must stay the same from 100 to 1,000 pages (the ratios near 1); the
// goal for a Replace All over 1,000 pages is under 0.5 s. The document is first brought to the state
// an open document is in when the user can search it (its paragraphs analysed and its marks listed,
// as loading and laying out leave them); the first analysis is timed apart (ms_prepare_1000_pages).
// Wall-clock and thread CPU times are both given: the CPU times hold up better on a busy machine. Each
// size runs three times, taking turns, and the counters come from the run of median CPU time.
#include "BenchDocuments.h"

#include "editing/marks/MarkUpkeep.h"
#include "find/FindReplace.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace vel;

// The generated document holds about 50 paragraphs a page.
constexpr int kParsPerPage = 50;

class TQuietUi final : public IFindUi {
public:
    bool Confirm(const std::string&, int) override { return false; }
    void Inform(const std::string&) override { }
};

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The thread's system time and page faults: where a bigger document costs more per page than a small
// one while the work counted in instructions grows with the page count, the difference shows here.
struct TThreadUsage {
    double SysMs = 0;
    long Faults = 0;
};

TThreadUsage ThreadUsage()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return { double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3, u.ru_minflt + u.ru_majflt };
}

struct TRun {
    double Ms = 0;
    double CpuMs = 0;
    double SysMs = 0;
    long Faults = 0;
    double PrepareMs = 0;
    int32_t Hits = 0;
};

// One Find All or Replace All over a fresh document of `pages` pages.
TRun RunOnce(int pages, bool replace, bool wildcards)
{
    TRun run;
    std::unique_ptr<TDoc> doc = bench::MakeThousandPageDocument(pages * kParsPerPage);
    const auto prepare = std::chrono::steady_clock::now();
    BringMarksUpToDate(*doc);
    run.PrepareMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepare).count();
    TQuietUi ui;
    TFindSession session;
    session.SetUi(&ui);
    session.FindText = wildcards ? u"<(f)(ox)>" : u"fox";
    session.ReplaceText = wildcards ? u"\\2\\1" : u"wolf";
    session.Options = wildcards ? uint8_t(foWildcards) : uint8_t(0);
    doc->Caret = TTextPos {};
    const TThreadUsage usage = ThreadUsage();
    const double cpu = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    session.FindOrReplaceAll(*doc, replace, true, run.Hits);
    run.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.CpuMs = ThreadCpuMs() - cpu;
    const TThreadUsage after = ThreadUsage();
    run.SysMs = after.SysMs - usage.SysMs;
    run.Faults = after.Faults - usage.Faults;
    return run;
}

void Measure(benchmark::State& state, bool replace, bool wildcards)
{
    if (!EngineIsUp())
        StartEngine();
    // The two sizes take turns and each gives the run of median CPU time: one run of each swung the
    // per-page ratio between 0.7 and 1.3 on a busy machine while the instructions per page agree
    // within 1 %.
    constexpr int kRuns = 3;
    TRun small, large;
    for (auto _ : state) {
        std::vector<TRun> smalls, larges;
        for (int i = 0; i < kRuns; ++i) {
            smalls.push_back(RunOnce(100, replace, wildcards));
            larges.push_back(RunOnce(1000, replace, wildcards));
        }
        const auto median = [](std::vector<TRun>& runs) {
            std::sort(
                runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.CpuMs < b.CpuMs; });
            return runs[runs.size() / 2];
        };
        small = median(smalls);
        large = median(larges);
    }
    state.counters["ms_100_pages"] = small.Ms;
    state.counters["ms_1000_pages"] = large.Ms;
    state.counters["cpu_ms_100_pages"] = small.CpuMs;
    state.counters["cpu_ms_1000_pages"] = large.CpuMs;
    state.counters["sys_ms_100_pages"] = small.SysMs;
    state.counters["sys_ms_1000_pages"] = large.SysMs;
    state.counters["faults_100_pages"] = double(small.Faults);
    state.counters["faults_1000_pages"] = double(large.Faults);
    state.counters["ms_prepare_1000_pages"] = large.PrepareMs;
    state.counters["us_per_page_100"] = small.Ms * 1000 / 100;
    state.counters["us_per_page_1000"] = large.Ms * 1000 / 1000;
    state.counters["ratio_per_page"] = small.CpuMs > 0 ? (large.CpuMs / 1000) / (small.CpuMs / 100) : 0;
    state.counters["hits_1000"] = large.Hits;
}

void BM_FindAllCommonWord(benchmark::State& state)
{
    Measure(state, false, false);
}
void BM_FindAllCommonWordWildcards(benchmark::State& state)
{
    Measure(state, false, true);
}
void BM_ReplaceAllCommonWord(benchmark::State& state)
{
    Measure(state, true, false);
}
void BM_ReplaceAllCommonWordWildcards(benchmark::State& state)
{
    Measure(state, true, true);
}

BENCHMARK(BM_FindAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindAllCommonWordWildcards)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceAllCommonWordWildcards)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
