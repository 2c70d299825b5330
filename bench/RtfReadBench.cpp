// Reading RTF: the whole load of a document from memory, as doctool and the program open a file
// (reading, the after-load passes and list numbering; process start-up is not part of it).
// BM_RtfReadLongDocument reads the generated long document of BenchDocuments.h (1,000 pages of
// headings, styled runs, lists, tables and notes, about 3.8 MB); BM_RtfRead10MB reads plain
// paragraphs of formatted text for comparison. Both report the rate as "MB" per second in decimal
// megabytes of RTF (beside the library's bytes_per_second in binary megabytes), over the process's
// CPU time, so that other work on a shared machine does not lower it; the Time column is real time.
#include "BenchDocuments.h"

#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string MakeSimpleRtf(size_t targetSize)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                      "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n";
    const std::string par = "\\pard\\plain\\f0\\fs24 The quick brown fox jumps over the lazy dog, "
                            "{\\b bold words} and {\\i\\f1 italic words}, caf\\'e9 na\\'efve "
                            "\\u8364?\\u8212? {\\*\\bkmkstart mark}text{\\*\\bkmkend mark} and more plain "
                            "text to make a paragraph of ordinary length for a letter.\\par\n";
    while (rtf.size() < targetSize)
        rtf += par;
    rtf += "}";
    return rtf;
}

// Loads the RTF text once per iteration into a new document, opened whole as doctool opens a file.
void LoadRtfLoop(benchmark::State& state, const std::string& rtf)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    vel::TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    int32_t pars = 0;
    for (auto _ : state) {
        auto doc = vel::NewDocWithoutForm();
        vel::TDocOpeningOptions options;
        options.Source = 1;
        options.Format = 0;
        options.Block = &block;
        vel::TLoadFlags flags = vel::DefaultLoadFlags(*doc);
        flags.CompleteDocument = true;
        flags.WorkDocument = true;
        block.Seek(0);
        if (!vel::LoadDocument(*doc, options, flags)) {
            state.SkipWithError("the document did not load");
            break;
        }
        pars = doc->ParCount();
        benchmark::DoNotOptimize(pars);
        // Freeing the document is not part of opening it.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
    state.counters["MB"]
        = benchmark::Counter(double(rtf.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["paragraphs"] = pars;
    state.counters["size_MB"] = double(rtf.size()) / 1e6;
}

void BM_RtfReadLongDocument(benchmark::State& state)
{
    static const std::string rtf = vel::bench::MakeLongRtf(1000);
    LoadRtfLoop(state, rtf);
}
BENCHMARK(BM_RtfReadLongDocument)->Unit(benchmark::kMillisecond);

void BM_RtfRead10MB(benchmark::State& state)
{
    static const std::string rtf = MakeSimpleRtf(10u << 20);
    LoadRtfLoop(state, rtf);
}
BENCHMARK(BM_RtfRead10MB)->Unit(benchmark::kMillisecond);

} // namespace
