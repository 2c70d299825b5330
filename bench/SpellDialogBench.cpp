// The spelling dialog's check and the thesaurus. The thesaurus: its first use (the English file of
// 145,866 headwords read and parsed, target under 1 s) and a lookup with its prefix list (target under
// 5 ms). The dialog's check of a generated 1,000-page document whose every finding is answered
// Ignore All at once (no waiting for the user), against the background check of the same document
// from a fresh generation: counter ratio, target at most 2.
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/layout/pages/Paginate.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "formats/import/load/DocLoad.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/thesaurus/Thesaurus.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace vel;

// Processor time of the whole process, so work done on other threads counts too. Only the
// difference between two calls has a meaning.
double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const std::filesystem::path& EnglishThesaurus()
{
    static const std::filesystem::path file = ShippedThesaurusFolder() / "English (American).thes";
    return file;
}

void BM_ThesaurusFirstUse(benchmark::State& state)
{
    size_t count = 0;
    for (auto _ : state) {
        // Built inside the loop, so every iteration reads and parses the file again.
        const TThesData data(EnglishThesaurus());
        count = data.Count();
        benchmark::DoNotOptimize(count);
    }
    state.counters["headwords"] = double(count);
}
BENCHMARK(BM_ThesaurusFirstUse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThesaurusLookup(benchmark::State& state)
{
    // Static, so the parse happens once and outside the timing, even when the library calls this
    // function several times to settle the iteration count.
    static const TThesData data(EnglishThesaurus());
    const std::vector<std::u16string> words { u"happy", u"run", u"house", u"glad", u"beautifull", u"xylophon",
        u"computer", u"a", u"the", u"good" };
    size_t i = 0, found = 0;
    for (auto _ : state) {
        // The ten words are taken in turn, so the reported time is a mean over them. A word that
        // is not found gives a negative index and skips Meanings, but still pays for its prefix
        // list.
        const std::u16string& word = words[i++ % words.size()];
        const int32_t at = data.Find(word);
        if (at >= 0)
            found += data.Meanings(size_t(at)).size();
        found += data.PrefixMatches(word).size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ThesaurusLookup)->Unit(benchmark::kMicrosecond);

// A dialog that answers Ignore All at once.
class TIgnoreAllUi final : public ISpellingUi {
public:
    int ShowSpellingDialog(const TSpellDialogFinding& finding, std::u16string& replacement) override
    {
        // Runs on across iterations; the findings counter divides it by their number.
        ++shown;
        return SpellDialogButtonClick(nullptr, finding, sdbIgnoreAll, replacement, -1);
    }
    bool ChooseLanguage(int32_t&) override { return false; }
    bool EditWordList(std::vector<std::u16string>&, const std::string&, const std::u16string&) override
    {
        return false;
    }
    int shown = 0;
};

// Writes an RTF of 500 words a page in paragraphs of 100, so 1,000 pages are 500,000 words in
// 5,000 paragraphs. The generator's seed is fixed, so runs with the same dictionary and standard
// library get the same text.
std::filesystem::path GeneratedFile(int pages)
{
    std::vector<std::string> dict;
    std::ifstream in(SystemDictionaryFolder() / "en_US.dic");
    std::string line;
    // The first line of a Hunspell .dic file is its word count, not a word.
    std::getline(in, line);
    while (std::getline(in, line) && dict.size() < 20000) {
        // Cuts off the affix flags: "walk/DGS" becomes "walk". Without a slash, find gives npos
        // and substr keeps the whole line.
        const std::string word = line.substr(0, line.find('/'));
        if (word.size() > 1
            && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            dict.push_back(word);
    }
    std::mt19937 random(7);
    std::vector<double> weights(dict.size());
    // Earlier words are likelier: entry 0 weighs 1/10 and entry 90 weighs 1/100. The added 10 also
    // keeps the first weight from dividing by zero.
    for (size_t i = 0; i < dict.size(); ++i)
        weights[i] = 1.0 / double(i + 10);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> percent(0, 99);
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vel-dialog-bench-" + std::to_string(pages) + ".rtf");
    std::ofstream out(file, std::ios::binary);
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\\lang1033\n";
    for (int i = 0; i < pages * 500; ++i) {
        std::string w = dict[pick(random)];
        // About one word in a hundred is picked, but those of three letters or fewer stay as they
        // are, and a swap of equal letters, as in "keep", changes nothing. The share of typos is
        // therefore a little under 1 %.
        if (percent(random) == 0 && w.size() > 3)
            std::swap(w[1], w[2]);
        out << w << ((i + 1) % 100 == 0 ? "\\par\n" : " ");
    }
    out << "}";
    // The stream is closed, and its buffer written out, when it goes out of scope here, before the
    // caller opens the file.
    return file;
}

void BM_DialogCheckIgnoreAll(benchmark::State& state)
{
    const int pages = int(state.range(0));
    if (!EngineIsUp())
        StartEngine();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vel-dialog-bench-folder";
    auto manager = std::make_unique<TSpellcheckManager>(
        std::vector<std::filesystem::path> { folder, SystemDictionaryFolder() });
    // The scan has to come before the move below, which leaves this pointer null.
    manager->ScanSpellcheckers();
    SetSpellcheckManager(std::move(manager));
    ApplySpellingOptions(0x1F0);
    // Looks up the checker for US English, the language the generated text is marked with, before
    // anything is timed.
    SpellcheckManager().FindSpellchecker(1033);
    // Kept in a raw pointer and never freed, so no layout is torn down at program exit after the
    // engine's services. A repeated call reuses the document.
    static TDoc* doc = nullptr;
    if (!doc) {
        doc = NewDocWithForm().release();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = GeneratedFile(pages);
        LoadDocument(*doc, options, DefaultLoadFlags(*doc));
        PaginateToEnd(*doc);
    }
    TIgnoreAllUi ui;
    SetSpellingUi(&ui);
    MessageBoxes().PushSuppression();
    // An untimed pass first, so neither timed check bears the cost of first use.
    SpellcheckWholeDocument(*doc);
    double dialog = 0, background = 0;
    for (auto _ : state) {
        // Words ignored by the previous dialog check would otherwise no longer count as findings.
        for (const auto& checker : SpellcheckManager().Checkers())
            checker->ClearIgnoreAll();
        // Forgets earlier results, so the background check has to go through all the words again.
        SpellcheckManager().InvalidateResults();
        double start = CpuSeconds();
        SpellcheckWholeDocument(*doc);
        background += CpuSeconds() - start;
        // Cleared a second time so the dialog meets every finding itself. The results are not
        // invalidated again: its check starts from what the background check has just left.
        for (const auto& checker : SpellcheckManager().Checkers())
            checker->ClearIgnoreAll();
        // Puts the selection back, so every dialog check starts from the same place.
        SetSelection(*doc, 0, 0, 0, 0, 0);
        start = CpuSeconds();
        EngineService<IProofingService>().CheckDocument(*doc, 0, {});
        dialog += CpuSeconds() - start;
    }
    MessageBoxes().PopSuppression();
    // The registered dialog is a local object, so it must be unregistered before this function
    // returns.
    SetSpellingUi(nullptr);
    state.counters["dialog_s"] = dialog / double(state.iterations());
    state.counters["background_s"] = background / double(state.iterations());
    // Both totals cover the same iterations, so their number cancels out: 3 s against 2 s gives
    // 1.5.
    state.counters["ratio"] = dialog / background;
    state.counters["findings"] = ui.shown / double(state.iterations());
}
BENCHMARK(BM_DialogCheckIgnoreAll)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
