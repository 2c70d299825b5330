// Reading RTF: a generated document of about 10 MB (paragraphs of formatted text with font changes,
// hexadecimal and Unicode escapes, groups and skipped destinations), loaded from memory.
#include "core/EngineStart.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/Engine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string MakeRtf(size_t targetSize)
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

void BM_RtfRead10MB(benchmark::State& state)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    const std::string rtf = MakeRtf(10u << 20);
    vel::TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    for (auto _ : state) {
        auto doc = vel::NewDocWithoutForm();
        vel::TDocOpeningOptions options;
        options.Source = 1;
        options.Format = 0;
        options.Block = &block;
        vel::TLoadFlags flags;
        benchmark::DoNotOptimize(vel::LoadDocument(*doc, options, flags));
        benchmark::DoNotOptimize(doc->ParCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_RtfRead10MB)->Unit(benchmark::kMillisecond);

} // namespace
