// The program's own controls: laying out a hyper-box text of 2,000 lines with links, writing and laying
// out a tree of 2,000 nodes, and finding the character under the mouse on the first and on the last
// of those lines, which must cost the same (the hit test goes straight to its row).
#include "commands/controls/HyperText.h"
#include "commands/controls/TreeMarkup.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vel;

// Glyph widths of a proportional interface font, without a font.
class TBenchMeasure final : public IHyperMeasure {
public:
    int32_t CharWidth(char16_t c, bool bold) override
    {
        const int32_t base = c == u' ' ? 3 : (c == u'i' || c == u'l') ? 3 : (c >= u'A' && c <= u'Z') ? 8 : 6;
        return bold ? base + 1 : base;
    }
};

std::u16string LongHyperText(int lines)
{
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        text += u"Item " + std::u16string(n.begin(), n.end()) + u" has ";
        text += MakeHyperBoxLinkParam(i, i % 7, u"a link to open");
        text += std::u16string(1, hb::kBold) + u" and bold" + hb::kBold + hb::kBreak;
    }
    return text;
}

void FillTree(TTreeNode& root, int nodes)
{
    int data = 0;
    while (data < nodes) {
        const char16_t letter = char16_t(u'A' + data % 26);
        TTreeNode& chapter = root.Add(u"Chapter heading " + std::u16string(1, letter), data++);
        for (int s = 0; s < 9 && data < nodes; ++s) {
            TTreeNode& section = chapter.Add(u"Section heading text", data++);
            for (int d = 0; d < 3 && data < nodes; ++d)
                section.Add(u"Detail", data++);
        }
    }
}

void BM_HyperBoxLayout2000Lines(benchmark::State& state)
{
    const std::u16string text = LongHyperText(2000);
    TBenchMeasure measure;
    const THyperMetrics metrics;
    for (auto _ : state) {
        auto lines = LayoutHyperText(text, 400, metrics, measure, THBState {});
        auto links = CollectHyperLinks(text);
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(links.data());
    }
}
BENCHMARK(BM_HyperBoxLayout2000Lines)->Unit(benchmark::kMillisecond);

void BM_TreeRebuild2000Nodes(benchmark::State& state)
{
    TTreeNode root;
    FillTree(root, 2000);
    TBenchMeasure measure;
    const THyperMetrics metrics;
    for (auto _ : state) {
        const std::u16string markup = TreeMarkup(root, 1500, {});
        auto lines = LayoutHyperText(markup, 1 << 20, metrics, measure, THBState {});
        auto links = CollectHyperLinks(markup);
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(links.data());
    }
}
BENCHMARK(BM_TreeRebuild2000Nodes)->Unit(benchmark::kMillisecond);

// Arg 0: the first line; arg 1: the last of 2,000 (scrolled to the end, as the user sees it).
void BM_HyperBoxHitTest(benchmark::State& state)
{
    const std::u16string text = LongHyperText(2000);
    TBenchMeasure measure;
    const THyperMetrics metrics;
    const auto lines = LayoutHyperText(text, 400, metrics, measure, THBState {});
    const auto links = CollectHyperLinks(text);
    const int32_t visible = 20;
    const int32_t scroll = state.range(0) == 0 ? 0 : int32_t(lines.size()) - visible;
    const int32_t row = state.range(0) == 0 ? 0 : visible - 1;
    const int32_t y = metrics.topMargin + row * metrics.lineHeight + 2;
    for (auto _ : state) {
        const int32_t index
            = HyperIndexAtPoint(lines, 400, metrics, metrics.textMargin + 60, y, scroll, visible, 0);
        benchmark::DoNotOptimize(HyperLinkAt(links, index));
    }
}
BENCHMARK(BM_HyperBoxHitTest)->Arg(0)->Arg(1);

} // namespace
