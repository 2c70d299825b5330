// Reading DOC: the benchmarks' long document (1,000 pages of headings, styled runs, lists, tables and
// notes; BenchDocumentsRtf.h) saved as a Word 97 document by LibreOffice, then loaded through the load
// method as doctool and the program open a file. LibreOffice makes the document once per run, with
// a private profile; without LibreOffice the benchmark reports an error. Reported in MB of file per
// second and in pages per second.
#include "BenchDocumentsRtf.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 1000;

// The long document as DOC, made on first use; empty when LibreOffice could not make it.
const fs::path& LongDoc()
{
    static const fs::path doc = [] {
        const fs::path folder = fs::temp_directory_path() / ("velbench-doc-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path rtf = folder / "long.rtf";
        std::ofstream(rtf, std::ios::binary) << vel::bench::MakeLongRtf(kPages);
        // An argument list, no shell.
        const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
        const std::string outdir = folder.string(), input = rtf.string();
        std::vector<char*> argv { const_cast<char*>("soffice"), const_cast<char*>(profile.c_str()),
            const_cast<char*>("--headless"), const_cast<char*>("--convert-to"), const_cast<char*>("doc"),
            const_cast<char*>("--outdir"), const_cast<char*>(outdir.c_str()),
            const_cast<char*>(input.c_str()), nullptr };
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "soffice", nullptr, nullptr, argv.data(), environ) != 0)
            return fs::path();
        int status = 0;
        ::waitpid(pid, &status, 0);
        const fs::path out = folder / "long.doc";
        return fs::exists(out) ? out : fs::path();
    }();
    return doc;
}

void BM_DocReadLongDocument(benchmark::State& state)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    const fs::path& file = LongDoc();
    if (file.empty()) {
        state.SkipWithError("LibreOffice could not save the long document as DOC");
        return;
    }
    const double megabytes = double(fs::file_size(file)) / 1e6;
    int32_t pars = 0;
    for (auto _ : state) {
        auto doc = vel::NewDocWithoutForm();
        vel::TDocOpeningOptions options;
        options.FileName = file;
        options.Format = 7;
        vel::TLoadFlags flags = vel::DefaultLoadFlags(*doc);
        flags.CompleteDocument = true;
        flags.WorkDocument = true;
        if (!vel::LoadDocument(*doc, options, flags)) {
            state.SkipWithError("the document did not load");
            break;
        }
        pars = doc->ParCount();
        benchmark::DoNotOptimize(pars);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["paragraphs"] = pars;
    state.counters["size_MB"] = megabytes;
}
BENCHMARK(BM_DocReadLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
