#include "editing/spelling/OverusedWords.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/CharFormat.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "editing/undo/UndoStack.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/writingaids/WordForms.h"
#include "proofing/writingaids/WordUsage.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <map>
#include <sys/mman.h>
#include <type_traits>
#include <unicode/uchar.h>
#include <unordered_map>

namespace vel {

namespace {

// A large scratch array of plain records, on huge pages where the system offers them: millions of
// keys on small pages cost thousands of page faults at every build.
template <class T> class TScratchArray {
public:
    explicit TScratchArray(size_t count)
        : size_(count)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        constexpr size_t kHuge = size_t(2) << 20;
        bytes_ = std::max<size_t>((count * sizeof(T) + kHuge - 1) / kHuge * kHuge, kHuge) + kHuge;
        void* map = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        map_ = map;
        // The records start on a huge-page boundary.
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(map) + kHuge - 1) / kHuge * kHuge;
        ::madvise(reinterpret_cast<void*>(aligned), bytes_ - (aligned - reinterpret_cast<uintptr_t>(map)),
            MADV_HUGEPAGE);
        data_ = reinterpret_cast<T*>(aligned);
    }
    ~TScratchArray() { ::munmap(map_, bytes_); }
    TScratchArray(const TScratchArray&) = delete;
    TScratchArray& operator=(const TScratchArray&) = delete;

    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    T* begin() { return data_; }

private:
    void* map_ = nullptr;
    T* data_ = nullptr;
    size_t size_ = 0, bytes_ = 0;
};

struct TDocWord {
    int32_t Par = 0, Start = 0, End = 0;
    std::u16string Text;
};

bool IsApostrophe(char16_t c)
{
    return c == u'\'' || c == 0x2019 || c == 0x2018 || c == u'`';
}

std::u16string OverusedWordsParText(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    TParText chars(*p);
    return std::u16string(chars.Data(), size_t(std::max(p->CharCount, 0)));
}

// The words of a paragraph, apostrophes at their ends trimmed.
void AppendWords(const TDoc& doc, int32_t par, std::vector<TDocWord>& out)
{
    const std::u16string text = OverusedWordsParText(doc, par);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsDelimiterChar(text[i]) && !IsApostrophe(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && (!IsDelimiterChar(text[i]) || IsApostrophe(text[i])))
            ++i;
        size_t end = i;
        while (start < end && IsApostrophe(text[start]))
            ++start;
        while (end > start && IsApostrophe(text[end - 1]))
            --end;
        if (end > start)
            out.push_back({ par, int32_t(start), int32_t(end), text.substr(start, end - start) });
    }
}

bool AllDigits(std::u16string_view w)
{
    return std::all_of(w.begin(), w.end(), [](char16_t c) { return u_isdigit(c); });
}

bool Includes(const TDoc& doc, int32_t par)
{
    return doc.StoryOfPar(par) == 0 || doc.IsNotePar(par);
}

// English phrases that start or end with a small word say nothing.
bool IsWeakPhrase(const std::u16string& phrase)
{
    static const std::u16string_view kSmall[] = { u"a", u"and", u"or", u"that", u"the", u"to" };
    // None of the small words has more than four letters: longer words need not be lowered.
    auto lower = [](std::u16string_view w, char16_t(&buffer)[4]) {
        for (size_t k = 0; k < w.size(); ++k)
            buffer[k] = char16_t(u_tolower(w[k]));
        return std::u16string_view(buffer, w.size());
    };
    auto small = [&](std::u16string_view w) {
        char16_t buffer[4];
        return w.size() <= 4
            && std::find(std::begin(kSmall), std::end(kSmall), lower(w, buffer)) != std::end(kSmall);
    };
    const size_t firstEnd = phrase.find_first_of(u" -");
    const size_t lastStart = phrase.find_last_of(u" -");
    if (firstEnd == std::u16string::npos)
        return false;
    const std::u16string_view first(phrase.data(), firstEnd);
    const std::u16string_view last(phrase.data() + lastStart + 1, phrase.size() - lastStart - 1);
    if (small(last))
        return true;
    if (!small(first))
        return false;
    // "to do something" stays: "to" with two more words.
    char16_t buffer[4];
    return !(first.size() == 2 && lower(first, buffer) == u"to" && phrase[firstEnd] == u' '
        && phrase.find(u' ', firstEnd + 1) != std::u16string::npos);
}

