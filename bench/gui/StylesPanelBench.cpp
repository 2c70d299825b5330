// The Styles panel refreshes while the program idles. Over a sheet that did not change the refresh
// must cost the same whatever the number of styles (it compares its cached references and moves no
// item), so a document with many styles does not slow the idle loop. Timed with 50 and 500 styles.
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"
#include "shell/ShellCommandHost.h"
#include "ui/document/styles/SidePanels.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vel;

void BM_StylesPanelIdleRefresh(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    auto doc = NewDocWithForm();
    doc->Styles->EnsureBuiltInStyles();
    while (doc->Styles->Count() < state.range(0)) {
        TStyle& style = doc->Styles->AddStyle();
        const std::string name = "Bench style " + std::to_string(doc->Styles->Count());
        style.Name = style.DisplayName = std::u16string(name.begin(), name.end());
    }
    // The panel's buttons ask the command states, as they do in the program.
    static TShellCommandHost host;
    TCommandManager* commands = GetCommandManager();
    commands->SetHost(&host);
    commands->PushTargetDoc(doc.get());
    {
        TStylePanel panel;
        panel.resize(260, 600);
        panel.show();
        panel.Refresh();
        QApplication::processEvents();
        const int built = panel.RebuildCount();
        for (auto _ : state)
            panel.Refresh();
        state.counters["styles"] = double(doc->Styles->Count());
        if (panel.RebuildCount() != built)
            state.SkipWithError("an unchanged sheet was rebuilt");
    }
    commands->PopTargetDoc();
    commands->SetHost(nullptr);
}
BENCHMARK(BM_StylesPanelIdleRefresh)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
