/*
 * Builds the list of replacements offered for a misspelled word. Candidates come from lexicon
 * entries, AutoCorrect pairs, an engine and edits of the word itself, and most edits are kept only
 * if the checker knows the result. A collector holds them in three lists, case fixes and certain
 * replacements, replacements stored with known misspellings, and everything else, and refuses a
 * candidate that one of them already has. The last two lists are then ordered by how often the
 * user writes each word, the third is given the word's case, and the three are joined in that
 * order, stripped of duplicates and cut to a maximum.
 */
#include "proofing/spelling/SpellSuggest.h"

#include "proofing/writingaids/WordUsage.h"

#include "proofing/spelling/Spellchecker.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <functional>
#include <unicode/uchar.h>

namespace vel {

namespace {

// Tests for the absence of capitals, so digits, punctuation and an empty string pass both this and
// AllUpper. Callers that turn a result into capitals therefore also check the length or the word's
// first letter.
bool AllLower(std::u16string_view w)
{
    return std::none_of(w.begin(), w.end(), [](char16_t c) { return u_isupper(c); });
}
bool AllUpper(std::u16string_view w)
{
    return std::none_of(w.begin(), w.end(), [](char16_t c) { return u_islower(c); });
}
// Maps one UTF-16 unit at a time, so the result has the length of the input. The prefix tests
// below rely on this: a position in the capital form is the same position in the word.
std::u16string Upper(std::u16string_view w)
{
    std::u16string out(w);
    for (char16_t& c : out)
        c = char16_t(u_toupper(c));
    return out;
}
std::u16string Lower(std::u16string_view w)
{
    std::u16string out(w);
    for (char16_t& c : out)
        c = char16_t(u_tolower(c));
    return out;
}
std::u16string Capitalised(std::u16string w)
{
    if (!w.empty())
        w[0] = char16_t(u_toupper(w[0]));
    return w;
}
// A character moved into a position takes the case of the one that stood there.
char16_t CaseOf(char16_t c, char16_t model)
{
    // The model decides only when it has a case. Beside a digit or an apostrophe the character
    // keeps its own.
    if (u_isupper(model))
        return char16_t(u_toupper(c));
    if (u_islower(model))
        return char16_t(u_tolower(c));
    return c;
}
// A part with capitals inside it ("McDonald", "iPhone").
bool HasCapitalisedParts(std::u16string_view w)
{
    // The first letter is skipped, so "Paris" does not count but "NATO" does.
    return std::any_of(w.begin() + (w.empty() ? 0 : 1), w.end(), [](char16_t c) { return u_isupper(c); });
}

struct TCompoundPrefix {
    std::u16string_view Prefix;
    bool Space;
    int Hyphen; // 0 never, 1 conditional, 2 always
};
// The order matters twice. The scan stops at the first entry whose first letter is past the
// word's, so first letters must ascend. The first fitting entry wins, so a longer prefix must
// stand before a shorter one that begins it: COUNTER and CON before CO, PROTO before PRO.
constexpr TCompoundPrefix kCompoundPrefixes[] = { { u"AGRO", false, 1 }, { u"ALL", true, 2 },
    { u"ANTI", false, 1 }, { u"AUTO", false, 2 }, { u"BACK", true, 2 }, { u"BIO", false, 1 },
    { u"CON", false, 0 }, { u"COUNTER", true, 1 }, { u"CO", false, 2 }, { u"DE", false, 1 },
    { u"ECO", false, 2 }, { u"EX", false, 2 }, { u"FORE", false, 0 }, { u"HALF", true, 2 },
    { u"INTER", false, 1 }, { u"KILO", false, 0 }, { u"MICRO", false, 1 }, { u"MID", false, 1 },
    { u"MINI", false, 1 }, { u"MONO", false, 1 }, { u"MULTI", false, 1 }, { u"NEO", false, 1 },
    { u"NEURO", false, 1 }, { u"NON", false, 1 }, { u"OFF", true, 2 }, { u"OUT", true, 2 },
    { u"OVER", true, 1 }, { u"PRE", false, 1 }, { u"PROTO", false, 2 }, { u"PRO", false, 1 },
    { u"PSEUDO", false, 1 }, { u"QUARTER", true, 2 }, { u"QUASI", false, 2 }, { u"RE", false, 1 },
    { u"SELF", true, 2 }, { u"SEMI", false, 1 }, { u"SUB", false, 1 }, { u"SUPER", false, 1 },
    { u"TRANS", false, 1 }, { u"ULTRA", false, 1 }, { u"UN", false, 0 } };

// None of these begins another, so a word matches at most one of them.
constexpr std::u16string_view kNegativePrefixes[]
    = { u"AB", u"DIS", u"IL", u"IM", u"IN", u"IR", u"NON", u"UN" };
constexpr std::u16string_view kEnglishSuffixes[] = { u"able", u"hood", u"ion", u"ling", u"mania", u"ness",
    u"ology", u"phobia", u"ship", u"some", u"tropism" };

class TCollector {
public:
    TCollector(TSpellchecker& checker, std::u16string_view word, int32_t language)
        : checker_(checker)
        , word_(word)
        , language_(language)
    {
    }