// The forms of a merged entry in the order a reader expects: the built-in group holding the word in
// its own order, then the user's group; the rest grouped by their first letter (that of the
// shortest one first), shorter before longer.
std::vector<std::u16string> OrderMergedForms(
    const std::u16string& word, const std::vector<std::u16string>& texts, const TOverusedWordsLangData& data)
{
    std::vector<std::u16string> out;
    std::vector<bool> used(texts.size(), false);
    auto take = [&](const std::u16string& form) {
        for (size_t k = 0; k < texts.size(); ++k)
            if (!used[k] && CompareIgnoringCase(texts[k], form) == 0) {
                used[k] = true;
                out.push_back(texts[k]);
            }
    };
    std::vector<TWordForm> related;
    int lastUser = -1;
    data.GetRelatedForms(word, related, lastUser);
    if (data.BuiltInGroupOf(LowerText(word)) >= 0)
        for (size_t k = size_t(lastUser + 1); k < related.size(); ++k)
            take(related[k].Text);
    for (int k = 0; k <= lastUser; ++k)
        take(related[size_t(k)].Text);
    std::vector<std::u16string> rest;
    for (size_t k = 0; k < texts.size(); ++k)
        if (!used[k])
            rest.push_back(texts[k]);
    if (!rest.empty()) {
        const std::u16string& shortest = *std::min_element(rest.begin(), rest.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() < b.size(); });
        const char16_t lead = char16_t(u_tolower(shortest[0]));
        auto before = [&](const std::u16string& a, const std::u16string& b) {
            const bool aLead = char16_t(u_tolower(a[0])) == lead, bLead = char16_t(u_tolower(b[0])) == lead;
            if (aLead != bLead)
                return aLead;
            if (u_tolower(a[0]) == u_tolower(b[0]) && a.size() != b.size())
                return a.size() < b.size();
            return CompareIgnoringCase(a, b) < 0;
        };
        // Adjacent exchanges: the comparison is not a strict order over all forms.
        for (size_t pass = 0; pass < rest.size(); ++pass)
            for (size_t k = 0; k + 1 < rest.size(); ++k)
                if (before(rest[k + 1], rest[k]))
                    std::swap(rest[k], rest[k + 1]);
        out.insert(out.end(), rest.begin(), rest.end());
    }
    return out;
}

} // namespace

TWordFrequencies& DocWordFrequencies(TDoc& doc)
{
    return doc.Extension<TWordFrequencies>();
}

int32_t MostUsedLanguage(TDoc& doc)
{
    // Counted from the last paragraph backwards; on equal counts the language met later wins,
    // that is the one whose last paragraph comes first.
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (int32_t p = int32_t(doc.Pars.size()) - 1; p >= 0; --p) {
        if (!Includes(doc, p))
            continue;
        const int32_t language = doc.Pars[size_t(p)]->CharFormatAt(0)[csLanguage];
        auto it
            = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == language; });
        if (it == counts.end())
            counts.emplace_back(language, 1);
        else
            ++it->second;
    }
    int32_t best = 0, bestCount = 0;
    for (const auto& [language, count] : counts)
        if (count >= bestCount) {
            best = language;
            bestCount = count;
        }
    return best;
}

