// Writing aids on the long generated RTF document (about 1,000 pages, read by the load method):
// - BM_CompletionProposalsAtPage1000: the proposals for a word being typed in the last paragraph, the
//   spellchecker holding the counts of 20,000 typed words and 20,000 phrases; median_ms is what one
//   keystroke adds (target under 10 ms; the scan of the document for weights stops at 50 ms, a cap).
// - BM_OverusedWordsIndex1000Pages: the document's word and phrase frequency index built from scratch
//   (target under 2 s), and the frequency list the window shows from it; the same on 1,000 pages of
//   prose with a large vocabulary (BM_OverusedWordsIndexDictionaryProse). Each prints a fingerprint
//   of what the index and the list hold, which a faster build must keep.
#include "BenchDocumentsRtf.h"
#include "DictionaryText.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/spelling/OverusedWords.h"
#include "editing/spelling/WordCompletion.h"
#include "editing/typing/TypeText.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellEngine.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vel;

std::unique_ptr<TDoc> LoadLongDocument()
{
    if (!EngineIsUp())
        StartEngine();
    const std::string rtf = bench::MakeLongRtf(1000);
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    if (!LoadDocument(*doc, options, flags))
        return nullptr;
    return doc;
}

// The last paragraph of the main text that holds words.
int32_t LastBodyParagraph(const TDoc& doc)
{
    for (int32_t p = doc.StoryCounts[0] - 1; p > 0; --p)
        if (doc.Pars[size_t(p)]->CharCount > 40)
            return p;
    return 0;
}

void BM_CompletionProposalsAtPage1000(benchmark::State& state)
{
    auto doc = LoadLongDocument();
    if (!doc) {
        state.SkipWithError("the document did not load");
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velbench-completion";
    std::filesystem::remove_all(folder);
    SetSpellcheckManager(std::make_unique<TSpellcheckManager>(
        std::vector<std::filesystem::path> { folder / "Spellcheck", SystemDictionaryFolder() }));
    SpellcheckManager().ScanSpellcheckers();
    GetConfigMan().Edit().flags |= kEfRazedAridOn;
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
    if (!checker) {
        state.SkipWithError("no English spellchecker");
        return;
    }
    // What a user's cache holds after a long time: the dictionary's first plain words, counted a
    // few times each, and word pairs of them.
    std::vector<TWordCounts::TEntry> words, phrases;
    {
        std::ifstream in(SystemDictionaryFolder() / "en_US.dic");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line) && words.size() < 20000) {
            const std::string word = line.substr(0, line.find('/'));
            if (word.size() >= 3
                && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                words.push_back({ Utf8ToUtf16(word), int32_t(1 + words.size() % 7) });
        }
        for (size_t i = 0; i + 1 < words.size(); ++i)
            phrases.push_back({ words[i].Text + u" " + words[(i * 7919) % words.size()].Text, 1 });
    }
    TWordUsage& usage = checker->WordUsage();
    usage.WaitForWordCache();
    usage.Words.Assign(words);
    usage.Phrases.Assign(phrases);
    // The caret at the end of the last paragraph of page 1,000, after typing " comp".
    const int32_t par = LastBodyParagraph(*doc);
    const int32_t length = doc->Pars[size_t(par)]->CharCount - 1;
    MoveCaret(*doc, { par, length, 0, 0 }, 0);
    TypeText(*doc, u" comp", 0);
    std::vector<double> times;
    size_t proposals = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool any = ProposeCompletions(*doc);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        proposals = any ? CompletionState().Proposals.size() : 0;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["proposals"] = double(proposals);
    state.counters["paragraphs"] = double(doc->Pars.size());
    SetSpellcheckManager(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompletionProposalsAtPage1000)->Unit(benchmark::kMillisecond)->Iterations(50);

void TimeOverusedWordsIndex(benchmark::State& state, std::unique_ptr<TDoc> doc, const char* name)
{
    if (!doc) {
        state.SkipWithError("the document did not load");
        return;
    }
    size_t groups = 0, rows = 0;
    double indexMs = 0, listMs = 0;
    for (auto _ : state) {
        // A fresh document state each time: nothing of the last build is reused.
        state.PauseTiming();
        DocWordFrequencies(*doc) = TWordFrequencies {};
        for (auto& par : doc->Pars)
            par->MutableExtras().WordList.reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BuildWordFrequencies(*doc);
        const auto built = std::chrono::steady_clock::now();
        groups = DocWordFrequencies(*doc).Groups.size();
        rows = FrequencyEntries(*doc, 0x5B).size();
        indexMs += std::chrono::duration<double, std::milli>(built - start).count();
        listMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
    }
    state.counters["index_ms"] = indexMs / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["list_ms"] = listMs / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["groups"] = double(groups);
    state.counters["rows"] = double(rows);
    state.counters["paragraphs"] = double(doc->Pars.size());
    // What the index holds, down to every occurrence, in one figure: a faster build must print the
    // same one.
    uint64_t fingerprint = 1469598103934665603ull;
    auto mix = [&fingerprint](uint64_t v) { fingerprint = (fingerprint ^ v) * 1099511628211ull; };
    for (const TFrequencyGroup& g : DocWordFrequencies(*doc).Groups) {
        for (char16_t c : g.Text)
            mix(c);
        mix(g.Unwanted);
        for (const TWordEntry& e : g.Occurrences)
            mix((uint64_t(uint32_t(e.Par)) << 32) ^ (uint64_t(uint32_t(e.Start)) << 12) ^ uint64_t(e.End)
                ^ (uint64_t(e.Number) << 60) ^ (uint64_t(e.Phrase) << 61));
    }
    for (const TFrequencyEntry& r : FrequencyEntries(*doc, 0x5B)) {
        for (char16_t c : r.Text)
            mix(c);
        mix(r.Occurrences.size());
    }
    std::fprintf(stderr, "%s: overused-words index fingerprint %016llx\n", name,
        static_cast<unsigned long long>(fingerprint));
}

void BM_OverusedWordsIndex1000Pages(benchmark::State& state)
{
    TimeOverusedWordsIndex(state, LoadLongDocument(), "long document");
}
BENCHMARK(BM_OverusedWordsIndex1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on 1,000 pages of prose from the dictionary's 20,000 words: many more distinct words,
// whose forms are merged in the list.
void BM_OverusedWordsIndexDictionaryProse(benchmark::State& state)
{
    if (!EngineIsUp())
        StartEngine();
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = bench::DictionaryProseRtf(int(state.range(0)));
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.CompleteDocument = true;
    const bool loaded = LoadDocument(*doc, options, flags);
    std::filesystem::remove(options.FileName);
    TimeOverusedWordsIndex(state, loaded ? std::move(doc) : nullptr, "dictionary prose");
}
BENCHMARK(BM_OverusedWordsIndexDictionaryProse)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
