// Painting one screen of a dense page: a page full of 10-point text with bold, coloured and
// underlined runs, tabs and a selection, painted into a screen-sized raster at 100 % and 200 %
// zoom (the larger zoom shows the top-left part of the page).
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using namespace vel;

const std::u16string kWords[] = { u"The", u"quick", u"brown", u"fox", u"jumps", u"over", u"the", u"lazy",
    u"dog,", u"0123456789", u"times;", u"Ärger", u"über", u"Öl.", u"typesetting", u"a", u"paragraph" };

// Rebuilds the paragraph as 90 words whose format codes fall at different steps. Each code holds
// until the next of its kind: bold comes at words 3, 16 and 29 with the values 0, 1 and 0, so
// words 16 to 28 are bold.
void FillParagraph(TPar& par, int seed)
{
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csSize), 20);
    for (int w = 0; w < 90; ++w) {
        if (w % 13 == 3)
            par.AppendCode(uint8_t(csBold), (w / 13) % 2);
        if (w % 17 == 5)
            par.AppendCode(uint8_t(csUnderline), (w / 17) % 2);
        if (w % 23 == 9)
            par.AppendCode(uint8_t(csColor), (w / 23) % 2 ? 0x0000C0 : uint32_t(kAutoColor));
        if (w % 31 == 11)
            par.AppendCode(pcSpecialChar, scTab);
        // Steps of 7 through the 17 words reach each one before any repeats, as 7 and 17 share no
        // factor. The seed shifts the start: paragraph 1 begins with "quick dog,".
        par.AppendText(kWords[(seed + w * 7) % std::size(kWords)]);
        par.AppendText(u" ");
    }
    par.AppendCode(pcSpecialChar, scParEnd);
    par.Format.Set(ppAlignment, 3);
    par.RecountChars();
    par.ContentChanged();
}

struct TPaintBenchDoc {
    std::unique_ptr<TDoc> doc;
    TPaintBenchDoc()
    {
        if (!EngineIsUp())
            StartEngine();
        doc = NewDocWithForm();
        doc->InitNewDocument();
        // The new document already holds its first paragraph, so that one is refilled and the loop
        // adds eleven more.
        FillParagraph(*doc->Pars[0], 0);
        for (int i = 1; i < 12; ++i) {
            doc->AppendPar(stMain, doc->NewPar());
            FillParagraph(*doc->Pars.back(), i);
        }
        doc->SetFlag(TModeFlag::SectionRangesStale, true);
        Paginate(*doc, 0, 0x7FFFFFFF);
        doc->Selection = AcquireFragment();
        doc->Selection->SetRange(2, 10, 3, 200);
    }
    // The destructor body runs before the members are destroyed, so the layout is freed while the
    // document still exists.
    ~TPaintBenchDoc() { FreeLayout(*doc); }
};

void PaintDensePageScreen(benchmark::State& state)
{
    TPaintBenchDoc d;
    const double zoom = double(state.range(0)) / 100.0;
    TBitmap screen(1280, 1024);
    TCairoCanvas canvas(screen);
    // The raster keeps its size at either zoom: at 200 % its 1280 x 1024 pixels cover only 640 x
    // 512 units of the page.
    canvas.SetTransform(TMatrix::Scaling(zoom, zoom));
    for (auto _ : state) {
        PaintPageImage(*d.doc, 0, canvas);
        // Flushing inside the loop charges any drawing still pending to the iteration that asked
        // for it.
        canvas.Flush();
    }
    size_t lines = 0;
    // Counted after the timed loop. Null lines and lines without a box add 0, as do lines on later
    // pages.
    for (const auto& par : d.doc->Pars)
        for (TLine* line : par->Lines)
            lines += line && line->Box && line->Box->Page() == PageAt(*d.doc, 0);
    state.counters["lines_on_page"] = double(lines);
    state.counters["pages"] = double(PageCount(*d.doc));
}
BENCHMARK(PaintDensePageScreen)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