namespace {

// A span of a repeated phrase with what the test of a shorter phrase inside it asks of its group, so
// that the spans of a paragraph are compared without visiting their groups.
struct TPhraseSpan {
    uint32_t Group;
    int32_t Start, End;
    uint32_t TextSize, Count;
};

// Phrases that may be part of a longer one are looked up among the repeated phrases of their first
// occurrence's paragraph (comparing with every group would be quadratic in long documents): the
// paragraphs asked about, and the spans of the repeated phrases in them, a paragraph's from
// Start[par] on in one array.
struct TPhraseSpans {
    std::vector<uint8_t> Asked;
    std::vector<uint32_t> Start;
    std::vector<TPhraseSpan> Spans;
};

// The groups in alphabetical order, as the list shows them when asked: each text is folded once, and
// the folded texts are compared as they stand.
void SortGroupsAlphabetically(std::vector<TFrequencyGroup>& groups)
{
    std::u16string folded;
    struct TFolded {
        uint32_t Offset, Length;
        size_t Group;
    };
    std::vector<TFolded> order;
    order.reserve(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::u16string& text = groups[g].Text;
        order.push_back({ uint32_t(folded.size()), uint32_t(text.size()), g });
        for (char16_t c : text)
            folded += char16_t(FoldCase(c));
    }
    const std::u16string_view all(folded);
    std::sort(order.begin(), order.end(), [all](const TFolded& a, const TFolded& b) {
        return all.substr(a.Offset, a.Length) < all.substr(b.Offset, b.Length);
    });
    std::vector<TFrequencyGroup> sorted;
    sorted.reserve(groups.size());
    for (const TFolded& f : order)
        sorted.push_back(std::move(groups[f.Group]));
    groups = std::move(sorted);
}

TPhraseSpans RepeatedPhraseSpans(const TDoc& doc, const TWordFrequencies& index)
{
    auto isPhrase = [](const TFrequencyGroup& g) { return g.Occurrences.front().Phrase != 0; };
    TPhraseSpans result;
    std::vector<uint8_t>& asked = result.Asked;
    asked.assign(doc.Pars.size(), 0);
    for (const TFrequencyGroup& g : index.Groups)
        if (isPhrase(g) && g.Occurrences.size() >= 2)
            asked[size_t(g.Occurrences.front().Par)] = 1;
    std::vector<uint32_t>& spanStart = result.Start;
    spanStart.assign(doc.Pars.size() + 1, 0);
    auto eachSpan = [&](auto&& take) {
        for (size_t m = 0; m < index.Groups.size(); ++m) {
            const TFrequencyGroup& g = index.Groups[m];
            if (!isPhrase(g) || g.Occurrences.size() < 2)
                continue;
            for (const TWordEntry& e : g.Occurrences)
                if (e.Par >= 0 && size_t(e.Par) < asked.size() && asked[size_t(e.Par)])
                    take(m, g, e);
        }
    };
    eachSpan([&](size_t, const TFrequencyGroup&, const TWordEntry& e) { ++spanStart[size_t(e.Par) + 1]; });
    for (size_t p = 1; p < spanStart.size(); ++p)
        spanStart[p] += spanStart[p - 1];
    std::vector<TPhraseSpan>& spans = result.Spans;
    spans.resize(spanStart.back());
    std::vector<uint32_t> fill(spanStart.begin(), spanStart.end() - 1);
    eachSpan([&](size_t m, const TFrequencyGroup& g, const TWordEntry& e) {
        spans[fill[size_t(e.Par)]++]
            = { uint32_t(m), e.Start, e.End, uint32_t(g.Text.size()), uint32_t(g.Occurrences.size()) };
    });
    return result;
}

} // namespace

