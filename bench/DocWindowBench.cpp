// The document window's work for a key: a character typed through the window's typing road (the
// executor with undo grouping), the caret placed again and the damaged band of the view painted into
// the service bitmap, at page 1 and at page 1,000 of a generated document (the ratio near 1, each well
// under 2 ms). And opening a 1,000-page RTF file and showing its first page.
#include "BenchDocuments.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/input/TypedInput.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/load/DocLoad.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"
#include "shell/docwindow/RulerModel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace vel;
namespace fs = std::filesystem;

// The service bitmap at a screen's size with its pixels, as the window makes it.
void PrepareServiceBitmap()
{
    TServiceBitmap* sb = ServiceBitmap();
    if (sb && !sb->HasPixels()) {
        sb->Resize(1280, 1024);
        sb->RecreateDib();
    }
}

// Paints the band of the view the caret's line covers, as the window's paint handler does for the
// region a keystroke damaged.
void PaintCaretBand(TDoc& doc)
{
    const TCaretState& caret = DocCaretState(doc);
    const int32_t top = caret.Y - doc.ScrollPos[1] - 4;
    const int32_t height = caret.Shape.CaretHeight + 8;
    TDocPaintState& state = DocPaintState(doc);
    const TRect band[1] = { TRect::FromBox(0, top, doc.Form->ClientWidth(), height) };
    state.UpdateRegion = TRegion::FromRects(band);
    state.HasUpdateRegion = true;
    PaintDoc(doc);
    state.HasUpdateRegion = false;
}

// The microseconds from a key to the repainted caret, on average over `rounds` keys typed in the
// middle of a paragraph's last line (each taken back by Undo outside the measure). With `rulers`, the
// two rulers follow each key as the window's do: each takes a snapshot and compares it with the one
// it shows (a redraw only when it differs).
double KeyToRepaintedCaret(TDoc& doc, int32_t par, int rounds, bool rulers = false)
{
    TRulerSnapshot shown[2];
    const int32_t offset = doc.ParAt(par)->CharCount - 20;
    SetCaret(doc, par, offset, mcDropSelection, 0);
    ScrollToCaret(doc, 0);
    constexpr int kWarmUp = 3;
    double total = 0;
    for (int i = 0; i < kWarmUp + rounds; ++i) {
        SetCaret(doc, par, offset, mcDropSelection, 0);
        const auto start = std::chrono::steady_clock::now();
        TypeCharacter(doc, u'x');
        PaintCaretBand(doc);
        if (rulers) {
            // One snapshot per key, compared by each ruler.
            const TRulerSnapshot now = TakeRulerSnapshot(doc);
            for (int vertical = 0; vertical < 2; ++vertical)
                if (!RulerSnapshotsEqual(now, shown[vertical], vertical != 0))
                    shown[vertical] = now;
        }
        if (i >= kWarmUp)
            total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                         .count();
        Undo(doc);
    }
    return total / rounds;
}

void BM_KeyToRepaintedCaretAtPage1000VsPage1(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    PrepareServiceBitmap();
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t early = 4;
    int32_t late = early;
    while (late < doc->ParCount() && PageOfPar(*doc, late) < PageCount(*doc) - 2)
        ++late;
    double first = 0, far = 0;
    for (auto _ : state) {
        first = KeyToRepaintedCaret(*doc, early, 200);
        far = KeyToRepaintedCaret(*doc, late, 200);
    }
    state.counters["page1_us"] = first;
    state.counters["late_page_us"] = far;
    state.counters["late_page"] = PageOfPar(*doc, late) + 1;
    state.counters["ratio"] = first > 0 ? far / first : 0;
    // A whole view painted, for scale.
    const auto start = std::chrono::steady_clock::now();
    DocPaintState(*doc).HasUpdateRegion = false;
    PaintDoc(*doc);
    state.counters["whole_view_us"]
        = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    FreeLayout(*doc);
}
BENCHMARK(BM_KeyToRepaintedCaretAtPage1000VsPage1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same key at page 1,000 with and without the rulers following it (the ratio within 1.10).
void BM_KeyToRepaintedAtPage1000WithRulers(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    PrepareServiceBitmap();
    Paginate(*doc, 0, 0x7FFFFFFF);
    int32_t late = 4;
    while (late < doc->ParCount() && PageOfPar(*doc, late) < PageCount(*doc) - 2)
        ++late;
    double without = 0, with = 0;
    for (auto _ : state) {
        // Alternated, so that neither side gains from the other's warm caches.
        for (int round = 0; round < 3; ++round) {
            without += KeyToRepaintedCaret(*doc, late, 200, false);
            with += KeyToRepaintedCaret(*doc, late, 200, true);
        }
    }
    state.counters["without_rulers_us"] = without / 3;
    state.counters["with_rulers_us"] = with / 3;
    state.counters["late_page"] = PageOfPar(*doc, late) + 1;
    state.counters["ratio"] = without > 0 ? with / without : 0;
    // The rulers' own share: one snapshot and its comparison.
    SetCaret(*doc, late, 10, mcDropSelection, 0);
    TRulerSnapshot shown;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kSnapshots = 1000;
    for (int i = 0; i < kSnapshots; ++i) {
        const TRulerSnapshot now = TakeRulerSnapshot(*doc);
        if (!RulerSnapshotsEqual(now, shown, false))
            shown = now;
    }
    state.counters["snapshot_us"]
        = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
        / kSnapshots;
    FreeLayout(*doc);
}
BENCHMARK(BM_KeyToRepaintedAtPage1000WithRulers)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 1,000 pages of ordinary formatted paragraphs as an RTF file.
fs::path ThousandPageRtf()
{
    const fs::path file = fs::temp_directory_path() / "velbench-1000-pages.rtf";
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                      "{\\f1\\fswiss\\fcharset0 Arial;}}\n";
    const std::string par = "\\pard\\plain\\f0\\fs24 The quick brown fox jumps over the lazy dog, "
                            "{\\b bold words} and {\\i\\f1 italic words}, caf\\'e9 na\\'efve and more plain "
                            "text to make a paragraph of ordinary length for a letter, written out over "
                            "three lines of the page so that a page holds a dozen of them or so.\\par\n";
    for (int i = 0; i < 11500; ++i)
        rtf += par;
    rtf += "}";
    std::ofstream(file, std::ios::binary) << rtf;
    return file;
}

void BM_OpenThousandPageRtfAndShowFirstPage(benchmark::State& state)
{
    // The load method needs the engine started with the program's services.
    if (!EngineIsUp())
        StartEngine();
    PrepareServiceBitmap();
    const fs::path file = ThousandPageRtf();
    int32_t pages = 0;
    for (auto _ : state) {
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc))) {
            state.SkipWithError("the generated file could not be read");
            break;
        }
        ArrangePages(*doc);
        TTextPos start { 0, 0, 0, 0 };
        LocatePos(*doc, start);
        PaintDoc(*doc);
        state.PauseTiming();
        Paginate(*doc, 0, 0x7FFFFFFF);
        pages = PageCount(*doc);
        FreeLayout(*doc);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["file_MB"] = double(fs::file_size(file)) / 1e6;
    std::error_code ec;
    fs::remove(file, ec);
}
BENCHMARK(BM_OpenThousandPageRtfAndShowFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
