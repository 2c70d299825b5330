// Export to PDF of one paragraph of 1, 2 and 4 MB of plain words, read from a text file by the load
// method: every line painted and written costs what the line costs, so the bytes exported per second
// (bytes_per_second) stay about the same from one size to the next. Painting a line used to look at the
// paragraph from its start, and the export grew with the square of the paragraph's length.
#include "document/doc/Doc.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/import/load/DocLoad.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace vel;

void PdfLongParagraph(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    const size_t bytes = size_t(state.range(0)) << 20;
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("velbench-pdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path text = folder / "paragraph.txt", pdf = folder / "paragraph.pdf";
    {
        static const char* const kWords[] = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta" };
        std::string words;
        words.reserve(bytes + 16);
        for (size_t i = 0; words.size() < bytes; ++i)
            (words += kWords[(i * 7) % 6]) += ' ';
        std::ofstream(text, std::ios::binary) << words << '\n';
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = text;
        if (!LoadDocument(*doc, options)) {
            state.SkipWithError("the text file was not read");
            break;
        }
        state.ResumeTiming();
        if (!ExportToPdf(*doc, pdf, TPDFDoc_Options {})) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

BENCHMARK(PdfLongParagraph)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);