bool BuildWordFrequencies(TDoc& doc, const std::function<bool()>& cancelled)
{
    TWordFrequencies& index = DocWordFrequencies(doc);
    const int32_t last = LastOperationId(doc), next = NextOperationId(doc);
    const void* identity = doc.Pars.empty() ? nullptr : doc.Pars.front().get();
    if (index.Built && index.LastOperation == last && index.NextOperation == next
        && index.Identity == identity && index.ParCount == doc.Pars.size())
        return true;
    index = TWordFrequencies {};
    // Equal texts (ignoring case) are brought together by a 64-bit key, the hash of their case-folded
    // text with their length mixed in: long documents hold millions of phrases, most of them once,
    // and sorting or comparing their texts would cost seconds. (Two different texts sharing a key
    // are about as likely as a cosmic-ray bit flip.) The word lists work the hashes out as they
    // build the phrases; the keys point into the lists, which stay as they are during the build.
    // An item's top bit says it is a phrase.
    struct TKeyed {
        uint64_t Key;
        int32_t Par;
        uint32_t Item;
    };
    static_assert(sizeof(TKeyed) == 16);
    constexpr uint32_t kPhraseBit = 0x80000000u;
    const auto keyOf
        = [](uint64_t hash, uint32_t length) { return hash ^ (uint64_t(length) * 0x9E3779B97F4A7C15ull); };
    std::vector<const TWordList*> lists(doc.Pars.size(), nullptr);
    // Sentences are found paragraph by paragraph: each paragraph's text is read once.
    {
        TParTextReuse reuse;
        for (int32_t p = 0; p < int32_t(doc.Pars.size()); ++p) {
            if (!Includes(doc, p))
                continue;
            if (p % 50 == 49 && cancelled && cancelled()) {
                index = TWordFrequencies {};
                return false;
            }
            lists[size_t(p)] = BuildWordList(doc, p);
        }
    }
    // The keys are sorted by hash in two steps: a counting pass spreads them over buckets of their
    // hash's top bits (in document order within each), then each bucket, small enough to stay in
    // the cache, is sorted on its own. One sort over millions of keys would miss the cache at
    // every step.
    constexpr int kBucketBits = 10;
    std::vector<size_t> bucketStart((size_t(1) << kBucketBits) + 1, 0);
    for (const TWordList* list : lists)
        if (list)
            for (size_t i = 0; i < list->Size(); ++i)
                ++bucketStart[size_t(keyOf(list->KeyHashes[i], list->Keys[i].Length) >> (64 - kBucketBits))
                    + 1];
    for (size_t b = 1; b < bucketStart.size(); ++b)
        bucketStart[b] += bucketStart[b - 1];
    std::optional<TScratchArray<TKeyed>> keyed(std::in_place, bucketStart.back());
    {
        std::vector<size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (int32_t p = 0; p < int32_t(lists.size()); ++p)
            if (const TWordList* list = lists[size_t(p)])
                for (size_t i = 0; i < list->Size(); ++i) {
                    const uint64_t key = keyOf(list->KeyHashes[i], list->Keys[i].Length);
                    (*keyed)[fill[size_t(key >> (64 - kBucketBits))]++]
                        = { key, p, uint32_t(i) | (list->WordEntries[i].Phrase ? kPhraseBit : 0) };
                }
    }
    const auto textOf = [&](const TKeyed& k) { return lists[size_t(k.Par)]->Key(k.Item & ~kPhraseBit); };
    const auto entryOf = [&](const TKeyed& k) -> const TWordEntry& {
        return lists[size_t(k.Par)]->WordEntries[k.Item & ~kPhraseBit];
    };
    index.Language = MostUsedLanguage(doc);
    TOverusedWordsLangData& data = GetOverusedWordsLangData(index.Language);
    // Each bucket is grouped by key in a small hash table that stays in the cache: a key's
    // occurrences are chained in document order (the order the bucket holds them in), and the keys
    // are taken in the order they first occur (the groups are put in alphabetical order below).
    const bool anyUnwanted = !data.Unwanted.empty();
    {
        size_t largest = 0;
        for (size_t b = 0; b + 1 < bucketStart.size(); ++b)
            largest = std::max(largest, bucketStart[b + 1] - bucketStart[b]);
        size_t capacity = 16;
        while (capacity < 2 * largest)
            capacity *= 2;
        constexpr uint32_t kNone = UINT32_MAX;
        struct TSlot {
            uint64_t Key;
            uint32_t Head, Tail, Count;
        };
        std::vector<TSlot> slots(capacity, TSlot { 0, kNone, kNone, 0 });
        std::vector<uint32_t> next(largest), used;
        const TScratchArray<TKeyed>& k = *keyed;
        for (size_t b = 0; b + 1 < bucketStart.size(); ++b) {
            const size_t first = bucketStart[b], count = bucketStart[b + 1] - first;
            if (count == 0)
                continue;
            size_t size = 16;
            while (size < 2 * count)
                size *= 2;
            const size_t mask = size - 1;
            used.clear();
            for (uint32_t e = 0; e < uint32_t(count); ++e) {
                const uint64_t key = k[first + e].Key;
                next[e] = kNone;
                // The bucket's keys share their top bits: the slot comes from the low ones.
                size_t at = size_t(key) & mask;
                while (slots[at].Head != kNone && slots[at].Key != key)
                    at = (at + 1) & mask;
                TSlot& slot = slots[at];
                if (slot.Head == kNone) {
                    slot = { key, e, e, 1 };
                    used.push_back(uint32_t(at));
                } else {
                    next[slot.Tail] = e;
                    slot.Tail = e;
                    ++slot.Count;
                }
            }
            for (const uint32_t at : used) {
                TSlot& slot = slots[at];
                const TKeyed& head = k[first + slot.Head];
                // A phrase written once is no repetition (unless it is unwanted). Most phrases are
                // written once: they are passed without reading their text.
                if (slot.Count > 1 || !(head.Item & kPhraseBit)
                    || (anyUnwanted && data.IsUnwanted(textOf(head)))) {
                    TFrequencyGroup g;
                    g.Text = textOf(head);
                    g.Occurrences.reserve(slot.Count);
                    for (uint32_t e = slot.Head; e != kNone; e = next[e])
                        g.Occurrences.push_back(entryOf(k[first + e]));
                    index.Groups.push_back(std::move(g));
                }
            }
            for (const uint32_t at : used)
                slots[at].Head = kNone;
        }
    }
    keyed.reset();
    SortGroupsAlphabetically(index.Groups);
    const bool english = PrimaryLanguage(index.Language) == plEnglish;
    std::vector<bool> dropped(index.Groups.size(), false);
    auto isPhrase = [](const TFrequencyGroup& g) { return g.Occurrences.front().Phrase != 0; };
    const TPhraseSpans phraseSpans = RepeatedPhraseSpans(doc, index);
    const std::vector<uint8_t>& asked = phraseSpans.Asked;
    const std::vector<uint32_t>& spanStart = phraseSpans.Start;
    const std::vector<TPhraseSpan>& spans = phraseSpans.Spans;
    for (size_t k = index.Groups.size(); k-- > 0;) {
        if (cancelled && k % 5000 == 0 && cancelled()) {
            index = TWordFrequencies {};
            return false;
        }
        TFrequencyGroup& g = index.Groups[k];
        if (anyUnwanted && data.IsUnwanted(g.Text)) {
            g.Unwanted = true;
            continue;
        }
        if (!isPhrase(g))
            continue;
        if (g.Occurrences.size() < 2 || (english && IsWeakPhrase(g.Text))) {
            dropped[k] = true;
            continue;
        }
        // A phrase inside a longer repeated phrase that occurs as often is that phrase's part.
        const TWordEntry& first = g.Occurrences.front();
        if (first.Par < 0 || size_t(first.Par) >= asked.size())
            continue;
        const auto spansBegin = spans.begin() + spanStart[size_t(first.Par)];
        const auto spansEnd = spans.begin() + spanStart[size_t(first.Par) + 1];
        for (auto it = spansBegin; it != spansEnd; ++it) {
            const TPhraseSpan& span = *it;
            if (span.Start <= first.Start && span.End >= first.End && span.Group != k && !dropped[span.Group]
                && span.TextSize > g.Text.size() && span.Count >= g.Occurrences.size()) {
                dropped[k] = true;
                break;
            }
        }
    }
    size_t kept = 0;
    for (size_t k = 0; k < index.Groups.size(); ++k)
        if (!dropped[k]) {
            if (kept != k)
                index.Groups[kept] = std::move(index.Groups[k]);
            ++kept;
        }
    index.Groups.resize(kept);
    index.LastOperation = last;
    index.NextOperation = next;
    index.Identity = identity;
    index.ParCount = doc.Pars.size();
    index.Built = true;
    return true;
}

