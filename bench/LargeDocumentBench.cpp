// Loading and saving extreme documents through files, the way a user opens and saves them: one
// paragraph of 2 MB and of 20 MB, 100,000 and 1,000,000 short paragraphs, and 1,000,000 paragraphs
// of one digit (a 6 MB file), each read from an RTF file by the load method and written back to an
// RTF file; and, read only, HTML tables of 10,000, 100,000 and 1,000,000 cells and HTML pages with a
// "data:" picture of 1 MB and of 10 MB (bench/tools/make_extreme_files.py writes the full-size files). The
// cost must grow linearly with the input: the larger case of a pair takes ten times the smaller one's time
// (compare bytes_per_second of the two), and the memory the program holds at its peak stays under 20 bytes
// per input byte (counter heap_per_input_byte, from the count of every heap allocation). The loads also
// report what the loaded document alone holds (kept_per_input_byte): the floor under the peak.
// Word Count of HTML tables of 10,000 and 100,000 cells reports the processor time per cell
// (us_per_cell); BM_WordCountHtmlTableGrowth fails when 160,000 cells cost over twice as much per cell
// as 20,000 do.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "editing/statistics/Statistics.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

// ---- the allocation count: every block the program takes from the C heap, by operator new or by
// malloc and its kin (the table cell records, for one, come from malloc), keeps a running total of the
// bytes in use and of its peak since the last reset. The heap functions are replaced by ones that count
// and hand on to the C library's own; a sanitizer build keeps its own allocator and counts nothing.

#if defined(__SANITIZE_ADDRESS__)
#define VEL_BENCH_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEL_BENCH_COUNT_HEAP 0
#endif
#endif
#ifndef VEL_BENCH_COUNT_HEAP
#define VEL_BENCH_COUNT_HEAP 1
#endif

namespace {

std::atomic<int64_t> gInUse { 0 };
std::atomic<int64_t> gPeak { 0 };

#if VEL_BENCH_COUNT_HEAP
void Taken(void* p)
{
    if (!p)
        return;
    const int64_t size = int64_t(malloc_usable_size(p));
    const int64_t now = gInUse.fetch_add(size, std::memory_order_relaxed) + size;
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

void Given(void* p)
{
    if (p)
        gInUse.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

void* CountedAlloc(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

#if VEL_BENCH_COUNT_HEAP
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    Taken(p);
    return p;
}
void free(void* p)
{
    Given(p);
    __libc_free(p);
}
void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    Taken(p);
    return p;
}
void* realloc(void* old, size_t size)
{
    const int64_t before = old ? int64_t(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (!p && size)
        return p; // the old block stays
    gInUse.fetch_sub(before, std::memory_order_relaxed);
    Taken(p);
    return p;
}
void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    Taken(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size)
{
    void* p = __libc_valloc(size);
    Taken(p);
    return p;
}
void* pvalloc(size_t size)
{
    void* p = __libc_pvalloc(size);
    Taken(p);
    return p;
}
}
#endif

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
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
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

// A table of `cells` small cells in rows of ten, as a list of figures exported to a web page.
std::string HtmlTable(int cells)
{
    std::string html = "<html><body><table border=\"1\">\n";
    html.reserve(size_t(cells) * 11 + 64);
    char cell[32];
    for (int i = 0; i < cells; ++i) {
        if (i % 10 == 0)
            html += "<tr>";
        std::snprintf(cell, sizeof cell, "<td>%d</td>", i);
        html += cell;
        if (i % 10 == 9)
            html += "</tr>\n";
    }
    html += "</table></body></html>\n";
    return html;
}

// A page with one picture of about `bytes` in a "data:" address: an uncompressed 8-bit grey PNG in
// base64, in lines of 76 characters.
std::string HtmlDataPicture(size_t bytes)
{
    const uint32_t side = uint32_t(std::sqrt(double(bytes) * 3 / 4));
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xFF);
    };
    auto chunk = [&](const char* kind, const std::string& data) {
        be32(png, uint32_t(data.size()));
        const std::string body = std::string(kind, 4) + data;
        png += body;
        be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, side);
    be32(header, side);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    chunk("IHDR", header);
    std::string raw;
    raw.reserve(size_t(side) * (side + 1));
    for (uint32_t y = 0; y < side; ++y) {
        raw += '\0';
        for (uint32_t x = 0; x < side; ++x)
            raw += char((x * 7 + y * 3) & 0xFF);
    }
    std::string pixels(compressBound(uLong(raw.size())), '\0');
    uLongf packed = uLongf(pixels.size());
    compress2(reinterpret_cast<Bytef*>(pixels.data()), &packed, reinterpret_cast<const Bytef*>(raw.data()),
        uLong(raw.size()), 0);
    pixels.resize(packed);
    chunk("IDAT", pixels);
    chunk("IEND", "");
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string html = "<html><body><p>Before</p><p><img src=\"data:image/png;base64,";
    html.reserve(png.size() * 4 / 3 + png.size() / 50 + 128);
    size_t column = 0;
    for (size_t i = 0; i < png.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(png[i])) << 16)
            | (i + 1 < png.size() ? uint32_t(uint8_t(png[i + 1])) << 8 : 0)
            | (i + 2 < png.size() ? uint32_t(uint8_t(png[i + 2])) : 0);
        html += kDigits[(n >> 18) & 63];
        html += kDigits[(n >> 12) & 63];
        html += i + 1 < png.size() ? kDigits[(n >> 6) & 63] : '=';
        html += i + 2 < png.size() ? kDigits[n & 63] : '=';
        if ((column += 4) == 76) {
            html += '\n';
            column = 0;
        }
    }
    html += "\"></p><p>After</p></body></html>\n";
    return html;
}

