// Reading ODT: the benchmarks' long document (BenchDocumentsRtf.h, 1,000 pages of headings, styled
// runs, lists, tables and notes) saved once as ODT by LibreOffice (a private profile, before the
// runs), then loaded from memory through the load method as doctool and the program open a file:
// reading, the after-load passes and list numbering. Reported as "MB" per second in decimal
// megabytes of package over the process's CPU time; the Time column is real time. Without
// LibreOffice the benchmark is skipped with a message.
#include "BenchDocumentsRtf.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The long document as LibreOffice saves it as ODT; empty when LibreOffice is missing or failed.
std::string LongOdt(std::string& error)
{
    const fs::path soffice = vel::test::FindSoffice();
    if (soffice.empty()) {
        error = "LibreOffice (soffice) was not found: install libreoffice-writer-nogui";
        return {};
    }
    const fs::path folder = vel::PrivateTempFolder() / "odt-read-bench";
    fs::create_directories(folder);
    const fs::path rtf = folder / "long.rtf";
    {
        std::ofstream out(rtf, std::ios::binary | std::ios::trunc);
        out << vel::bench::MakeLongRtf(1000);
    }
    const std::vector<std::string> argv = { soffice.string(), "--headless", "--norestore", "--nologo",
        "--nodefault", "--nolockcheck", "-env:UserInstallation=" + vel::test::FileUrl(folder / "profile"),
        "--convert-to", "odt", "--outdir", folder.string(), rtf.string() };
    const vel::test::TProcessResult run
        = vel::test::RunProcess(argv, std::chrono::seconds(900), folder / "soffice.log");
    std::ifstream in(folder / "long.odt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!run.started || run.stalled || run.exitStatus != 0 || bytes.str().empty())
        error = "LibreOffice did not save the long document as ODT";
    return bytes.str();
}

void BM_OdtReadLongDocument(benchmark::State& state)
{
    static std::string error;
    static const std::string odt = LongOdt(error);
    if (odt.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!vel::EngineIsUp())
        vel::StartEngine();
    vel::TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(odt.data()), odt.size()));
    int32_t pars = 0;
    for (auto _ : state) {
        auto doc = vel::NewDocWithoutForm();
        vel::TDocOpeningOptions options;
        options.Source = 1;
        options.Format = 3;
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
        // Freeing the document is not part of opening it.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(odt.size()));
    state.counters["MB"]
        = benchmark::Counter(double(odt.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["paragraphs"] = pars;
    state.counters["size_MB"] = double(odt.size()) / 1e6;
}
BENCHMARK(BM_OdtReadLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