std::vector<TFrequencyEntry> FrequencyEntries(TDoc& doc, int32_t flags)
{
    std::vector<TFrequencyEntry> out;
    const TWordFrequencies& index = DocWordFrequencies(doc);
    if (!index.Built)
        return out;
    std::vector<const TFrequencyGroup*> listed;
    for (const TFrequencyGroup& g : index.Groups) {
        const TWordEntry& e = g.Occurrences.front();
        if ((e.Number && !(flags & owNumerals)) || (e.Phrase && !(flags & owPhrases)))
            continue;
        listed.push_back(&g);
    }
    std::vector<bool> merged(listed.size(), false);
    TOverusedWordsLangData& data = GetOverusedWordsLangData(index.Language);
    // The listed words by their lower-case text, each with the listed positions holding it in
    // ascending order: the forms of a word are looked up rather than compared with every word.
    std::unordered_map<std::u16string, std::vector<uint32_t>> byLower;
    if (flags & owGroupForms)
        for (size_t j = 0; j < listed.size(); ++j)
            if (!listed[j]->Occurrences.front().Phrase)
                byLower[LowerText(listed[j]->Text)].push_back(uint32_t(j));
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (merged[i])
            continue;
        merged[i] = true;
        TFrequencyEntry entry { listed[i]->Text, listed[i]->Occurrences, listed[i]->Unwanted };
        if ((flags & owGroupForms) && !listed[i]->Occurrences.front().Phrase) {
            std::vector<std::u16string> forms;
            CollectAllForms(LowerText(listed[i]->Text), data, forms);
            std::vector<std::u16string> texts { listed[i]->Text };
            // The words written as one of the forms, in the order of the list.
            candidates.clear();
            for (const std::u16string& form : forms)
                if (const auto it = byLower.find(form); it != byLower.end())
                    candidates.insert(candidates.end(), it->second.begin(), it->second.end());
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            const int caseClass = candidates.empty() ? 0 : WordCaseClass(listed[i]->Text);
            for (const uint32_t j : candidates) {
                if (merged[j] || WordCaseClass(listed[j]->Text) != caseClass)
                    continue;
                merged[j] = true;
                texts.push_back(listed[j]->Text);
                entry.Occurrences.insert(
                    entry.Occurrences.end(), listed[j]->Occurrences.begin(), listed[j]->Occurrences.end());
                entry.Unwanted = entry.Unwanted || listed[j]->Unwanted;
            }
            if (texts.size() > 1) {
                texts = OrderMergedForms(listed[i]->Text, texts, data);
                if (texts.size() > 256)
                    texts.resize(256);
                entry.Text.clear();
                for (const std::u16string& t : texts)
                    entry.Text += (entry.Text.empty() ? u"" : u" / ") + t;
                std::sort(entry.Occurrences.begin(), entry.Occurrences.end(),
                    [](const TWordEntry& a, const TWordEntry& b) {
                        return a.Par != b.Par ? a.Par < b.Par : a.Start < b.Start;
                    });
            }
        }
        out.push_back(std::move(entry));
    }
    // The rows are ordered through their positions, each text folded once.
    {
        std::u16string folded;
        std::vector<std::pair<uint32_t, uint32_t>> keys; // in `folded`
        keys.reserve(out.size());
        for (const TFrequencyEntry& e : out) {
            keys.emplace_back(uint32_t(folded.size()), uint32_t(e.Text.size()));
            for (char16_t c : e.Text)
                folded += char16_t(FoldCase(c));
        }
        const std::u16string_view all(folded);
        auto text = [&](uint32_t r) { return all.substr(keys[r].first, keys[r].second); };
        std::vector<uint32_t> order(out.size());
        for (uint32_t r = 0; r < uint32_t(order.size()); ++r)
            order[r] = r;
        if (flags & owAlphabetical)
            std::stable_sort(
                order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return text(a) < text(b); });
        else
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                if (out[a].Occurrences.size() != out[b].Occurrences.size())
                    return out[a].Occurrences.size() > out[b].Occurrences.size();
                return text(a) < text(b);
            });
        // Row i takes row order[i], cycle by cycle, in place.
        std::vector<bool> placed(out.size(), false);
        for (size_t i = 0; i < out.size(); ++i) {
            if (placed[i])
                continue;
            TFrequencyEntry first = std::move(out[i]);
            size_t j = i;
            while (true) {
                placed[j] = true;
                const size_t from = order[j];
                if (from == i) {
                    out[j] = std::move(first);
                    break;
                }
                out[j] = std::move(out[from]);
                j = from;
            }
        }
    }
    if (flags & owUnwantedFirst)
        std::stable_partition(out.begin(), out.end(), [](const TFrequencyEntry& e) { return e.Unwanted; });
    return out;
}