    bool Known(std::u16string_view candidate) { return checker_.LookupWithVariants(candidate, language_); }
    void Add(std::vector<std::u16string>& list, std::u16string candidate)
    {
        // The comparison covers all three lists, so a candidate stays in the list that got it
        // first and the order in which the sources run affects its rank.
        if (candidate.empty() || Present(candidate))
            return;
        list.push_back(std::move(candidate));
    }
    // Looks a candidate up and keeps it when it is a word.
    void Try(std::u16string candidate)
    {
        if (candidate != word_ && !Present(candidate) && Known(candidate))
            rest.push_back(std::move(candidate));
    }
    // Case counts here: "Paris" and "paris" can both be held until the final merge.
    bool Present(std::u16string_view c) const
    {
        return std::find(top.begin(), top.end(), c) != top.end()
            || std::find(stored.begin(), stored.end(), c) != stored.end()
            || std::find(rest.begin(), rest.end(), c) != rest.end();
    }

    // Joined in this order at the end. Only stored and rest are sorted by use, and only rest is
    // recased then, so whatever goes into top must already have its final case and order.
    std::vector<std::u16string> top, stored, rest;

private:
    TSpellchecker& checker_;
    std::u16string word_;
    int32_t language_;
};

// French words differ from a misspelling often only in their accents: every vowel but one in the
// last place, up to seven deep, is tried plain and with each of its accents. The words found are
// lexicon forms and come first, in the word's case.
constexpr std::u16string_view kFrenchAccents[] = { u"a\u00E0\u00E2", u"e\u00E8\u00E9\u00EA\u00EB",
    u"i\u00EE\u00EF", u"o\u00F4", u"u\u00F9\u00FB\u00FC" };
// Bounds the lookups. With seven vowels that are all "e", five forms each, there are 5^7 = 78,125
// spellings, and all but the plain one are looked up.
constexpr int kMaxAccentedVowels = 7;

void AddFrenchAccentVariants(TCollector& c, std::u16string_view word)
{
    std::u16string variant = Lower(word);
    std::vector<std::u16string> found;
    // Each call handles the first plain vowel at or after its start and leaves later ones to the
    // recursion, which is why the loop returns after one vowel. For "eleve" the vowels at 0 and 2
    // vary and the last letter does not: 25 spellings, 24 of them looked up, "élève" among them.
    std::function<void(size_t, int)> walk = [&](size_t from, int depth) {
        for (size_t i = from; i + 1 < variant.size(); ++i) {
            const auto forms = std::find_if(std::begin(kFrenchAccents), std::end(kFrenchAccents),
                [&](std::u16string_view f) { return f[0] == variant[i]; });
            if (forms == std::end(kFrenchAccents))
                continue;
            // An eighth vowel and those after it stay as typed.
            if (depth >= kMaxAccentedVowels)
                return;
            const char16_t plain = variant[i];
            // Plain first (the positions after it), then the accents from the last listed.
            walk(i + 1, depth + 1);
            for (size_t k = forms->size() - 1; k > 0; --k) {
                variant[i] = (*forms)[k];
                // The vowels after this one are plain at this point, so a spelling is tested when
                // its last accent is placed.
                if (std::find(found.begin(), found.end(), variant) == found.end() && c.Known(variant))
                    found.push_back(variant);
                walk(i + 1, depth + 1);
            }
            // The variant is shared by all depths and must be put back before returning, or the
            // caller would go on with a stray accent.
            variant[i] = plain;
            return;
        }
    };
    walk(0, 0);
    for (std::u16string& f : found) {
        // A single capital letter counts as a capitalised word, not as one written in capitals.
        if (AllUpper(word) && word.size() > 1)
            f = Upper(f);
        else if (u_isupper(word[0]) && AllLower(f))
            f = Capitalised(f);
        if (f != word)
            c.Add(c.top, std::move(f));
    }
}

} // namespace

void CollectSuggestions(TSpellchecker& checker, std::u16string_view word, int32_t language, bool excluded,
    std::vector<std::u16string>& out)
{
    out.clear();
    TCollector c(checker, word, language);
    // The low ten bits of a Windows language identifier are the primary language, so 1033 and 2057
    // both give 9, English.
    const int32_t primary = language & 0x3FF;
    const bool english = primary == plEnglish;
    // One closing period is dropped unless it is the whole word, and at most 63 characters are
    // used: "etc." is worked on as "etc". Everything below uses this shortened form.
    size_t n = std::min<size_t>(word.size() - (word.size() > 1 && word.back() == u'.' ? 1 : 0), 63);
    const std::u16string w(word.substr(0, n));

    // Lexicon forms: a case fix, or the replacements stored with a known misspelling.
    auto collect = [&](const TSpellcheckLexicon& lex) {
        // A lookup ignores case, so an ordinary hit that differs from the word is its proper form,
        // as "Paris" is for "paris". A hit marked Extra is itself a misspelling, so its
        // replacements are taken and not the entry.
        for (TLexiconHit& hit : lex.Lookup(w)) {
            if (hit.Extra) {
                for (std::u16string& r : hit.Replacements)
                    c.Add(c.stored, std::move(r));
            } else if (hit.Entry != w) {
                c.Add(c.top, u_isupper(w[0]) && AllLower(hit.Entry) ? Capitalised(hit.Entry) : hit.Entry);
            }
        }
    };
    for (const auto& lex : checker.mainLexicons_)
        collect(*lex);
    for (const auto& lex : checker.userLexicons_)
        collect(*lex);
    // An AutoCorrect pair's replacement comes first, in the word's case.
    for (const std::u16string& key : { w, Lower(w) })
        if (std::optional<std::u16string> r = checker.autocorrect_.ReplacementOf(key)) {
            std::u16string s = *r;
            if (AllUpper(w) && w.size() > 1)
                s = Upper(s);
            else if (u_isupper(w[0]))
                s = Capitalised(s);
            c.Add(c.top, s);
            // The word as typed is tried before its lower-case form, and the first pair found ends
            // the search.
            break;
        }
    // The engine keeps its words to itself: a case fix it accepts is the lexicon's form of the word.
    if (checker.engine_)
        for (const std::u16string& form : { Capitalised(Lower(w)), Lower(w) })
            if (form != w && checker.EngineSpell(form))
                c.Add(c.top, form);
    // These enter the third list before the edits below, so they stay ahead of them where usage
    // does not decide.
    for (std::u16string& s : checker.EngineSuggest(w))
        c.Add(c.rest, std::move(s));
    if (primary == plFrench)
        AddFrenchAccentVariants(c, w);

    // Swaps one negative prefix for each of the others: "inpossible" matches IN and, among others,
    // "impossible" is tried.
    if (english && n >= 6) {
        const std::u16string up = Upper(w);
        for (std::u16string_view neg : kNegativePrefixes) {
            if (up.compare(0, neg.size(), neg) != 0)
                continue;
            for (std::u16string_view other : kNegativePrefixes) {
                if (other == neg)
                    continue;
                std::u16string p(other);
                // The new prefix takes its first letter's case from the word's first letter and
                // the rest from the second, so "Inpossible" gives "Impossible".
                for (size_t k = 0; k < p.size(); ++k)
                    if ((k == 0 && u_islower(w[0])) || (k > 0 && w.size() > 1 && u_islower(w[1])))
                        p[k] = char16_t(u_tolower(p[k]));
                c.Try(p + w.substr(neg.size()));
            }
            break;
        }
        auto swapEnding = [&](std::u16string_view from, std::u16string_view to) {
            // The stem must not be empty. "basicly" loses "cly", leaving "basi", and becomes
            // "basically".
            if (n > from.size() && Lower(w.substr(n - from.size())) == from) {
                const std::u16string stem = w.substr(0, n - from.size());
                c.Try(stem + (AllUpper(stem) ? Upper(to) : std::u16string(to)));
            }
        };
        swapEnding(u"cly", u"cally");
        swapEnding(u"ics", u"y");
        swapEnding(u"ies", u"ys");
    }
    // Transpositions, each position keeping its case.
    for (size_t i = 0; i + 1 < n; ++i) {
        std::u16string t = w;
        // Letters move but capitals stay in place: "Hte" becomes "The", not "thE".
        t[i] = CaseOf(w[i + 1], w[i]);
        t[i + 1] = CaseOf(w[i], w[i + 1]);
        c.Try(t);
    }
    // Deletions.
    if (n > 2)
        for (size_t i = 0; i < n; ++i)
            c.Try(w.substr(0, i) + w.substr(i + 1));
    // One-letter insertions and replacements, matched against the lexicons that hold their words.
    auto oneLetter = [&](const std::u16string& pattern, size_t wild) {
        // The \x01 only holds the open position, which the match ignores. For "wrld" the pattern
        // with the gap at 1 finds "world". A word of n letters gives n + 1 patterns for insertions
        // and n for replacements.
        std::vector<std::u16string> found;
        for (const auto& lex : checker.mainLexicons_)
            lex->MatchOneLetter(pattern, wild, found);
        for (const auto& lex : checker.userLexicons_)
            lex->MatchOneLetter(pattern, wild, found);
        for (std::u16string& f : found)
            if (c.Known(f) || c.Known(u_isupper(w[0]) ? Capitalised(f) : f))
                c.Add(c.rest, u_isupper(w[0]) && AllLower(f) ? Capitalised(f) : f);
    };
    for (size_t i = 0; i <= n; ++i)
        oneLetter(w.substr(0, i) + u'\x01' + w.substr(i), i);
    // A one-letter word is left out, since its pattern would match every one-letter entry.
    if (n > 1)
        for (size_t i = 0; i < n; ++i)
            oneLetter(w.substr(0, i) + u'\x01' + w.substr(i + 1), i);
    // "f" for "ph".
    for (size_t i = 0; i < n; ++i)
        if (w[i] == u'f' || w[i] == u'F')
            c.Try(w.substr(0, i) + u"ph" + w.substr(i + 1));
    // Swaps the endings both ways: "cooky" gives "cookie" and "birdie" gives "birdy".
    if (english && n > 3) {
        if (Lower(w.substr(n - 1)) == u"y")
            c.Try(w.substr(0, n - 1) + u"ie");
        else if (n > 2 && Lower(w.substr(n - 2)) == u"ie")
            c.Try(w.substr(0, n - 2) + u"y");
    }
    // Three-letter permutations.
    if (n > 2)
        for (size_t i = 0; i + 2 < n; ++i) {
            const char16_t a = w[i], b = w[i + 1], d = w[i + 2];
            // Only three orders are needed: the other two, "acb" and "bac", are swaps of
            // neighbours already tried above. "eht" gives "the" through "cba".
            for (const std::u16string_view order : { u"cba", u"bca", u"cab" }) {
                std::u16string t = w;
                for (size_t k = 0; k < 3; ++k) {
                    const char16_t src = order[k] == u'a' ? a : order[k] == u'b' ? b : d;
                    t[i + k] = CaseOf(src, w[i + k]);
                }
                c.Try(t);
            }
        }
    // Word splits: a compound prefix, then every split into two words.
    const bool punctuated = w.find_first_of(u"'-") != std::u16string::npos;
    // Stored replacements make guessing at splits needless, and a word with an apostrophe or
    // hyphen is not split.
    if (c.stored.empty() && !punctuated) {
        size_t remembered = 0;
        if (english) {
            const std::u16string up = Upper(w);
            for (const TCompoundPrefix& p : kCompoundPrefixes) {
                if (p.Prefix[0] > up[0])
                    break;
                // At least three letters must follow the prefix. "protons" is too short for PROTO,
                // which needs eight, so the scan goes on to PRO.
                if (up.compare(0, p.Prefix.size(), p.Prefix) != 0 || n < p.Prefix.size() + 3)
                    continue;
                const std::u16string pre = w.substr(0, p.Prefix.size()), rest = w.substr(p.Prefix.size());
                if (c.Known(rest)) {
                    // A doubled vowel at the joint calls for a hyphen even if the table does not,
                    // as in "anti-inflammatory". The short prefixes named here are exempt from
                    // this rule.
                    const bool vowelJoin
                        = std::u16string_view(u"AEIOUaeiou").find(rest[0]) != std::u16string_view::npos
                        && u_tolower(rest[0]) == u_tolower(pre.back()) && p.Prefix != u"CO"
                        && p.Prefix != u"DE" && p.Prefix != u"PRE" && p.Prefix != u"PRO" && p.Prefix != u"RE";
                    // Decides for prefixes marked 1. Under variant 1033 "nonhuman" gets no hyphen,
                    // while "nonNATO" gives "non-NATO" because of its capitals.
                    const bool conditional = SpellingVariant(language) != 1033 || HasCapitalisedParts(rest)
                        || (AllUpper(rest) && !c.Known(Lower(rest)));
                    if (p.Hyphen == 2 || (p.Hyphen == 1 && conditional) || vowelJoin)
                        c.Add(c.rest, pre + u"-" + rest);
                    if (p.Space)
                        c.Add(c.rest, pre + u" " + rest);
                }
                // Marks the split at the prefix's end, which the loop below skips because the
                // table has already settled it. This holds even if the remainder is unknown.
                remembered = p.Prefix.size() + 1;
                break;
            }
        }
        // Here i is one more than the length of the first part, so both parts have at least one
        // letter: for "alot", i = 2 gives "a lot".
        for (size_t i = 2; i <= n; ++i) {
            if (i == remembered)
                continue;
            const std::u16string first = w.substr(0, i - 1), second = w.substr(i - 1);
            // An ending that is also a word is not split off, so "ownership" does not yield "owner
            // ship".
            const bool suffix = english
                && std::find(std::begin(kEnglishSuffixes), std::end(kEnglishSuffixes), Lower(second))
                    != std::end(kEnglishSuffixes);
            if (!suffix && c.Known(first) && c.Known(second))
                c.Add(c.rest, first + u" " + second);
        }
    }
    // A period or punctuation mark without its space.
    auto splitAt = [&](std::u16string_view marks, auto&& build) {
        size_t count = 0, at = 0;
        for (size_t i = 0; i < n; ++i)
            if (marks.find(w[i]) != std::u16string_view::npos) {
                ++count;
                at = i;
            }
        // Two or more marks suggest an abbreviation or a number, so only a single one is split at,
        // with a known word on both sides.
        if (count != 1)
            return;
        const std::u16string before = w.substr(0, at), after = w.substr(at + 1);
        if (!before.empty() && !after.empty() && c.Known(before) && c.Known(after))
            c.Add(c.rest, build(before, w[at], after));
    };
    // The word after a period starts a sentence and gets a capital: "end.then" gives "end. Then".
    if (n > 4)
        splitAt(u".", [&](const std::u16string& b, char16_t, const std::u16string& a) {
            return b + u". " + (AllLower(a) ? Capitalised(a) : a);
        });
    if (n > 2)
        splitAt(u"!?(),:;\u00AB\u00BB\u201C\u201D",
            [&](const std::u16string& b, char16_t m, const std::u16string& a) {
                if (m == u'!' || m == u'?')
                    return b + m + u" " + (AllLower(a) ? Capitalised(a) : a);
                // Opening marks belong to what follows, so the space goes before them: "word(see"
                // gives "word (see".
                if (m == u'(' || m == u'\u00AB' || m == u'\u201C')
                    return b + u" " + m + a;
                return b + m + u" " + a;
            });
    if (!AllUpper(w)) {
        const int32_t roman = RomanToInt(w);
        if (roman > 0 && roman <= 2500)
            c.Add(c.rest, Upper(w));
    }

    // Ranking: candidates whose case does not fit the word go last; then the word's case.
    std::stable_partition(c.rest.begin(), c.rest.end(), [&](const std::u16string& s) {
        // A candidate that differs from the word only in case is never moved back, whatever
        // capitals it has.
        if (Lower(s) == Lower(w))
            return true;
        return !((HasCapitalisedParts(s) && AllLower(w)) || (AllUpper(s) && s.size() > 1 && !AllUpper(w)));
    });
    // The words the user writes most come first among the candidates of equal standing.
    if (c.rest.size() > 1 || c.stored.size() > 1) {
        TWordUsage& usage = *checker.usage_;
        // The counts must not be read before this returns. With a single candidate in each list
        // there is nothing to rank, and the wait is avoided.
        usage.WaitForWordCache();
        auto weight = [&usage](const std::u16string& s) {
            int64_t total = 0;
            if (const int i = usage.Words.Find(s); i >= 0)
                total += usage.Words[size_t(i)].Count;
            if (const int i = usage.Phrases.Find(s); i >= 0)
                total += usage.Phrases[size_t(i)].Count;
            return total;
        };
        auto byUse
            = [&weight](const std::u16string& a, const std::u16string& b) { return weight(a) > weight(b); };
        // A stable sort keeps the earlier order between equal weights, as among words the user has
        // never written.
        if (c.rest.size() > 1)
            std::stable_sort(c.rest.begin(), c.rest.end(), byUse);
        if (c.stored.size() > 1)
            std::stable_sort(c.stored.begin(), c.stored.end(), byUse);
    }
    // Recasing follows the sort because the counts are looked up under the forms as collected.
    for (std::u16string& s : c.rest) {
        if (AllUpper(w) && w.size() > 1)
            s = Upper(s);
        else if (u_isupper(w[0]) && AllLower(s))
            s = Capitalised(s);
    }
    // The check against the output is needed although the collector refuses duplicates: for a word
    // in capitals, "Paris" and "paris" have both just become "PARIS".
    for (auto* list : { &c.top, &c.stored, &c.rest })
        for (std::u16string& s : *list)
            if (std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(std::move(s));
    // An excluded word must not be offered back in another case or with a hyphen before it. This
    // runs before the cut so that the places it frees go to other candidates.
    if (excluded)
        std::erase_if(out,
            [&](const std::u16string& s) { return Lower(s) == Lower(w) || Lower(s) == u"-" + Lower(w); });
    if (out.size() > kMaxSuggestions)
        out.resize(kMaxSuggestions);
}

} // namespace vel
