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
#include <unicode/uchar.h>

namespace vel {

namespace {

struct TFrequenciesSlot {
    TWordFrequencies Index;
};

struct TDocWord {
    int32_t Par = 0, Start = 0, End = 0;
    std::u16string Text;
};

bool IsApostrophe(char16_t c)
{
    return c == u'\'' || c == 0x2019 || c == 0x2018 || c == u'`';
}

std::u16string ParText(const TDoc& doc, int32_t par)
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
    const std::u16string text = ParText(doc, par);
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
    auto small = [](std::u16string_view w) {
        const std::u16string l = LowerText(w);
        return std::find(std::begin(kSmall), std::end(kSmall), l) != std::end(kSmall);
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
    return !(LowerText(first) == u"to" && phrase[firstEnd] == u' '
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
    static std::map<const TDoc*, std::unique_ptr<TFrequenciesSlot>> slots;
    auto& slot = slots[&doc];
    if (!slot)
        slot = std::make_unique<TFrequenciesSlot>();
    return slot->Index;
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

bool BuildWordFrequencies(TDoc& doc, const std::function<bool()>& cancelled)
{
    TWordFrequencies& index = DocWordFrequencies(doc);
    const int32_t last = LastOperationId(doc), next = NextOperationId(doc);
    const void* identity = doc.Pars.empty() ? nullptr : doc.Pars.front().get();
    if (index.Built && index.LastOperation == last && index.NextOperation == next
        && index.Identity == identity && index.ParCount == doc.Pars.size())
        return true;
    index = TWordFrequencies {};
    // Equal texts (ignoring case) are brought together by a 64-bit hash of their case-folded text
    // and their length: long documents hold millions of phrases, most of them once, and sorting or
    // comparing their texts would cost seconds. (Two different texts of one length sharing a hash
    // are about as likely as a cosmic-ray bit flip.) The word lists work the hashes out as they
    // build the phrases; the keys point into the lists, which stay as they are during the build.
    struct TKeyed {
        uint64_t Hash;
        uint32_t Length;
        int32_t Par;
        uint32_t Item;
    };
    std::vector<const TWordList*> lists(doc.Pars.size(), nullptr);
    size_t total = 0;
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
            total += lists[size_t(p)] ? lists[size_t(p)]->Size() : 0;
        }
    }
    std::vector<TKeyed> keyed;
    keyed.reserve(total);
    for (int32_t p = 0; p < int32_t(lists.size()); ++p)
        if (const TWordList* list = lists[size_t(p)])
            for (size_t i = 0; i < list->Size(); ++i)
                keyed.push_back({ list->KeyHashes[i], list->Keys[i].Length, p, uint32_t(i) });
    const auto textOf = [&lists](const TKeyed& k) { return lists[size_t(k.Par)]->Key(k.Item); };
    const auto entryOf = [&lists](const TKeyed& k) -> const TWordEntry& {
        return lists[size_t(k.Par)]->WordEntries[k.Item];
    };
    index.Language = MostUsedLanguage(doc);
    TOverusedWordsLangData& data = GetOverusedWordsLangData(index.Language);
    // Within one text, in document order.
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
        if (a.Hash != b.Hash)
            return a.Hash < b.Hash;
        if (a.Length != b.Length)
            return a.Length < b.Length;
        return a.Par != b.Par ? a.Par < b.Par : a.Item < b.Item;
    });
    const bool anyUnwanted = !data.Unwanted.empty();
    for (size_t i = 0; i < keyed.size();) {
        size_t j = i + 1;
        while (j < keyed.size() && keyed[j].Hash == keyed[i].Hash && keyed[j].Length == keyed[i].Length)
            ++j;
        const std::u16string_view text = textOf(keyed[i]);
        // A phrase written once is no repetition (unless it is unwanted).
        if (j - i > 1 || !entryOf(keyed[i]).Phrase || (anyUnwanted && data.IsUnwanted(text))) {
            TFrequencyGroup g;
            g.Text = text;
            g.Occurrences.reserve(j - i);
            for (size_t k = i; k < j; ++k)
                g.Occurrences.push_back(entryOf(keyed[k]));
            // Entries were collected in document order.
            index.Groups.push_back(std::move(g));
        }
        i = j;
    }
    // In alphabetical order, as the list shows them when asked.
    std::sort(
        index.Groups.begin(), index.Groups.end(), [](const TFrequencyGroup& a, const TFrequencyGroup& b) {
            return CompareIgnoringCase(a.Text, b.Text) < 0;
        });
    const bool english = PrimaryLanguage(index.Language) == plEnglish;
    std::vector<bool> dropped(index.Groups.size(), false);
    // Phrases that may be part of a longer one are looked up among the repeated phrases of their
    // first occurrence's paragraph (comparing with every group would be quadratic in long documents).
    auto isPhrase = [](const TFrequencyGroup& g) { return g.Occurrences.front().Phrase != 0; };
    std::vector<uint8_t> asked(doc.Pars.size(), 0);
    for (const TFrequencyGroup& g : index.Groups)
        if (isPhrase(g) && g.Occurrences.size() >= 2)
            asked[size_t(g.Occurrences.front().Par)] = 1;
    // Each span carries what the test below asks of its group, so that the spans of a paragraph are
    // compared without visiting their groups.
    struct TSpan {
        size_t Group;
        int32_t Start, End;
        size_t TextSize, Count;
    };
    std::vector<std::vector<TSpan>> phrasesIn(doc.Pars.size());
    for (size_t m = 0; m < index.Groups.size(); ++m) {
        const TFrequencyGroup& g = index.Groups[m];
        if (!isPhrase(g) || g.Occurrences.size() < 2)
            continue;
        for (const TWordEntry& e : g.Occurrences)
            if (e.Par >= 0 && size_t(e.Par) < asked.size() && asked[size_t(e.Par)])
                phrasesIn[size_t(e.Par)].push_back(
                    { m, e.Start, e.End, g.Text.size(), g.Occurrences.size() });
    }
    for (size_t k = index.Groups.size(); k-- > 0;) {
        if (cancelled && k % 5000 == 0 && cancelled()) {
            index = TWordFrequencies {};
            return false;
        }
        TFrequencyGroup& g = index.Groups[k];
        if (data.IsUnwanted(g.Text)) {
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
        if (first.Par < 0 || size_t(first.Par) >= phrasesIn.size())
            continue;
        for (const TSpan& span : phrasesIn[size_t(first.Par)]) {
            if (span.Start <= first.Start && span.End >= first.End && span.Group != k && !dropped[span.Group]
                && span.TextSize > g.Text.size() && span.Count >= g.Occurrences.size()) {
                dropped[k] = true;
                break;
            }
        }
    }
    std::vector<TFrequencyGroup> kept;
    for (size_t k = 0; k < index.Groups.size(); ++k)
        if (!dropped[k])
            kept.push_back(std::move(index.Groups[k]));
    index.Groups = std::move(kept);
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
    for (size_t i = 0; i < listed.size(); ++i) {
        if (merged[i])
            continue;
        merged[i] = true;
        TFrequencyEntry entry { listed[i]->Text, listed[i]->Occurrences, listed[i]->Unwanted };
        if ((flags & owGroupForms) && !listed[i]->Occurrences.front().Phrase) {
            std::vector<std::u16string> forms;
            CollectAllForms(LowerText(listed[i]->Text), data, forms);
            std::vector<std::u16string> texts { listed[i]->Text };
            for (size_t j = 0; j < listed.size(); ++j) {
                if (merged[j] || listed[j]->Occurrences.front().Phrase)
                    continue;
                const std::u16string lower = LowerText(listed[j]->Text);
                if (std::find(forms.begin(), forms.end(), lower) == forms.end()
                    || WordCaseClass(listed[j]->Text) != WordCaseClass(listed[i]->Text))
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
    if (flags & owAlphabetical)
        std::stable_sort(out.begin(), out.end(), [](const TFrequencyEntry& a, const TFrequencyEntry& b) {
            return CompareIgnoringCase(a.Text, b.Text) < 0;
        });
    else
        std::stable_sort(out.begin(), out.end(), [](const TFrequencyEntry& a, const TFrequencyEntry& b) {
            if (a.Occurrences.size() != b.Occurrences.size())
                return a.Occurrences.size() > b.Occurrences.size();
            return CompareIgnoringCase(a.Text, b.Text) < 0;
        });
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
            it = texts.emplace(par, ParText(doc, par)).first;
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
