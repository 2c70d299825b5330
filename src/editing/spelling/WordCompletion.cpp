#include "editing/spelling/WordCompletion.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypeText.h"
#include "editing/typing/TypingCommands.h"
#include "editing/typing/WritingTime.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/writingaids/WordForms.h"
#include "services/events/ProgramEvents.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"

#include <algorithm>
#include <cstring>
#include <unicode/uchar.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

namespace {

constexpr int kMaxPartial = 63;
constexpr int kMaxAddedText = 63;
constexpr int64_t kScanBudgetMs = 50;
constexpr int kPasswordFormat = 4;
constexpr int kEventAccepted = 2200;

bool IsQuote(char16_t c)
{
    return c == u'\'' || c == u'"' || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x201E
        || c == 0xAB || c == 0xBB || c == u'`';
}
bool IsBlank(char16_t c)
{
    return c == u' ' || c == 0xA0 || c == u'\t';
}
// Word characters: letters, digits, marks, inner hyphens and apostrophes.
bool IsWordChar(char16_t c)
{
    return c == u'-' || c == u'\'' || c == 0x2019 || !IsDelimiterChar(c);
}
std::u16string NormalizeQuotes(std::u16string text)
{
    for (char16_t& c : text) {
        if (c == 0x2018 || c == 0x2019 || c == u'`' || c == 0xB4)
            c = u'\'';
        else if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB)
            c = u'"';
    }
    return text;
}
bool IsAllUpper(std::u16string_view s)
{
    return s != LowerText(s) && s == UpperText(s);
}
bool IsLowerCaseText(std::u16string_view s)
{
    return s == LowerText(s);
}

std::u16string ParText(const TDoc& doc, int32_t par)
{
    if (par < 0 || size_t(par) >= doc.Pars.size())
        return {};
    const TPar& p = *doc.Pars[size_t(par)];
    TParText chars(p);
    return std::u16string(chars.Data(), size_t(std::max(p.CharCount, 0)));
}

// The words of a text as (start, end) pairs.
std::vector<std::pair<size_t, size_t>> WordSpans(std::u16string_view text)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !IsWordChar(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && IsWordChar(text[i]))
            ++i;
        if (i > start)
            out.emplace_back(start, i);
    }
    return out;
}

