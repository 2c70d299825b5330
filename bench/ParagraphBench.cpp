// Paragraph content is walked for every line measured and painted and analysed after every edit, so
// the cost per paragraph must stay flat however long the document is. These benchmarks scan (text
// extraction, character look-up) and analyse a content set of many paragraphs and report the time per
// paragraph; the 1,000-paragraph run is the reference the 100,000-paragraph run is compared with.
#include "document/model/CharFormat.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vel;

// Marks 1-99 are bookmarks, 100-199 hyperlink fields; nothing else is known.
class TBenchDoc final : public IParDocument {
public:
    int32_t ParCount() const override { return int32_t(pars.size()); }
    TPar* ParAt(int32_t index) const override { return pars[size_t(index)]; }
    int32_t SerialNumber() const override { return 1; }
    TMarkInfo GetMarkInfo(THandle mark) const override
    {
        if (mark >= 1 && mark < 100)
            return TMarkInfo { mkBookmark, 0, 0 };
        if (mark >= 100 && mark < 200)
            return TMarkInfo { mkField, kFieldHyperlink, 0 };
        return TMarkInfo {};
    }
    bool IsHorizontalRule(THandle) const override { return false; }
    void SetShapeAnchor(THandle, TPar*, int32_t, THandle) override { }
    bool IsNumberedListLevel(THandle, int32_t) const override { return false; }
    int32_t ListLevelFollow(THandle, int32_t) const override { return 0; }
    void RenumberListsIfStale() override { }
    THandle FindFontForChar(char32_t, THandle font) override { return font; }

    std::vector<TPar*> pars;
};

// A content set of paragraphs like those of ordinary documents: 40-160 characters of words, a few
// format runs (some with redundant entries that analysis removes), an occasional tab, bookmark or
// hyperlink, and the paragraph end.
struct TContentSet {
    TBenchDoc doc;
    std::vector<std::unique_ptr<TPar>> pars;
    std::vector<TMemory> originals;
    size_t characters = 0;

    explicit TContentSet(size_t count)
    {
        std::mt19937 rng(20261214);
        const std::u16string words[] = { u"the ", u"paragraph ", u"model ", u"keeps ", u"its ", u"text ",
            u"with ", u"codes ", u"\u00e9t\u00e9 ", u"Stra\u00dfe ", u"layout ", u"of ", u"lines " };
        for (size_t i = 0; i < count; ++i) {
            auto par = std::make_unique<TPar>(&doc);
            const int runs = 1 + int(rng() % 4);
            for (int r = 0; r < runs; ++r) {
                if (rng() % 3 == 0)
                    par->AppendCode(csBold, 1);
                if (rng() % 5 == 0) {
                    par->AppendCode(csSize, 28); // overridden before any character: removed
                    par->AppendCode(csSize, 32);
                }
                if (rng() % 7 == 0)
                    par->AppendCode(pcMarkStart, 1 + rng() % 99);
                const int wordCount = 2 + int(rng() % 8);
                for (int w = 0; w < wordCount; ++w)
                    par->AppendText(words[rng() % std::size(words)]);
                if (rng() % 9 == 0)
                    par->AppendCode(pcSpecialChar, scTab);
                if (rng() % 3 == 0)
                    par->AppendCode(csBold, 0);
                if (rng() % 11 == 0) {
                    const uint32_t link = 100 + rng() % 99;
                    par->AppendCode(pcMarkStart, link);
                    par->AppendText(u"link");
                    par->AppendCode(pcMarkEnd, link);
                }
            }
            par->AppendCode(pcSpecialChar, scParEnd);
            characters += size_t(par->CharCount);
            originals.push_back(par->Content);
            doc.pars.push_back(par.get());
            pars.push_back(std::move(par));
        }
    }
};

TContentSet& ContentSet(size_t count)
{
    // The model answers its font questions through the engine, as in the program.
    if (!EngineIsUp())
        StartEngine();
    static std::unique_ptr<TContentSet> small, large;
    auto& slot = count <= 1000 ? small : large;
    if (!slot || slot->pars.size() != count)
        slot = std::make_unique<TContentSet>(count);
    return *slot;
}

void ReportPerParagraph(benchmark::State& state, size_t count)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    state.counters["per_par"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Restores each paragraph's unnormalised content and analyses it: the work after an edit or a load.
void BM_ParagraphAnalyze(benchmark::State& state)
{
    TContentSet& set = ContentSet(size_t(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < set.pars.size(); ++i) {
            TPar& par = *set.pars[i];
            par.Content = set.originals[i];
            par.ContentChanged();
            par.Analyze();
        }
        benchmark::ClobberMemory();
    }
    ReportPerParagraph(state, set.pars.size());
}
BENCHMARK(BM_ParagraphAnalyze)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Extracts each paragraph's text through the buffer stack and reads its last character and the
// character in its middle: what line building and painting ask for.
void BM_ParagraphScan(benchmark::State& state)
{
    TContentSet& set = ContentSet(size_t(state.range(0)));
    for (auto& par : set.pars)
        par->Analyze();
    uint64_t sum = 0;
    for (auto _ : state) {
        for (auto& par : set.pars) {
            {
                TParText text(*par);
                sum += text[0];
            }
            sum += par->GetLastChar() + par->GetChar(par->CharCount / 2);
            sum += par->CharByteOffset(par->CharCount - 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerParagraph(state, set.pars.size());
}
BENCHMARK(BM_ParagraphScan)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
