// Loading and saving extreme documents through files, the way a user opens and saves them: one
// paragraph of 2 MB and of 20 MB, 100,000 and 1,000,000 short paragraphs, and 1,000,000 paragraphs
// of one digit (a 6 MB file), each read from an RTF file by the load method and written back to an
// RTF file. The cost must grow linearly with the input: the larger case of a pair takes ten times
// the smaller one's time (compare bytes_per_second of the two), and the memory the program holds at
// its peak stays under 20 bytes per input byte (counter heap_per_input_byte, from the allocation
// count of operator new).
#include "core/EngineStart.h"
#include "document/doc/Doc.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

// ---- the allocation count: every operator new and delete of the program keeps a running total of
// the bytes in use and of its peak since the last reset.

namespace {

std::atomic<int64_t> gInUse { 0 };
std::atomic<int64_t> gPeak { 0 };

void* CountedAlloc(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t now = gInUse.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed)
        + int64_t(malloc_usable_size(p));
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
    return p;
}

void CountedFree(void* p) noexcept
{
    if (!p)
        return;
    gInUse.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return CountedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    CountedFree(p);
}

namespace {

using namespace vel;

void EnsureEngine()
{
    static const bool up = [] {
        if (!EngineIsUp())
            StartEngine();
        return true;
    }();
    (void)up;
}

// One paragraph of plain words, `bytes` long.
std::string OneParagraphRtf(size_t bytes)
{
    static const char* const kWords[]
        = { "alpha ", "beta ", "gamma ", "delta ", "word ", "text ", "letter " };
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard ";
    rtf.reserve(bytes + 64);
    for (size_t i = 0; rtf.size() < bytes; ++i)
        rtf += kWords[(i * 7 + i / 3) % std::size(kWords)];
    rtf += "\\par}";
    return rtf;
}

// `count` short paragraphs of the kind a list of names or a log has.
std::string ShortParagraphsRtf(int count)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    rtf.reserve(size_t(count) * 36 + 64);
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "Short paragraph number %07d.\\par\n", i);
        rtf += line;
    }
    rtf += "}";
    return rtf;
}

// `count` paragraphs of one digit each: six bytes of RTF a paragraph, so that the cost of the
// paragraph itself, not of its text, decides the memory per input byte.
std::string OneDigitParagraphsRtf(int count)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    rtf.reserve(size_t(count) * 6 + 64);
    for (int i = 0; i < count; ++i) {
        rtf += char('0' + i % 10);
        rtf += "\\par\n";
    }
    rtf += "}";
    return rtf;
}

void LoadAndSave(benchmark::State& state, const std::string& rtf)
{
    EnsureEngine();
    const std::filesystem::path in = PrivateTempFolder() / "large-document-bench.rtf";
    const std::filesystem::path out = PrivateTempFolder() / "large-document-bench-saved.rtf";
    std::ofstream(in, std::ios::binary).write(rtf.data(), std::streamsize(rtf.size()));
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t base = gInUse.load();
        gPeak.store(base);
        {
            auto doc = NewDocWithoutForm();
            TDocOpeningOptions open;
            open.Format = 7;
            open.FileName = in;
            TLoadFlags flags = DefaultLoadFlags(*doc);
            flags.CompleteDocument = true;
            if (!LoadDocument(*doc, open, flags)) {
                state.SkipWithError("the document could not be loaded");
                break;
            }
            TDocSavingOptions save;
            save.Destination = 0;
            save.Format = 0;
            save.Flags = 1; // a copy: the document keeps its own file
            save.Range = MainTextRange(*doc);
            save.FileName = out;
            if (SaveDocument(*doc, save) != srOk) {
                state.SkipWithError("the document could not be saved");
                break;
            }
        }
        peak = std::max(peak, gPeak.load() - base);
    }
    std::error_code ec;
    std::filesystem::remove(in, ec);
    std::filesystem::remove(out, ec);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
    state.counters["input_MB"] = double(rtf.size()) / (1 << 20);
    state.counters["heap_per_input_byte"] = double(peak) / double(rtf.size());
}

void BM_LoadSaveOneParagraph(benchmark::State& state)
{
    LoadAndSave(state, OneParagraphRtf(size_t(state.range(0)) << 20));
}
BENCHMARK(BM_LoadSaveOneParagraph)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadSaveShortParagraphs(benchmark::State& state)
{
    LoadAndSave(state, ShortParagraphsRtf(int(state.range(0))));
}
BENCHMARK(BM_LoadSaveShortParagraphs)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LoadSaveOneDigitParagraphs(benchmark::State& state)
{
    LoadAndSave(state, OneDigitParagraphsRtf(int(state.range(0))));
}
BENCHMARK(BM_LoadSaveOneDigitParagraphs)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