// Determiners that ask for a singular or plural noun after them.
bool IsDeterminer(std::u16string_view word, int32_t language, bool plural)
{
    static const std::u16string_view kEnSingular[]
        = { u"a", u"an", u"this", u"that", u"each", u"every", u"another", u"one", u"either", u"neither" };
    static const std::u16string_view kEnPlural[]
        = { u"these", u"those", u"many", u"several", u"few", u"both", u"two", u"three", u"various" };
    static const std::u16string_view kFrSingular[] = { u"le", u"la", u"un", u"une", u"ce", u"cet", u"cette",
        u"mon", u"ma", u"ton", u"ta", u"son", u"sa" };
    static const std::u16string_view kFrPlural[]
        = { u"les", u"des", u"ces", u"mes", u"tes", u"ses", u"nos", u"vos", u"leurs", u"plusieurs" };
    const int primary = PrimaryLanguage(language);
    std::span<const std::u16string_view> list;
    if (primary == plEnglish)
        list = plural ? std::span<const std::u16string_view>(kEnPlural)
                      : std::span<const std::u16string_view>(kEnSingular);
    else if (primary == plFrench)
        list = plural ? std::span<const std::u16string_view>(kFrPlural)
                      : std::span<const std::u16string_view>(kFrSingular);
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool IsCorrect(TSpellchecker& checker, std::u16string_view word, int32_t language)
{
    return checker.CheckWord(word, true, nullptr, language) == srCorrect;
}

// The case of the typed text carried over to an entry.
std::u16string WithTypedCase(const std::u16string& entry, std::u16string_view typed)
{
    if (IsAllUpper(typed) && typed.size() > 1)
        return UpperText(entry);
    if (!typed.empty() && u_isupper(typed[0]) && IsLowerCaseText(entry)) {
        std::u16string out = entry;
        out[0] = char16_t(u_toupper(out[0]));
        return out;
    }
    return entry;
}

// A word is counted in the case a user would expect it proposed: as typed when it is all lower case
// or has a mixed-case part ("iPhone", "McDonald"), else in lower case when that is a correct word (a
// capital at a sentence start is not the word's), else capitalised when that is correct ("Paris"
// typed as "PARIS"), else as typed ("NASA").
std::u16string CountedCase(TSpellchecker& checker, const std::u16string& word, int32_t language)
{
    if (IsLowerCaseText(word))
        return word;
    size_t partStart = 0;
    for (size_t i = 0; i <= word.size(); ++i) {
        if (i < word.size() && word[i] != u' ' && word[i] != u'\'' && word[i] != u'-')
            continue;
        const std::u16string_view part(word.data() + partStart, i - partStart);
        const auto uppers = std::count_if(part.begin(), part.end(), [](char16_t c) { return u_isupper(c); });
        const bool anyLower = std::any_of(part.begin(), part.end(), [](char16_t c) { return u_islower(c); });
        if (uppers > 0 && anyLower && (u_islower(part.front()) || uppers > 1))
            return word;
        partStart = i + 1;
    }
    const std::u16string lower = LowerText(word);
    if (IsCorrect(checker, lower, language))
        return lower;
    if (word.size() >= 2) {
        std::u16string capitalised = lower;
        capitalised[0] = char16_t(u_toupper(capitalised[0]));
        if (IsCorrect(checker, capitalised, language))
            return capitalised;
    }
    return word;
}

int32_t LanguageOfWord(TDoc& doc, const TTextPos& pos)
{
    return SpellcheckManager().LanguageAt(doc, pos);
}

// Nothing but blanks before the typed text in its paragraph, or a sentence end before them.
bool StartsSentence(std::u16string_view before)
{
    size_t i = before.size();
    while (i > 0 && (IsBlank(before[i - 1]) || IsQuote(before[i - 1]) || before[i - 1] == u'('))
        --i;
    return i == 0 || before[i - 1] == u'.' || before[i - 1] == u'!' || before[i - 1] == u'?';
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && CompareIgnoringCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view foldedPrefix)
{
    if (text.size() < foldedPrefix.size())
        return false;
    for (size_t i = 0; i < foldedPrefix.size(); ++i)
        if (FoldCase(text[i]) != foldedPrefix[i])
            return false;
    return true;
}

// Whether the paragraph may hold a word starting with the typed text (its first unit in either case,
// the rest compared folded), read straight from the stored content rather than from a copy of the
// paragraph's text. False only when it surely holds none; where the text is split by a code (a format
// change inside a word) the answer is yes, and the caller looks at the whole text.
bool MayHoldTyped(const TPar& par, char16_t lowerFirst, char16_t upperFirst, std::u16string_view foldedTyped)
{
    // Four units are looked at together: a lane equal to 0 (the run ends) or to the first letter in
    // either case sets the top bit of its lane in (x - 0x0001...) & ~x & 0x8000... (the classic test
    // for a zero lane, applied to x and to x xor that letter in every lane). A lane after a match may
    // be set as well; every stop is confirmed unit by unit.
    constexpr uint64_t kLow = 0x0001000100010001ull;
    constexpr uint64_t kHigh = 0x8000800080008000ull;
    const auto lanes = [](char16_t c) {
        const uint16_t four[4] = { c, c, c, c };
        uint64_t x;
        std::memcpy(&x, four, sizeof x);
        return x;
    };
    const auto anyZeroLane = [](uint64_t x) { return ((x - kLow) & ~x & kHigh) != 0; };
    const uint64_t lower = lanes(lowerFirst), upper = lanes(upperFirst);
#if defined(__SSE2__)
    const __m128i lower128 = _mm_set1_epi16(int16_t(lowerFirst));
    const __m128i upper128 = _mm_set1_epi16(int16_t(upperFirst));
    // A second letter from a to z folds only from itself and its capital, but for k and s (the
    // Kelvin sign, the long s).
    const char16_t second = foldedTyped.size() >= 2 ? foldedTyped[1] : 0;
    const bool pairs = second >= u'a' && second <= u'z' && second != u'k' && second != u's';
    const __m128i secondLower128 = _mm_set1_epi16(int16_t(second));
    const __m128i secondUpper128 = _mm_set1_epi16(int16_t(second - 32));
#endif
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    size_t offset = 0;
    while (offset + 2 <= size) {
        if (ReadUnit(data + offset) != 0) {
            size_t at = offset;
            while (true) {
                bool stopFound = false;
#if defined(__SSE2__)
                // Eight units at a time where the processor offers it: the lanes equal to 0 or to the
                // first letter in either case (followed by the second letter in either case or by a
                // 0, where only those two fold to it), the first of them found from the byte mask.
                while (at + 18 <= size) {
                    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
                    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 2));
                    const __m128i zero = _mm_setzero_si128();
                    const __m128i first
                        = _mm_or_si128(_mm_cmpeq_epi16(x, lower128), _mm_cmpeq_epi16(x, upper128));
                    const __m128i second = _mm_or_si128(_mm_cmpeq_epi16(y, zero),
                        _mm_or_si128(_mm_cmpeq_epi16(y, secondLower128), _mm_cmpeq_epi16(y, secondUpper128)));
                    const __m128i stop = _mm_or_si128(
                        _mm_cmpeq_epi16(x, zero), pairs ? _mm_and_si128(first, second) : first);
                    const unsigned mask = unsigned(_mm_movemask_epi8(stop));
                    if (mask != 0) {
                        at += size_t(__builtin_ctz(mask)) & ~size_t(1);
                        stopFound = true;
                        break;
                    }
                    at += 16;
                }
#endif
                while (!stopFound && at + 8 <= size) {
                    uint64_t x;
                    std::memcpy(&x, data + at, sizeof x);
                    if (anyZeroLane(x) || anyZeroLane(x ^ lower) || anyZeroLane(x ^ upper))
                        break;
                    at += 8;
                }
                if (at + 2 > size)
                    break;
                const char16_t c = char16_t(ReadUnit(data + at));
                if (c == 0)
                    break; // the run of text ends
                if (c == lowerFirst || c == upperFirst) {
                    size_t k = 1, next = at + 2;
                    while (k < foldedTyped.size() && next + 2 <= size) {
                        const char16_t d = char16_t(ReadUnit(data + next));
                        if (d == 0 || FoldCase(d) != foldedTyped[k])
                            break;
                        ++k;
                        next += 2;
                    }
                    if (k == foldedTyped.size() || next + 2 > size || ReadUnit(data + next) == 0)
                        return true;
                }
                at += 2;
            }
            offset = at;
            continue;
        }
        if (offset + kCodeEntrySize > size)
            return true;
        const TCodeEntry e = ReadCodeEntry(data + offset);
        if (IsCharacterCode(e.Code)) {
            const char16_t c = CharOfCode(e.Code, e.Value);
            if (c == lowerFirst || c == upperFirst)
                return true;
        }
        offset += kCodeEntrySize;
    }
    return false;
}

