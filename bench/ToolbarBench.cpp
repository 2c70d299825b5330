// What the shown tool bands cost a keystroke: after each key the bars bring every button of the shown
// toolbars up to date (its enabling and check state) and the font, size and style boxes read the
// selection's formats. Timed from the key to the repainted caret at page 1,000 with the default bands
// shown and with them hidden (the ratio near 1).
#include "BenchDocuments.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarSettings.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/input/TypedInput.h"
#include "editing/undo/UndoStack.h"
#include "platform/graphics/ServiceBitmap.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace vel;

// The program's answers with one document open and active.
class TOneDocHost final : public TNoWindowsHost {
public:
    explicit TOneDocHost(TDoc& doc)
        : doc_(doc)
    {
    }
    std::vector<TDoc*> OpenDocs() override { return { &doc_ }; }
    TDoc* ActiveDoc() override { return &doc_; }

private:
    TDoc& doc_;
};

void PaintCaretBand(TDoc& doc)
{
    const TCaretState& caret = DocCaretState(doc);
    const TRect band[1] = { TRect::FromBox(
        0, caret.Y - doc.ScrollPos[1] - 4, doc.Form->ClientWidth(), caret.Shape.CaretHeight + 8) };
    TDocPaintState& state = DocPaintState(doc);
    state.UpdateRegion = TRegion::FromRects(band);
    state.HasUpdateRegion = true;
    PaintDoc(doc);
    state.HasUpdateRegion = false;
}

// The bars' update after a key: every command of the shown default toolbars asked for its enabling
// and state, the combo boxes reading the selection.
int UpdateBands(TCommandManager& commands, TDoc& doc, const std::vector<int>& shownCommands)
{
    int answers = 0;
    commands.BeginBarsUpdate();
    for (int id : shownCommands) {
        if (IsComboCommand(id))
            continue;
        answers += commands.IsCommandEnabled(id) ? 1 : 0;
        answers += commands.GetCommandState(id);
    }
    commands.EndBarsUpdate();
    answers += cmdq::SelectionCharFormat(doc)[csSize] > 0 ? 1 : 0;
    answers += cmdq::SelectionParFormat(doc).Get(ppStyle) >= 0 ? 1 : 0;
    return answers;
}

double KeyToRepaintedCaret(TDoc& doc, int32_t par, int rounds, const std::vector<int>* bands)
{
    TCommandManager& commands = *GetCommandManager();
    const int32_t offset = doc.ParAt(par)->CharCount - 20;
    constexpr int kWarmUp = 3;
    double total = 0;
    int answers = 0;
    for (int i = 0; i < kWarmUp + rounds; ++i) {
        SetCaret(doc, par, offset, mcDropSelection, 0);
        const auto start = std::chrono::steady_clock::now();
        TypeCharacter(doc, u'x');
        PaintCaretBand(doc);
        if (bands)
            answers += UpdateBands(commands, doc, *bands);
        if (i >= kWarmUp)
            total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                         .count();
        Undo(doc);
    }
    benchmark::DoNotOptimize(answers);
    return total / rounds;
}

void BM_KeyToRepaintedCaretWithBandsShownVsHidden(benchmark::State& state)
{
    auto doc = bench::MakeFixedFaceDocument(true);
    if (TServiceBitmap* sb = ServiceBitmap(); sb && !sb->HasPixels()) {
        sb->Resize(1280, 1024);
        sb->RecreateDib();
    }
    TCommandManager* commands = GetCommandManager();
    if (!commands) {
        state.SkipWithError("no command manager");
        return;
    }
    TOneDocHost host(*doc);
    commands->SetHost(&host);
    Paginate(*doc, 0, 0x7FFFFFFF);
    int32_t late = 4;
    while (late < doc->ParCount() && PageOfPar(*doc, late) < PageCount(*doc) - 2)
        ++late;
    // The tool bands as a new installation shows them: toolbars 0-6 and Help.
    const TToolbarSettings settings(tkToolBands);
    std::vector<int> shown;
    for (int bar : { 0, 1, 2, 3, 4, 5, 6, 30 })
        for (int id : settings.CommandList(bar))
            shown.push_back(id);
    double hidden = 0, bands = 0;
    for (auto _ : state) {
        // Alternated, so that neither side gains from the other's warm caches.
        for (int round = 0; round < 3; ++round) {
            hidden += KeyToRepaintedCaret(*doc, late, 200, nullptr);
            bands += KeyToRepaintedCaret(*doc, late, 200, &shown);
        }
    }
    commands->SetHost(nullptr);
    state.counters["hidden_us"] = hidden / 3;
    state.counters["bands_us"] = bands / 3;
    state.counters["buttons"] = double(shown.size());
    state.counters["ratio"] = hidden > 0 ? bands / hidden : 0;
    FreeLayout(*doc);
}
BENCHMARK(BM_KeyToRepaintedCaretWithBandsShownVsHidden)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
