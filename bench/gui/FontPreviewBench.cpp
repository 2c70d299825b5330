// The Font dialog's preview while the user types: each key in the size box repaints the preview
// from its scratch document (the sample taken from the selection of a 1,000-page document read
// through the load method, all of it selected). One key must repaint within a frame (16 ms).
#include "BenchDocumentsRtf.h"
#include "document/doc/Doc.h"
#include "editing/selection/Selection.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <span>

namespace {

using namespace vel;

void BM_FontPreviewPerKeyOn1000Pages(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    const std::string rtf = bench::MakeLongRtf(1000);
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = 0;
    opening.Block = &block;
    if (!LoadDocument(*doc, opening)) {
        state.SkipWithError("the document did not load");
        return;
    }
    SelectAll(*doc);
    TCharFormat record;
    ClearCharFormat(record);
    TFontFormatForm form(record, 0, doc.get());
    form.show();
    QApplication::processEvents();
    int key = 0;
    for (auto _ : state) {
        // Alternating sizes, so each key really changes the preview.
        form.sizeEdit->setText(key++ % 2 ? QStringLiteral("14") : QStringLiteral("9"));
        Q_EMIT form.sizeEdit->textEdited(form.sizeEdit->text());
        benchmark::DoNotOptimize(form.preview->pixmap().cacheKey());
    }
    state.counters["pars"] = doc->StoryCounts[stMain];
}
BENCHMARK(BM_FontPreviewPerKeyOn1000Pages)->Unit(benchmark::kMillisecond);

} // namespace
