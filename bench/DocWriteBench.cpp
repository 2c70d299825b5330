// Writing DOC: the generated document of about 1,000 pages (BenchDocuments.h) saved as a Word
// binary file, reported in megabytes of output per second, and the same save into memory, which
// leaves out the disk (the compound file is built in memory either way).
#include "BenchDocuments.h"
#include "formats/export/save/DocSave.h"
#include "platform/Files.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace vel;
namespace fs = std::filesystem;

constexpr int32_t kDocFormat = 1;

void BM_DocWrite1000PagesToFile(benchmark::State& state)
{
    TDoc& doc = bench::ThousandPageDocument();
    const fs::path file = PrivateTempFolder() / "doc-write-bench.doc";
    int64_t bytes = 0;
    for (auto _ : state) {
        TDocSavingOptions options;
        options.Destination = 0;
        options.Format = kDocFormat;
        options.Flags = 1; // a copy: the document's saved state stays
        options.Range = MainTextRange(doc);
        options.FileName = file;
        if (SaveDocument(doc, options) != 0) {
            state.SkipWithError("the DOC save failed");
            break;
        }
        bytes += int64_t(fs::file_size(file));
    }
    std::error_code ec;
    fs::remove(file, ec);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DocWrite1000PagesToFile)->Unit(benchmark::kMillisecond);

void BM_DocWrite1000PagesToMemory(benchmark::State& state)
{
    TDoc& doc = bench::ThousandPageDocument();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Format = kDocFormat;
        options.Flags = 1;
        options.Range = MainTextRange(doc);
        options.Output = &out;
        if (SaveDocument(doc, options) != 0) {
            state.SkipWithError("the DOC save failed");
            break;
        }
        bytes += int64_t(out.Size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DocWrite1000PagesToMemory)->Unit(benchmark::kMillisecond);

} // namespace