size_t KeptProposals(int32_t language)
{
    return PrimaryLanguage(language) == plFrench ? 10 : 6;
}

struct TProposeContext {
    TDoc* doc = nullptr;
    TSpellchecker* checker = nullptr;
    int32_t language = 0;
    int32_t par = 0;
    int32_t caret = 0;
    std::u16string parText;
};

// Forms of one word stand together: a proposal sharing a form with an earlier one, in the same case
// class, moves right behind it.
void GroupForms(TProposeContext& ctx, std::vector<TCompletionProposal>& out)
{
    if (out.size() >= 3) {
        TOverusedWordsLangData& data = GetOverusedWordsLangData(ctx.language);
        SetWordFormPrefixesOff(true);
        TCanonicalCase canonical = [&](std::u16string_view w) { return ctx.checker->CanonicalCase(w); };
        // What decides whether two proposals are forms of one word is worked out once for each
        // proposal, not once for each pair: a short typed text brings a few hundred proposals, tens of
        // thousands of pairs, and each side's forms and case come from the word-form tables and the
        // spellchecker. Two proposals are related as AreInflectedForms relates them: their lower-case
        // texts share a form, unless they differ in case class outside one built-in or user group.
        struct TKeyed {
            TCompletionProposal Proposal;
            int CaseClass; // of the proposal as written
            int LowerCaseClass; // of its lower-case text
            int BuiltInGroup;
            int UserGroup;
            std::vector<std::u16string> Forms; // lower case, sorted, none empty
        };
        std::vector<TKeyed> keyed;
        keyed.reserve(out.size());
        for (TCompletionProposal& p : out) {
            TKeyed k;
            k.CaseClass = WordCaseClass(ctx.checker->CanonicalCase(p.Text));
            const std::u16string lower = LowerText(p.Text);
            k.LowerCaseClass = WordCaseClass(canonical(lower));
            k.BuiltInGroup = data.BuiltInGroupOf(lower);
            k.UserGroup = data.UserGroupOf(lower);
            auto& cache = data.CompletionFormsCache();
            if (const auto it = cache.find(lower); it != cache.end()) {
                k.Forms = it->second;
            } else {
                CollectAllForms(lower, data, k.Forms);
                for (std::u16string& f : k.Forms)
                    f = LowerText(f);
                std::erase_if(k.Forms, [](const std::u16string& f) { return f.empty(); });
                std::sort(k.Forms.begin(), k.Forms.end());
                k.Forms.erase(std::unique(k.Forms.begin(), k.Forms.end()), k.Forms.end());
                if (cache.size() >= TOverusedWordsLangData::kSameWordCacheLimit)
                    cache.clear();
                cache.emplace(lower, k.Forms);
            }
            k.Proposal = std::move(p);
            keyed.push_back(std::move(k));
        }
        const auto related = [](const TKeyed& a, const TKeyed& b) {
            if (a.LowerCaseClass != b.LowerCaseClass
                && !(a.BuiltInGroup >= 0 && a.BuiltInGroup == b.BuiltInGroup)
                && !(a.UserGroup >= 0 && a.UserGroup == b.UserGroup))
                return false;
            for (auto x = a.Forms.begin(), y = b.Forms.begin(); x != a.Forms.end() && y != b.Forms.end();) {
                const int order = x->compare(*y);
                if (order == 0)
                    return true;
                if (order < 0)
                    ++x;
                else
                    ++y;
            }
            return false;
        };
        for (size_t i = 0; i + 1 < keyed.size(); ++i) {
            size_t insertAt = i + 1;
            for (size_t j = i + 1; j < keyed.size(); ++j) {
                if (keyed[j].CaseClass == keyed[i].CaseClass && related(keyed[i], keyed[j])) {
                    if (j != insertAt)
                        std::rotate(keyed.begin() + std::ptrdiff_t(insertAt),
                            keyed.begin() + std::ptrdiff_t(j), keyed.begin() + std::ptrdiff_t(j + 1));
                    ++insertAt;
                }
            }
            i = insertAt - 1;
        }
        for (size_t k = 0; k < keyed.size(); ++k)
            out[k] = std::move(keyed[k].Proposal);
        SetWordFormPrefixesOff(false);
    }
}

