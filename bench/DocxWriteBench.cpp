// Writing DOCX: the generated document of about 1,000 pages (BenchDocuments.h) saved as a DOCX file,
// and, in the same run, the same document as RTF turned into DOCX two ways: by our load and save
// methods (what `doctool convert IN.rtf OUT.docx` does) and by LibreOffice
// (`soffice --headless --convert-to docx` with a private profile that has recorded its version).
// BM_DocxWrite1000PagesVsLibreOffice reports the three times in seconds (its own time is our write)
// and LibreOffice's time as a multiple of ours.
#include "BenchDocuments.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace vel;
namespace fs = std::filesystem;

using TClock = std::chrono::steady_clock;

int SaveAs(TDoc& doc, const fs::path& file, int32_t format)
{
    TDocSavingOptions options;
    options.Destination = 0;
    options.Format = format;
    options.Flags = 1; // a copy: the document's saved state stays
    options.Range = MainTextRange(doc);
    options.FileName = file;
    return SaveDocument(doc, options);
}

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

void BM_DocxWrite1000PagesToFile(benchmark::State& state)
{
    TDoc& doc = bench::ThousandPageDocument();
    const fs::path file = PrivateTempFolder() / "docx-write-bench.docx";
    int64_t bytes = 0;
    for (auto _ : state) {
        if (SaveAs(doc, file, 2) != 0) {
            state.SkipWithError("the DOCX save failed");
            break;
        }
        bytes += int64_t(fs::file_size(file));
    }
    std::error_code ec;
    fs::remove(file, ec);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DocxWrite1000PagesToFile)->Unit(benchmark::kMillisecond);

// LibreOffice converting one file into a folder, in its own profile; the time it took, or a
// negative value when it did not produce the file.
double LibreOfficeToDocx(const fs::path& soffice, const fs::path& rtf, const fs::path& folder)
{
    const fs::path out = folder / "out";
    fs::create_directories(out);
    const std::vector<std::string> argv = { soffice.string(), "--headless", "--norestore", "--nologo",
        "--nodefault", "--nolockcheck", "-env:UserInstallation=" + test::FileUrl(folder / "profile"),
        "--convert-to", "docx", "--outdir", out.string(), rtf.string() };
    const test::TProcessResult run
        = test::RunProcess(argv, std::chrono::seconds(600), folder / "soffice.log");
    const fs::path docx = out / fs::path(rtf.filename()).replace_extension(".docx");
    std::error_code ec;
    if (!run.started || run.stalled || run.exitStatus != 0 || !fs::exists(docx, ec))
        return -1;
    fs::remove(docx, ec);
    return run.seconds;
}

void BM_DocxWrite1000PagesVsLibreOffice(benchmark::State& state)
{
    const fs::path soffice = test::FindSoffice();
    if (soffice.empty()) {
        state.SkipWithError("LibreOffice (soffice) was not found: install libreoffice-writer-nogui");
        return;
    }
    TDoc& doc = bench::ThousandPageDocument();
    const fs::path folder = PrivateTempFolder() / "docx-vs-libreoffice";
    fs::create_directories(folder);
    const fs::path rtf = folder / "thousand.rtf";
    const fs::path docx = folder / "thousand.docx";
    if (SaveAs(doc, rtf, 0) != 0) {
        state.SkipWithError("the RTF source could not be written");
        return;
    }
    // LibreOffice runs as a user's installed copy runs: in a profile that has recorded its version,
    // so that no start reruns its graphics self-test.
    std::string profileError;
    const double oneLine = test::PrepareLibreOfficeProfile(soffice, folder / "profile", profileError);
    if (oneLine < 0) {
        state.SkipWithError(profileError.c_str());
        return;
    }
    double ours = 0, convert = 0, libreOffice = 0;
    for (auto _ : state) {
        TClock::time_point start = TClock::now();
        const bool saved = SaveAs(doc, docx, 2) == 0;
        const double write = SecondsSince(start);
        ours += write;

        start = TClock::now();
        auto loaded = NewDocWithoutForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = rtf;
        TLoadFlags flags = DefaultLoadFlags(*loaded);
        flags.CompleteDocument = true;
        flags.WorkDocument = true;
        const bool converted = LoadDocument(*loaded, opening, flags) && SaveAs(*loaded, docx, 2) == 0;
        convert += SecondsSince(start);

        const double theirs = LibreOfficeToDocx(soffice, rtf, folder);
        if (!saved || !converted || theirs < 0) {
            state.SkipWithError("a conversion failed");
            break;
        }
        libreOffice += theirs;
        state.SetIterationTime(write);
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ours_write_s"] = ours / n;
    state.counters["ours_rtf_to_docx_s"] = convert / n;
    state.counters["libreoffice_rtf_to_docx_s"] = libreOffice / n;
    state.counters["libreoffice_one_line_s"] = oneLine;
    state.counters["libreoffice_vs_ours_write"] = ours > 0 ? libreOffice / ours : 0;
    state.counters["libreoffice_vs_ours_convert"] = convert > 0 ? libreOffice / convert : 0;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_DocxWrite1000PagesVsLibreOffice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
