// The file dialogs' preview: from a selection change (the dialog hands the panel the chosen name) to
// the painted preview of the generated 1,000-page RTF document, in the readable and the page-layout
// modes, beside the same for a one-page document. The load is the program's quiet preview load; the
// paint is the panel's own drawing of its area. Runs offscreen (the panel is a widget).
#include "BenchDocumentsRtf.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "shell/EngineStart.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace vel;
namespace fs = std::filesystem;

fs::path WriteRtf(const std::string& name, int pages)
{
    const fs::path file = fs::temp_directory_path() / name;
    std::ofstream(file, std::ios::binary) << bench::MakeLongRtf(pages);
    return file;
}

// One selection change: the panel loads the file (the previous preview is dropped first, as a
// different name would) and paints its area.
void ShowAndPaint(benchmark::State& state, TPreviewMode mode, int pages)
{
    if (!EngineIsUp())
        StartEngine();
    GetConfigMan().General().oDlgData[0] = uint8_t(mode);
    const fs::path file = WriteRtf("velbench-preview-" + std::to_string(pages) + ".rtf", pages);
    const QString name = QString::fromStdString(file.string());
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    panel.show();
    QApplication::processEvents();
    for (auto _ : state) {
        panel.Clear();
        panel.ShowFile(name);
        const QImage shown = panel.Snapshot();
        benchmark::DoNotOptimize(shown.constBits());
        if (!panel.HasPreview()) {
            state.SkipWithError("no preview");
            break;
        }
    }
    panel.Clear();
}

void BM_PreviewReadable1000Pages(benchmark::State& state)
{
    ShowAndPaint(state, pmReadable, 1000);
}
void BM_PreviewReadable1Page(benchmark::State& state)
{
    ShowAndPaint(state, pmReadable, 1);
}
void BM_PreviewPageLayout1000Pages(benchmark::State& state)
{
    ShowAndPaint(state, pmPageLayout, 1000);
}
void BM_PreviewPageLayout1Page(benchmark::State& state)
{
    ShowAndPaint(state, pmPageLayout, 1);
}
BENCHMARK(BM_PreviewReadable1000Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewReadable1Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPageLayout1000Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewPageLayout1Page)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