// Steps of one source: look up the partial text (dropping leading words until something is found),
// fix number agreement, weigh, sort, group forms, trim.
// Number agreement with a determiner among the two words before the typed text: after a singular
// one a plural proposal becomes its singular (or goes, when that is proposed already); after a plural
// one a singular proposal becomes its plural (English proposes both).
void AgreeWithDeterminer(
    TProposeContext& ctx, const std::u16string& before, std::vector<TCompletionProposal>& out)
{
    const auto spans = WordSpans(before);
    std::vector<std::u16string> previous;
    for (size_t k = spans.size(); k-- > 0 && previous.size() < 2;)
        previous.push_back(LowerText(before.substr(spans[k].first, spans[k].second - spans[k].first)));
    const bool english = PrimaryLanguage(ctx.language) == plEnglish;
    auto anyDeterminer = [&](bool plural) {
        return std::any_of(previous.begin(), previous.end(),
            [&](const std::u16string& w) { return IsDeterminer(w, ctx.language, plural); });
    };
    auto has = [&](const std::u16string& t) {
        return std::any_of(out.begin(), out.end(), [&](const TCompletionProposal& p) { return p.Text == t; });
    };
    if (anyDeterminer(false)) {
        for (size_t i = out.size(); i-- > 0;) {
            std::u16string& t = out[i].Text;
            if (t.size() < 2 || (t.back() != u's' && t.back() != u'S'))
                continue;
            const std::u16string singular = t.substr(0, t.size() - 1);
            if (has(singular))
                out.erase(out.begin() + std::ptrdiff_t(i));
            else if (IsCorrect(*ctx.checker, singular, ctx.language))
                t = singular;
        }
    } else if (anyDeterminer(true)) {
        const size_t n = out.size();
        for (size_t i = 0; i < n; ++i) {
            const std::u16string t = out[i].Text;
            if (t.empty() || t.back() == u's' || t.back() == u'S')
                continue;
            const std::u16string plural = t + (IsAllUpper(t) ? u"S" : u"s");
            if (has(plural) || !IsCorrect(*ctx.checker, plural, ctx.language))
                continue;
            if (english)
                out.push_back({ plural, 0, out[i].Count });
            else
                out[i].Text = plural;
        }
    }
}