// Reads a whole file through the load method, detecting its format; null when it cannot be read.
std::unique_ptr<TDoc> LoadWhole(const std::filesystem::path& in)
{
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions open;
    open.Format = 7;
    open.FileName = in;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    return LoadDocument(*doc, open, flags) ? std::move(doc) : nullptr;
}

// Reads the file through the load method only; with `expectPicture`, a picture must arrive.
void LoadOnly(benchmark::State& state, const std::string& bytes, const char* name, bool expectPicture)
{
    EnsureEngine();
    const std::filesystem::path in = PrivateTempFolder() / name;
    std::ofstream(in, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    int64_t peak = 0, kept = 0;
    for (auto _ : state) {
        const int64_t base = gInUse.load();
        gPeak.store(base);
        {
            std::unique_ptr<TDoc> doc = LoadWhole(in);
            if (!doc) {
                state.SkipWithError("the document could not be loaded");
                break;
            }
            kept = gInUse.load() - base;
            if (expectPicture && doc->Shapes.empty()) {
                state.SkipWithError("the picture did not arrive");
                break;
            }
        }
        peak = std::max(peak, gPeak.load() - base);
    }
    std::error_code ec;
    std::filesystem::remove(in, ec);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["input_MB"] = double(bytes.size()) / (1 << 20);
    state.counters["heap_per_input_byte"] = double(peak) / double(bytes.size());
    state.counters["kept_per_input_byte"] = double(kept) / double(bytes.size());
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
            std::unique_ptr<TDoc> doc = LoadWhole(in);
            if (!doc) {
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

// What the program saves as DOCX it opens again: one-line paragraphs read from RTF, saved as DOCX,
// and that file opened whole; the peak memory of the reopening per byte of the saved main part.
void BM_SaveDocxAndReopen(benchmark::State& state)
{
    EnsureEngine();
    const std::filesystem::path in = PrivateTempFolder() / "large-document-bench-reopen.rtf";
    const std::filesystem::path out = PrivateTempFolder() / "large-document-bench-reopen.docx";
    const std::string rtf = OneDigitParagraphsRtf(int(state.range(0)));
    std::ofstream(in, std::ios::binary).write(rtf.data(), std::streamsize(rtf.size()));
    int64_t peak = 0;
    size_t paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::unique_ptr<TDoc> doc = LoadWhole(in);
            TDocSavingOptions save;
            save.Destination = 0;
            save.Format = 2;
            save.Flags = 1; // a copy: the document keeps its own file
            save.FileName = out;
            if (doc)
                save.Range = MainTextRange(*doc);
            if (!doc || SaveDocument(*doc, save) != srOk) {
                state.SkipWithError("the document could not be made and saved as DOCX");
                break;
            }
        }
        state.ResumeTiming();
        const int64_t base = gInUse.load();
        gPeak.store(base);
        {
            std::unique_ptr<TDoc> back = LoadWhole(out);
            if (!back) {
                state.SkipWithError("the DOCX file the program saved did not open again");
                break;
            }
            paragraphs = back->Pars.size();
        }
        peak = std::max(peak, gPeak.load() - base);
    }
    const double saved = double(std::filesystem::file_size(out));
    std::error_code ec;
    std::filesystem::remove(in, ec);
    std::filesystem::remove(out, ec);
    state.counters["docx_MB"] = saved / (1 << 20);
    state.counters["paragraphs"] = double(paragraphs);
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["peak_per_docx_byte"] = double(peak) / saved;
}
BENCHMARK(BM_SaveDocxAndReopen)->Arg(560000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadHtmlTable(benchmark::State& state)
{
    LoadOnly(state, HtmlTable(int(state.range(0))), "large-document-bench.html", false);
}
BENCHMARK(BM_LoadHtmlTable)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LoadHtmlDataPicture(benchmark::State& state)
{
    LoadOnly(state, HtmlDataPicture(size_t(state.range(0)) << 20), "large-document-bench.html", true);
}
BENCHMARK(BM_LoadHtmlDataPicture)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Word Count of a long table read from a web page: the command lays out every page first, and a
// table of thousands of pages is laid out one page at a time.

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The processor seconds per cell of Word Count on a table of `cells` cells, laid out from scratch, and
// (`countOnly`) of the count alone once the pages are laid out, the best of three; negative when the
// page does not load.
double WordCountSecondsPerCell(int cells, TDocStatistics& stats, double* countOnly = nullptr)
{
    EnsureEngine();
    const std::filesystem::path in = PrivateTempFolder() / "large-document-bench-count.html";
    const std::string html = HtmlTable(cells);
    std::ofstream(in, std::ios::binary).write(html.data(), std::streamsize(html.size()));
    std::unique_ptr<TDoc> doc = LoadWhole(in);
    std::error_code ec;
    std::filesystem::remove(in, ec);
    if (!doc)
        return -1;
    const double start = ThreadSeconds();
    GatherStatistics(*doc, stats);
    const double seconds = ThreadSeconds() - start;
    if (countOnly) {
        *countOnly = seconds;
        for (int i = 0; i < 3; ++i) {
            const double again = ThreadSeconds();
            GatherStatistics(*doc, stats);
            *countOnly = std::min(*countOnly, ThreadSeconds() - again);
        }
        *countOnly /= cells;
    }
    FreeLayout(*doc);
    return seconds / cells;
}

void BM_WordCountHtmlTable(benchmark::State& state)
{
    TDocStatistics stats;
    double perCell = 0;
    for (auto _ : state)
        if ((perCell = WordCountSecondsPerCell(int(state.range(0)), stats)) < 0) {
            state.SkipWithError("the page could not be loaded");
            return;
        }
    state.counters["us_per_cell"] = perCell * 1e6;
    state.counters["pages"] = stats.Pages;
    state.counters["words"] = stats.Words;
}
BENCHMARK(BM_WordCountHtmlTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time per cell must not grow with the table: a step that reads the whole table for every page,
// row or paragraph makes eight times the cells cost sixty-four times the time. The case fails when the
// larger table costs more than twice as much per cell as the smaller one, laid out and counted or
// counted alone.
void BM_WordCountHtmlTableGrowth(benchmark::State& state)
{
    TDocStatistics small, large;
    double ratio = 0, countRatio = 0;
    for (auto _ : state) {
        double countA = 0, countB = 0;
        const double a = WordCountSecondsPerCell(20000, small, &countA);
        const double b = WordCountSecondsPerCell(160000, large, &countB);
        if (a <= 0 || b < 0 || countA <= 0) {
            state.SkipWithError("the page could not be loaded");
            return;
        }
        ratio = b / a;
        countRatio = countB / countA;
    }
    state.counters["per_cell_ratio"] = ratio;
    state.counters["count_per_cell_ratio"] = countRatio;
    if (large.Words != 160000 || small.Words != 20000)
        state.SkipWithError("the words of the table were not all counted");
    else if (ratio > 2 || countRatio > 2)
        state.SkipWithError("Word Count on a table costs more per cell the longer the table is");
}
BENCHMARK(BM_WordCountHtmlTableGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