bool AreRelatedWords(
    std::u16string_view a, std::u16string_view b, int32_t flags, TOverusedWordsLangData& data)
{
    if (CompareIgnoringCase(a, b) == 0)
        return true;
    if ((flags & owInflected) && AreInflectedForms(a, b, data))
        return true;
    return (flags & owHomophones) && data.AreHomophones(a, b);
}

std::optional<TRepetition> FindRepetition(TDoc& doc, const TTextPos& from, bool forward, int32_t minDistance,
    int32_t flags, TOverusedWordsLangData& data)
{
    const int story = doc.StoryOfPar(from.Par);
    const int32_t first = doc.FirstParOfStory(story), last = doc.LastParOfStory(story);
    std::vector<TDocWord> words;
    for (int32_t p = first; p <= last; ++p)
        AppendWords(doc, p, words);
    TSpellcheckManager& manager = SpellcheckManager();
    auto skip = [&](const TDocWord& w) {
        return w.Text.empty() || AllDigits(w.Text)
            || manager.LanguageAt(doc, { w.Par, w.Start, 0, 0 }) == 1024;
    };
    auto before = [](const TDocWord& w, const TTextPos& pos) {
        return w.Par < pos.Par || (w.Par == pos.Par && w.Start < pos.Offset);
    };
    const int32_t n = int32_t(words.size());
    // The first word to look at: from the caret on (Next) or the last word before it (Previous).
    int32_t start = 0;
    while (start < n && before(words[size_t(start)], from))
        ++start;
    std::map<int32_t, std::u16string> texts;
    auto textOf = [&](int32_t par) -> const std::u16string& {
        auto it = texts.find(par);
        if (it == texts.end())
            it = texts.emplace(par, OverusedWordsParText(doc, par)).first;
        return it->second;
    };
    // Two neighbouring words of one phrase: one paragraph, only blanks, hyphens and quotes between.
    auto joined = [&](const TDocWord& left, const TDocWord& right) {
        if (left.Par != right.Par || left.End > right.Start)
            return false;
        const std::u16string& text = textOf(left.Par);
        for (int32_t k = left.End; k < right.Start; ++k) {
            const char16_t c = text[size_t(k)];
            if (!(c == u' ' || c == 0xA0 || c == u'-' || c == u'"' || IsApostrophe(c) || c == 0x201C
                    || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB))
                return false;
        }
        return true;
    };
    // A step that adds only numbers or an ignored pair says nothing about the writing.
    auto weakStep = [&](const TDocWord& a, const TDocWord& b) {
        return (AllDigits(a.Text) && AllDigits(b.Text)) || data.IsIgnoredPair(a.Text, b.Text);
    };
    auto rangeOf = [&](int32_t from, int32_t to) {
        const TDocWord& a = words[size_t(from)];
        const TDocWord& b = words[size_t(to)];
        return TTextRange { { a.Par, a.Start, 0, 0 }, { b.Par, b.End, 0, 0 } };
    };
    auto tryAt = [&](int32_t i) -> std::optional<TRepetition> {
        const TDocWord& w = words[size_t(i)];
        if (skip(w))
            return std::nullopt;
        for (int32_t j = i + 1; j < n && j <= i + minDistance; ++j) {
            const TDocWord& v = words[size_t(j)];
            if (skip(v) || !AreRelatedWords(w.Text, v.Text, flags, data)
                || data.IsIgnoredPair(w.Text, v.Text))
                continue;
            // The pair grows into the repeated phrase around it: backwards, then forwards.
            int32_t a0 = i, a1 = i, b0 = j, b1 = j;
            int32_t keptA0 = i, keptB0 = j;
            while (a0 > 0 && b0 - 1 > a1 && joined(words[size_t(a0 - 1)], words[size_t(a0)])
                && joined(words[size_t(b0 - 1)], words[size_t(b0)])
                && AreRelatedWords(words[size_t(a0 - 1)].Text, words[size_t(b0 - 1)].Text, flags, data)) {
                --a0, --b0;
                if (!weakStep(words[size_t(a0)], words[size_t(b0)]))
                    keptA0 = a0, keptB0 = b0;
            }
            a0 = keptA0, b0 = keptB0;
            int32_t keptA1 = i, keptB1 = j;
            while (b1 + 1 < n && a1 + 1 < b0 && joined(words[size_t(a1)], words[size_t(a1 + 1)])
                && joined(words[size_t(b1)], words[size_t(b1 + 1)])
                && AreRelatedWords(words[size_t(a1 + 1)].Text, words[size_t(b1 + 1)].Text, flags, data)) {
                ++a1, ++b1;
                if (!weakStep(words[size_t(a1)], words[size_t(b1)]))
                    keptA1 = a1, keptB1 = b1;
            }
            a1 = keptA1, b1 = keptB1;
            const TTextRange first = rangeOf(a0, a1);
            const TTextRange second = rangeOf(b0, b1);
            if (a0 != a1) {
                const std::u16string& t1 = textOf(first.Start.Par);
                const std::u16string& t2 = textOf(second.Start.Par);
                if (data.IsIgnoredPair(
                        t1.substr(size_t(first.Start.Offset), size_t(first.End.Offset - first.Start.Offset)),
                        t2.substr(
                            size_t(second.Start.Offset), size_t(second.End.Offset - second.Start.Offset))))
                    continue;
            }
            return TRepetition { first, second };
        }
        return std::nullopt;
    };
    if (forward) {
        for (int32_t i = start; i < n; ++i)
            if (auto r = tryAt(i))
                return r;
    } else {
        for (int32_t i = start - 1; i >= 0; --i)
            if (auto r = tryAt(i))
                return r;
    }
    return std::nullopt;
}