std::vector<TCompletionProposal> ProposeFrom(
    TProposeContext& ctx, std::u16string partial, bool apostrophesSeparate, int32_t& partialStart)
{
    std::vector<TCompletionProposal> out;
    TWordUsage& usage = ctx.checker->WordUsage();
    const int32_t base = ctx.caret - int32_t(partial.size());
    size_t skip = 0;
    std::u16string typed;
    while (skip < partial.size()) {
        typed = partial.substr(skip);
        if (apostrophesSeparate) {
            const size_t apo = typed.find_last_of(u"'");
            if (apo != std::u16string::npos)
                typed = typed.substr(apo + 1), skip += apo + 1;
        }
        if (typed.size() > 2) {
            const auto [first, last] = usage.Words.PrefixRange(typed);
            for (size_t i = first; i < last; ++i) {
                const TWordCounts::TEntry& e = usage.Words[i];
                if (e.Count > 0 || e.Text.size() > typed.size())
                    out.push_back({ WithTypedCase(e.Text, typed), 0, e.Count });
            }
        }
        // A phrase proposal gives way to another continuation of the typed text the user writes more
        // often (a mere capital is another continuation only at a sentence start); when every one
        // gives way, the shorter partial text is tried.
        if (!out.empty() && !usage.Phrases.Empty()) {
            const bool atSentenceStart
                = StartsSentence(ctx.parText.substr(0, size_t(std::max(base + int32_t(skip), 0))));
            const auto [pf, pl] = usage.Phrases.PrefixRange(typed);
            for (size_t i = out.size(); i-- > 0;) {
                const std::u16string& t = out[i].Text;
                if (t.find(u' ') == std::u16string::npos || t.size() <= typed.size())
                    continue;
                const int own = usage.Phrases.Find(t);
                const int32_t used = std::max(out[i].Count, own >= 0 ? usage.Phrases[size_t(own)].Count : 0);
                for (size_t k = pf; k < pl; ++k) {
                    const TWordCounts::TEntry& q = usage.Phrases[k];
                    if (q.Count <= used || q.Text == t)
                        continue;
                    const bool sameIgnoringCase = CompareIgnoringCase(q.Text, t) == 0;
                    const bool partOf = !sameIgnoringCase
                        && (StartsWithIgnoringCase(t, q.Text) || StartsWithIgnoringCase(q.Text, t));
                    if (partOf || (sameIgnoringCase && !atSentenceStart))
                        continue;
                    out.erase(out.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
        if (!out.empty())
            break;
        // Drop the first word and the separators after it.
        size_t i = skip;
        while (i < partial.size() && IsWordChar(partial[i]))
            ++i;
        while (i < partial.size() && !IsWordChar(partial[i]))
            ++i;
        if (i == skip)
            break;
        skip = i;
    }
    partialStart = base + int32_t(skip);
    if (out.empty())
        return out;
    const std::u16string before = ctx.parText.substr(0, size_t(std::max(partialStart, 0)));
    const bool sentenceStart = StartsSentence(before);
    const auto spans = WordSpans(before);
    AgreeWithDeterminer(ctx, before, out);
    // Weights: the counted sequences with the two words before, else the word counts.
    bool anySequence = false;
    if (!spans.empty()) {
        const auto& last = spans.back();
        const std::u16string w1 = before.substr(last.first);
        std::u16string w2;
        if (spans.size() > 1)
            w2 = before.substr(spans[spans.size() - 2].first);
        for (TCompletionProposal& p : out) {
            const int i2 = usage.Phrases.Find(w1 + p.Text);
            const int i3 = w2.empty() ? -1 : usage.Phrases.Find(w2 + p.Text);
            const int64_t two = i2 >= 0 ? usage.Phrases[size_t(i2)].Count : 0;
            const int64_t three = i3 >= 0 ? usage.Phrases[size_t(i3)].Count : 0;
            p.Weight = 60 * three + 20 * two;
            anySequence = anySequence || p.Weight > 0;
        }
    }
    if (!anySequence)
        for (TCompletionProposal& p : out)
            p.Weight = int64_t(p.Count) + 1;
    // The document near the caret: proposals it already uses weigh more. Every proposal starts with
    // the typed text, so only words starting with its first letter are looked at.
    {
        const uint64_t start = GetTickMs();
        const int32_t parCount = int32_t(ctx.doc->Pars.size());
        std::u16string foldedTyped = typed;
        for (char16_t& c : foldedTyped)
            c = FoldCase(c);
        const char16_t lowerFirst = char16_t(u_tolower(typed[0]));
        const char16_t upperFirst = char16_t(u_toupper(typed[0]));
        const auto parAt
            = [&ctx](int32_t step) { return ctx.par + ((step % 2) ? -(step + 1) / 2 : step / 2); };
        for (int32_t step = 0; step < 2 * parCount; ++step) {
            // Passing over a paragraph waits mostly for its record and its content to come from
            // memory: both are asked for a few paragraphs ahead.
            if (const int32_t ahead = parAt(step + 8); ahead >= 0 && ahead < parCount)
                __builtin_prefetch(ctx.doc->Pars[size_t(ahead)].get());
            if (const int32_t ahead = parAt(step + 4); ahead >= 0 && ahead < parCount)
                __builtin_prefetch(ctx.doc->Pars[size_t(ahead)]->Content.Data());
            const int32_t p = parAt(step);
            if (p < 0 || p >= parCount)
                continue;
            // The clock is read every few dozen paragraphs: reading it for each cost as much as
            // passing over most of them.
            if (step % 64 == 0 && GetTickMs() - start > uint64_t(kScanBudgetMs))
                break;
            const TPar& par = *ctx.doc->Pars[size_t(p)];
            // Most paragraphs hold no word starting with the typed text: they are passed over
            // without building their text.
            if (!MayHoldTyped(par, lowerFirst, upperFirst, foldedTyped))
                continue;
            TParText chars(par);
            const std::u16string_view text(chars.Data(), size_t(std::max(par.CharCount, 0)));
            for (size_t a = 0; a < text.size(); ++a) {
                if ((text[a] != lowerFirst && text[a] != upperFirst) || (a > 0 && IsWordChar(text[a - 1])))
                    continue;
                size_t b = a;
                while (b < text.size() && IsWordChar(text[b]))
                    ++b;
                if ((p == ctx.par && int32_t(a) <= ctx.caret && int32_t(b) >= partialStart)
                    || !StartsWithFolded(text.substr(a), foldedTyped)) {
                    a = b;
                    continue;
                }
                const std::u16string_view w = text.substr(a, b - a);
                TCompletionProposal* matched = nullptr;
                for (TCompletionProposal& prop : out)
                    if (CompareIgnoringCase(prop.Text, w) == 0) {
                        prop.Weight += 3;
                        matched = &prop;
                    }
                // A longer proposal that the words here spell out takes the credit.
                for (TCompletionProposal& prop : out)
                    if (prop.Text.size() > w.size() && a + prop.Text.size() <= text.size()
                        && prop.Text.find(u' ') != std::u16string::npos
                        && CompareIgnoringCase(text.substr(a, prop.Text.size()), prop.Text) == 0) {
                        prop.Weight += 1;
                        if (matched)
                            matched->Weight -= 3;
                    }
                a = b;
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TCompletionProposal& a, const TCompletionProposal& b) {
        if (a.Weight != b.Weight)
            return a.Weight > b.Weight;
        if (a.Count != b.Count)
            return a.Count > b.Count;
        return a.Text.size() < b.Text.size();
    });
    GroupForms(ctx, out);
    // Proposals must add at least N characters; ones far behind a removed one go with it.
    const size_t minLength = typed.size() + size_t(std::clamp(GetConfigMan().Edit().suggAddedLength, 1, 20));
    for (size_t i = 0; i < out.size();) {
        if (out[i].Text.size() >= minLength) {
            ++i;
            continue;
        }
        const int64_t removed = out[i].Weight;
        out.erase(out.begin() + std::ptrdiff_t(i));
        while (i < out.size() && out[i].Weight * 2 < removed)
            out.erase(out.begin() + std::ptrdiff_t(i));
    }
    // A phrase starting with an earlier proposal's word repeats it.
    for (size_t i = out.size(); i-- > 0;) {
        const size_t space = out[i].Text.find(u' ');
        if (space == std::u16string::npos)
            continue;
        const std::u16string head = out[i].Text.substr(0, space);
        for (size_t j = 0; j < i; ++j)
            if (CompareIgnoringCase(out[j].Text, head) == 0
                && (sentenceStart || IsLowerCaseText(out[j].Text))) {
                out.erase(out.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    const size_t keep = KeptProposals(ctx.language);
    if (out.size() > keep)
        out.resize(keep);
    return out;
}

// The other English variant's proposals join the list where they weigh more, unless the main
// checker does not know one of their words (British and American spellings do not mix).
void MergeSecondSource(
    TProposeContext& ctx, std::vector<TCompletionProposal>& out, std::vector<TCompletionProposal> second)
{
    for (TCompletionProposal& p : second) {
        const auto same = std::find_if(out.begin(), out.end(),
            [&](const TCompletionProposal& m) { return CompareIgnoringCase(m.Text, p.Text) == 0; });
        if (same != out.end() && same->Weight >= p.Weight)
            continue;
        bool known = true;
        for (const auto& [a, b] : WordSpans(p.Text))
            known = known
                && IsCorrect(*ctx.checker, std::u16string_view(p.Text).substr(a, b - a), ctx.language);
        if (!known)
            continue;
        if (same != out.end())
            out.erase(same);
        const auto at = std::find_if(
            out.begin(), out.end(), [&](const TCompletionProposal& m) { return m.Weight < p.Weight; });
        out.insert(at, std::move(p));
    }
    GroupForms(ctx, out);
    const size_t keep = KeptProposals(ctx.language);
    if (out.size() > keep)
        out.resize(keep);
}

} // namespace

TCompletionState& CompletionState()
{
    static TCompletionState state;
    return state;
}

bool WordCompletionOn()
{
    return GetConfigMan().Edit().flags & kEfRazedAridOn;
}

bool MayCountWordsIn(const TDoc& doc, const TSpellchecker& checker)
{
    if (!WordCompletionOn() || !checker.CollectsWords())
        return false;
    return !(doc.FormatCode == kPasswordFormat && GetConfigMan().Edit().razedAridExcludeProtected);
}

void CountTypedWord(TDoc& doc, TSpellchecker& checker, const TTextRange& word)
{
    if (!MayCountWordsIn(doc, checker) || word.Start.Par != word.End.Par)
        return;
    const std::u16string text = ParText(doc, word.Start.Par);
    int32_t len = word.End.Offset - word.Start.Offset;
    if (word.Start.Offset < 0 || size_t(word.End.Offset) > text.size())
        return;
    // A full stop the checker took with the word (it ends the sentence) is not the word's.
    while (len > 0 && text[size_t(word.Start.Offset + len - 1)] == u'.')
        --len;
    if (len < 3)
        return;
    TWordUsage& usage = checker.WordUsage();
    usage.WaitForWordCache();
    const std::u16string counted
        = CountedCase(checker, NormalizeQuotes(text.substr(size_t(word.Start.Offset), size_t(len))),
            LanguageOfWord(doc, word.Start));
    const int entry = usage.Words.Count(counted);
    // An entry first counted with a capital (a sentence start) takes the common case once it is seen.
    if (entry >= 0 && counted != usage.Words[size_t(entry)].Text && IsLowerCaseText(counted))
        usage.Words[size_t(entry)].Text = counted;
    usage.Modified = true;
    CollectPhrases(doc, { word.Start, { word.Start.Par, word.Start.Offset + len, 0, 0 } }, checker);
}

void CollectPhrases(TDoc& doc, const TTextRange& range, TSpellchecker& checker)
{
    if (!MayCountWordsIn(doc, checker) || range.Start.Par != range.End.Par
        || range.End.Offset - range.Start.Offset <= 2)
        return;
    TWordUsage& usage = checker.WordUsage();
    usage.WaitForWordCache();
    const std::u16string text = NormalizeQuotes(ParText(doc, range.Start.Par));
    if (range.Start.Offset < 0 || size_t(range.End.Offset) > text.size())
        return;
    std::u16string phrase
        = text.substr(size_t(range.Start.Offset), size_t(range.End.Offset - range.Start.Offset));
    const std::u16string before = text.substr(0, size_t(range.Start.Offset));
    const auto spans = WordSpans(before);
    // The separators between the words must be blanks: a comma or a full stop ends the sequence.
    auto joinable = [&](size_t end, size_t next) {
        return std::all_of(before.begin() + std::ptrdiff_t(end), before.begin() + std::ptrdiff_t(next),
            [](char16_t c) { return IsBlank(c) || c == u'-'; });
    };
    if (spans.empty() || !joinable(spans.back().second, before.size()))
        return;
    phrase = before.substr(spans.back().first) + phrase;
    usage.Phrases.Count(phrase);
    usage.Modified = true;
    if (spans.size() > 1 && joinable(spans[spans.size() - 2].second, spans.back().first)) {
        phrase
            = before.substr(spans[spans.size() - 2].first, spans.back().first - spans[spans.size() - 2].first)
            + phrase;
        usage.Phrases.Count(phrase);
    }
}

std::u16string CompletionTypedText(const TDoc& doc)
{
    const TCompletionState& s = CompletionState();
    if (s.Range.Start.Par != doc.Caret.Par)
        return {};
    const std::u16string text = ParText(doc, doc.Caret.Par);
    const int32_t a = std::clamp(s.Range.Start.Offset, 0, int32_t(text.size()));
    const int32_t b = std::clamp(s.Range.End.Offset, a, int32_t(text.size()));
    return text.substr(size_t(a), size_t(b - a));
}

bool ProposeCompletions(TDoc& doc)
{
    TCompletionState& state = CompletionState();
    state.Proposals.clear();
    state.Checker = nullptr;
    state.Doc = &doc;
    if (!WordCompletionOn() || HasSelection(doc) || doc.Caret.Offset < 2 || doc.IsReadOnly())
        return false;
    TSpellcheckManager& manager = SpellcheckManager();
    TProposeContext ctx;
    ctx.doc = &doc;
    ctx.par = doc.Caret.Par;
    ctx.caret = doc.Caret.Offset;
    ctx.language = manager.LanguageAt(doc, { doc.Caret.Par, std::max(0, doc.Caret.Offset - 1), 0, 0 });
    ctx.checker = manager.FindSpellchecker(ctx.language);
    if (!ctx.checker || ctx.checker->WordUsage().Loading() || ctx.checker->WordUsage().Words.Empty())
        return false;
    ctx.parText = ParText(doc, ctx.par);
    if (ctx.caret > int32_t(ctx.parText.size()))
        return false;
    const char16_t last = ctx.parText[size_t(ctx.caret - 1)];
    if (!IsWordChar(last) || IsQuote(last))
        return false;
    // Inside a word: only when the whole word is unknown (a word being retyped).
    if (size_t(ctx.caret) < ctx.parText.size() && IsWordChar(ctx.parText[size_t(ctx.caret)])) {
        const TSpellWord w = manager.TypedWordAt(doc, doc.Caret);
        const std::u16string word = ctx.parText.substr(size_t(w.Start), size_t(w.Length));
        const uint32_t saved = ctx.checker->Options();
        ctx.checker->SetOptions(saved & ~0x0Fu);
        const bool known = IsCorrect(*ctx.checker, word, ctx.language);
        ctx.checker->SetOptions(saved);
        if (known)
            return false;
    }
    // The partial text: back to the last delimiter that is not a blank or a quote.
    int32_t from = ctx.caret;
    while (from > 0 && ctx.caret - from < kMaxPartial) {
        const char16_t c = ctx.parText[size_t(from - 1)];
        if (!IsWordChar(c) && !IsBlank(c) && !IsQuote(c))
            break;
        --from;
    }
    if (from > 0 && ctx.parText[size_t(from - 1)] == u'.') {
        // Right after a full stop (an abbreviation, a file name) nothing is proposed.
        bool directly = true;
        for (int32_t i = from; i < ctx.caret; ++i)
            directly = directly && IsWordChar(ctx.parText[size_t(i)]);
        if (directly)
            return false;
    }
    while (from < ctx.caret && !IsWordChar(ctx.parText[size_t(from)]))
        ++from;
    const std::u16string partial
        = NormalizeQuotes(ctx.parText.substr(size_t(from), size_t(ctx.caret - from)));
    int32_t partialStart = from;
    std::vector<TCompletionProposal> out = ProposeFrom(ctx, partial, false, partialStart);
    if (out.empty()
        && (PrimaryLanguage(ctx.language) == plFrench || PrimaryLanguage(ctx.language) == plItalian))
        out = ProposeFrom(ctx, partial, true, partialStart);
    // English: the other variant's counts are a second source.
    if (PrimaryLanguage(ctx.language) == plEnglish) {
        constexpr int32_t kEnglishUk = 2057;
        TProposeContext other = ctx;
        other.checker = manager.FindSpellchecker(
            ctx.checker->Language() == kLanguageEnglishUs ? kEnglishUk : kLanguageEnglishUs);
        if (other.checker && other.checker != ctx.checker && !other.checker->WordUsage().Loading()
            && !other.checker->WordUsage().Words.Empty()) {
            other.language = other.checker->Language();
            int32_t otherStart = out.empty() ? from : partialStart;
            const std::u16string otherPartial
                = NormalizeQuotes(ctx.parText.substr(size_t(otherStart), size_t(ctx.caret - otherStart)));
            std::vector<TCompletionProposal> second = ProposeFrom(other, otherPartial, false, otherStart);
            if (!second.empty() && (out.empty() || otherStart == partialStart)) {
                partialStart = otherStart;
                MergeSecondSource(ctx, out, std::move(second));
            }
        }
    }
    if (out.empty())
        return false;
    state.Proposals = std::move(out);
    state.Checker = ctx.checker;
    state.Range = { { ctx.par, partialStart, 0, 0 }, { ctx.par, ctx.caret, 0, 0 } };
    return true;
}

bool AcceptCompletion(TDoc& doc, size_t index)
{
    TCompletionState& state = CompletionState();
    if (state.Doc != &doc || index >= state.Proposals.size() || !state.Checker
        || state.Range.Start.Par != doc.Caret.Par || doc.IsReadOnly())
        return false;
    const std::u16string proposal = state.Proposals[index].Text;
    TSpellchecker& checker = *state.Checker;
    TWordUsage& usage = checker.WordUsage();
    usage.WaitForWordCache();
    // The accepted words are counted again below; this keeps one acceptance from counting twice.
    const auto spans = WordSpans(proposal);
    for (size_t k = 0; k < spans.size(); ++k) {
        const std::u16string word = proposal.substr(spans[k].first, spans[k].second - spans[k].first);
        usage.Words.Decrement(word);
        usage.Phrases.Decrement(word);
        const std::u16string prefix = proposal.substr(0, spans[k].second);
        usage.Words.Decrement(prefix);
        usage.Phrases.Decrement(prefix);
    }
    const std::u16string typed = CompletionTypedText(doc);
    TTextPos start = state.Range.Start;
    TTextPos end = state.Range.End;
    SetSelection(doc, start.Par, start.Offset, end.Par, end.Offset, 0);
    TMemory text;
    text.Append(proposal.data(), proposal.size() * sizeof(char16_t));
    ExecuteCommand<dcReplaceRangeWithText>(doc, { .Start = &start, .End = &end, .Text = &text });
    const TTextRange placed { start, { start.Par, start.Offset + int32_t(proposal.size()), 0, 0 } };
    if (doc.Caret.Par != placed.End.Par || doc.Caret.Offset != placed.End.Offset)
        SetSelection(doc, placed.End.Par, placed.End.Offset, placed.End.Par, placed.End.Offset, 0);
    usage.Words.Count(proposal);
    usage.Modified = true;
    CollectPhrases(doc, placed, checker);
    CountTypedCharacters(doc, int32_t(proposal.size()) - int32_t(typed.size()));
    PlayEventSoundUncut(kEventAccepted);
    // The completed word gets the corrections a typed one gets (a capital at a sentence start, a
    // replacement), as its own undo step.
    if ((AutocorrectFlags() & afAsYouType) && !proposal.empty() && !doc.IsReadOnly()) {
        TTextPos pos = doc.Caret;
        ExecuteCommand<dcAutoCorrectTyped>(doc, { .Typed = proposal.back(), .Pos = &pos });
    }
    state.Proposals.clear();
    return true;
}

std::string MissingCheckerMessage(int32_t language)
{
    if (language == kLanguageNone || language == 1024)
        return "Razed Arid is not available for text fragments marked with the \"<none>\" language.";
    const std::string name = GetLanguageName(language);
    return "Razed Arid is not available for the \"" + name
        + "\" language because you do not have a spellchecker for this language. Please install a "
          "spellchecker for \""
        + name + "\" first.";
}

std::string AddSelectionToCompletion(TDoc& doc)
{
    TSpellcheckManager& manager = SpellcheckManager();
    const int32_t language
        = HasSelection(doc) ? manager.LanguageAt(doc, SelStartOrCaret(doc)) : CurrentLanguage(doc);
    TSpellchecker* checker = manager.FindSpellchecker(language);
    if (!checker)
        return MissingCheckerMessage(language);
    std::vector<TTextRange> ranges;
    if (HasSelection(doc) && doc.Selection) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            ranges.push_back(doc.Selection->GetRange(i));
    } else {
        const TSpellWord w = manager.WordAt(doc, doc.Caret);
        if (w.Length > 0)
            ranges.push_back({ { w.Par, w.Start, 0, 0 }, { w.Par, w.Start + w.Length, 0, 0 } });
    }
    TWordUsage& usage = checker->WordUsage();
    usage.WaitForWordCache();
    for (size_t k = ranges.size(); k-- > 0;) {
        const TTextRange& r = ranges[k];
        const std::u16string parText = ParText(doc, r.Start.Par);
        const int32_t a = std::clamp(r.Start.Offset, 0, int32_t(parText.size()));
        const int32_t b = r.End.Par == r.Start.Par ? std::clamp(r.End.Offset, a, int32_t(parText.size()))
                                                   : int32_t(parText.size());
        std::u16string text = parText.substr(size_t(a), size_t(b - a));
        while (!text.empty() && (text.back() == u'\r' || text.back() == 0x0B))
            text.pop_back();
        size_t lead = 0;
        while (lead < text.size() && IsBlank(text[lead]))
            ++lead;
        text.erase(0, lead);
        if (int32_t(text.size()) > kMaxAddedText)
            return "The string that you want to add to Razed Arid is overlong. The maximum allowed is "
                + std::to_string(kMaxAddedText) + " characters.";
        if (text.empty())
            continue;
        auto capitals = [](std::u16string_view s) {
            return std::count_if(s.begin(), s.end(), [](char16_t c) { return u_isupper(c); });
        };
        if (const int i = usage.Words.Find(text); i >= 0) {
            TWordCounts::TEntry& e = usage.Words[size_t(i)];
            ++e.Count;
            if (capitals(text) < capitals(e.Text))
                e.Text = text;
        } else if (IsLowerCaseText(text)) {
            usage.Words.Count(text);
        } else {
            const std::u16string lower = LowerText(text);
            std::vector<std::u16string> suggestions;
            if (checker->CheckWord(lower, false, &suggestions, language) == srCorrect)
                usage.Words.Count(lower);
            else if (!suggestions.empty() && suggestions.front() != lower)
                usage.Words.Count(suggestions.front());
            else
                usage.Words.Count(text);
        }
        usage.Modified = true;
    }
    return {};
}

} // namespace vel
