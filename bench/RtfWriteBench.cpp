// Writing RTF: the generated document of about 1,000 pages (BenchDocuments.h) saved to memory and to
// a file. Bytes per second are those of the RTF.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "formats/export/save/DocSave.h"
#include "platform/Files.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace vel;

// Both benchmarks save this same document, so their rates can be compared. It is held by reference
// and is not theirs to free.
TDoc& BenchDocument()
{
    return bench::ThousandPageDocument();
}

void BM_RtfWrite1000PagesToMemory(benchmark::State& state)
{
    TDoc& doc = BenchDocument();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new buffer each time, so Size() below is the length of this save alone.
        TMemory out;
        TDocSavingOptions options;
        // Destination 1 goes with Output, while the file benchmark pairs 0 with FileName.
        options.Destination = 1;
        options.Format = 0;
        options.Range = MainTextRange(doc);
        options.Output = &out;
        benchmark::DoNotOptimize(SaveDocument(doc, options));
        // Summed over the iterations, because SetBytesProcessed takes the total of the run and not
        // the size of one save.
        bytes += int64_t(out.Size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RtfWrite1000PagesToMemory)->Unit(benchmark::kMillisecond);

void BM_RtfWrite1000PagesToFile(benchmark::State& state)
{
    TDoc& doc = BenchDocument();
    const std::filesystem::path file = PrivateTempFolder() / "rtf-write-bench.rtf";
    int64_t bytes = 0;
    for (auto _ : state) {
        TDocSavingOptions options;
        options.Destination = 0;
        options.Format = 0;
        options.Flags = 1; // a copy: the document's saved state stays
        options.Range = MainTextRange(doc);
        options.FileName = file;
        benchmark::DoNotOptimize(SaveDocument(doc, options));
        // Each iteration writes to the same path. This overload of file_size throws if no file is
        // there.
        bytes += int64_t(std::filesystem::file_size(file));
    }
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so clean-up cannot end
    // the run.
    std::filesystem::remove(file, ec);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RtfWrite1000PagesToFile)->Unit(benchmark::kMillisecond);

} // namespace