std::optional<std::pair<TTextRange, int32_t>> FindOverlongSentence(
    TDoc& doc, const TTextPos& from, bool forward, int32_t sentSize)
{
    const int story = doc.StoryOfPar(from.Par);
    const int32_t first = doc.FirstParOfStory(story), last = doc.LastParOfStory(story);
    TTextPos pos = from;
    TTextRange current;
    GetSentenceAt(doc, pos, current);
    // A sentence the caret stands in is passed.
    pos = forward ? current.End : current.Start;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (!forward) {
            if (pos.Offset > 0)
                pos.Offset -= 1;
            else if (pos.Par > first)
                pos = { pos.Par - 1, std::max(0, doc.Pars[size_t(pos.Par - 1)]->CharCount - 1), 0, 0 };
            else
                return std::nullopt;
        } else if (pos.Par > last
            || (pos.Par == last && pos.Offset >= doc.Pars[size_t(last)]->CharCount - 1)) {
            return std::nullopt;
        } else if (pos.Offset >= doc.Pars[size_t(pos.Par)]->CharCount - 1) {
            pos = { pos.Par + 1, 0, 0, 0 };
            if (pos.Par > last)
                return std::nullopt;
        }
        TTextRange s;
        GetSentenceAt(doc, pos, s);
        const std::u16string text = GetRangeTextInPar(doc, s, 0);
        std::vector<TDocWord> words;
        {
            size_t i = 0;
            int32_t count = 0;
            while (i < text.size()) {
                while (i < text.size() && IsDelimiterChar(text[i]) && !IsApostrophe(text[i]))
                    ++i;
                const size_t a = i;
                while (i < text.size() && (!IsDelimiterChar(text[i]) || IsApostrophe(text[i])))
                    ++i;
                if (i > a)
                    ++count;
            }
            if (count >= sentSize)
                return std::make_pair(s, count);
        }
        if (forward) {
            if (s.End.Par == pos.Par && s.End.Offset <= pos.Offset)
                pos.Offset += 1;
            else
                pos = s.End;
        } else {
            pos = s.Start;
        }
    }
    return std::nullopt;
}

} // namespace vel
