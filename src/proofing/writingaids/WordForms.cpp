/*
 * Finds the words that count as forms of a given word, decides whether two words are forms of each
 * other, and keeps the user's word lists for each language. Forms come from the user's groups and
 * the built-in groups, and from prefix and suffix rules when the word is in no group; two words
 * belong together when their form lists meet. The lists live in one map that is rebuilt whenever
 * the settings hold a different record. After a list is changed, RebuildIndexes must run before
 * lookups see it, and StoreOverusedWordsLangData writes it to the settings.
 */
#include "proofing/writingaids/WordForms.h"

#include "platform/TextConv.h"

#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <unicode/uchar.h>

namespace vel {

namespace {

// Shared by all languages' data, though only the English rules look at it.
bool gPrefixesOff = false;

// A word may match several of these, and each match gives its own remainder: "underground" gives
// "derground" by "un" and "ground" by "under".
constexpr std::u16string_view kPrefixes[] = { u"anti", u"counter", u"de", u"dis", u"dys", u"extra", u"fore",
    u"hyper", u"im", u"in", u"inter", u"ir", u"mega", u"micro", u"mid", u"mini", u"mis", u"mono", u"multi",
    u"non", u"out", u"over", u"post", u"pre", u"pro", u"re", u"semi", u"sub", u"super", u"tele", u"trans",
    u"ultra", u"un", u"under" };

// A text ending in `from` gets a further form that ends in `to`.
struct TEnding {
    std::u16string_view from, to;
};
// No text can end in two of these at once, so their order does not matter.
constexpr TEnding kEndings[]
    = { { u"phobiacs", u"phobe" }, { u"phobiac", u"phobe" }, { u"phobia", u"phobe" }, { u"men", u"man" } };

// English suffixes, grouped by their last character when first used.
constexpr std::u16string_view kEnglishSuffixes[] = { u"'",
    // c
    u"ic", u"istic",
    // d
    u"'d", u"ed", u"anced", u"enced", u"ified", u"ioned", u"ered", u"ised", u"icised", u"alised", u"tionised",
    u"erised", u"atised", u"itised", u"ated", u"icated", u"erated", u"ested", u"ized", u"icized", u"alized",
    u"tionized", u"erized", u"atized", u"itized", u"hood",
    // e
    u"ee", u"ance", u"ence", u"icide", u"age", u"like", u"able", u"ionable", u"isable", u"erisable",
    u"izable", u"erizable", u"ible", u"aire", u"ure", u"ture", u"ature", u"ise", u"alise", u"tionise",
    u"erise", u"atise", u"itise", u"ate", u"icate", u"erate", u"ite", u"ive", u"ative", u"ize", u"alize",
    u"tionize", u"erize", u"atize", u"itize",
    // g
    u"ing", u"ancing", u"encing", u"ioning", u"ering", u"ising", u"alising", u"tionising", u"erising",
    u"atising", u"itising", u"ating", u"icating", u"erating", u"esting", u"ifying", u"izing", u"alizing",
    u"tionizing", u"erizing", u"atizing", u"itizing",
    // h
    u"ish",
    // l
    u"al", u"ical", u"istical", u"ial", u"atorial", u"ential", u"inal", u"ional", u"ational", u"itional",
    u"ental", u"mental", u"estal", u"ual", u"estual", u"ival", u"atival", u"full", u"ifull", u"ful",
    // m
    u"ism", u"alism", u"entialism", u"inalism", u"ationalism", u"ionism", u"tionism", u"ationism", u"atism",
    u"ivism", u"ativism",
    // n
    u"ian", u"ician", u"arian", u"itarian", u"ion", u"tion", u"ation", u"cation", u"ification", u"isation",
    u"icisation", u"alisation", u"erisation", u"atisation", u"itisation", u"ization", u"alization",
    u"atization", u"itization", u"ition", u"erisazion",
    // p
    u"ship", u"anceship", u"atorship", u"antship",
    // r
    u"er", u"eer", u"ancer", u"ier", u"ifier", u"iser", u"atiser", u"izer", u"atizer", u"or", u"ator",
    u"icator",
    // s
    u"s", u"'s", u"ics", u"istics", u"ereds", u"hoods", u"es", u"ances", u"ences", u"icides", u"ees", u"ages",
    u"cies", u"acies", u"eracies", u"ancies", u"encies", u"ifies", u"aries", u"onaries", u"ionaries",
    u"eries", u"ories", u"atories", u"ties", u"ities", u"icities", u"alities", u"entialities", u"inalities",
    u"abilities", u"isabilities", u"izabilities", u"ibilities", u"arities", u"ivities", u"alties", u"ables",
    u"isables", u"izables", u"ibles", u"aires", u"ures", u"tures", u"atures", u"ises", u"alises", u"tionises",
    u"erises", u"atises", u"itises", u"enses", u"nesses", u"ednesses", u"ienesses", u"ablenesses",
    u"iblenesses", u"atenesses", u"ivenesses", u"ativenesses", u"ingnesses", u"alnesses", u"ousnesses",
    u"ates", u"icates", u"erates", u"ites", u"entes", u"ives", u"atives", u"izes", u"alizes", u"tionizes",
    u"erizes", u"atizes", u"itizes", u"ings", u"ancings", u"erings", u"isings", u"alisings", u"atings",
    u"ifyings", u"izings", u"alizings", u"als", u"icals", u"ials", u"atorials", u"entials", u"inals",
    u"ionals", u"ationals", u"itionals", u"mentals", u"uals", u"estuals", u"ivals", u"ativals", u"fulls",
    u"ifulls", u"fuls", u"isms", u"alisms", u"inalisms", u"ationalisms", u"ionisms", u"tionisms",
    u"ationisms", u"atisms", u"ivisms", u"ians", u"icians", u"arians", u"itarians", u"ions", u"tions",
    u"ations", u"cations", u"ifications", u"isations", u"icisations", u"alisations", u"erisations",
    u"atisations", u"itisations", u"izations", u"alizations", u"erizations", u"atizations", u"itizations",
    u"itions", u"ships", u"anceships", u"atorships", u"antships", u"ers", u"ancers", u"eers", u"iers",
    u"ifiers", u"isers", u"atisers", u"izers", u"atizers", u"ors", u"ators", u"icators", u"less", u"ateless",
    u"iveless", u"ionless", u"tionless", u"ness", u"edness", u"ieness", u"ableness", u"ibleness", u"ateness",
    u"iveness", u"ativeness", u"ingness", u"ishness", u"iness", u"liness", u"ariness", u"itariness",
    u"alness", u"entialness", u"fullness", u"fulness", u"tionness", u"lessness", u"ousness", u"uousness",
    u"ants", u"ents", u"ients", u"ments", u"isements", u"izements", u"ests", u"iests", u"ists", u"alists",
    u"entialists", u"ationalists", u"ionists", u"tionists", u"ationists", u"erists", u"atists", u"us", u"ous",
    u"ious", u"itious", u"uous", u"ivous",
    // t
    u"ant", u"ent", u"ient", u"ment", u"isement", u"izement", u"est", u"iest", u"ist", u"alist", u"entialist",
    u"ationalist", u"ionist", u"tionist", u"ationist", u"erist", u"atist",
    // y
    u"cy", u"acy", u"eracy", u"ancy", u"ency", u"ify", u"ly", u"ably", u"isably", u"izably", u"ibly", u"edly",
    u"atedly", u"ately", u"ively", u"atively", u"ingly", u"atingly", u"ishly", u"ily", u"arily", u"orily",
    u"ally", u"ically", u"istically", u"ially", u"atorially", u"entially", u"ionally", u"ationally",
    u"entally", u"estally", u"ually", u"estually", u"fully", u"ifully", u"arly", u"lessly", u"ionlessly",
    u"ousnessly", u"ously", u"iously", u"uously", u"antly", u"ently", u"ary", u"onary", u"ionary", u"tionary",
    u"itary", u"ery", u"ory", u"atory", u"icatory", u"ty", u"ity", u"icity", u"ality", u"entiality",
    u"inality", u"ability", u"isability", u"izability", u"ibility", u"arity", u"ivity", u"alty" };

// Irregular English forms that no rule finds (the built-in groups).
constexpr std::u16string_view kEnglishBuiltInGroups[] = { u"bad,worse,worst", u"good,better,best",
    u"well,better,best", u"many,more,most", u"much,more,most", u"little,less,least",
    u"far,further,furthest,farther,farthest", u"go,goes,going,went,gone", u"be,is,are,was,were,been,being,am",
    u"have,has,having,had", u"do,does,doing,did,done", u"say,says,saying,said", u"make,makes,making,made",
    u"take,takes,taking,took,taken", u"come,comes,coming,came", u"see,sees,seeing,saw,seen",
    u"know,knows,knowing,knew,known", u"get,gets,getting,got,gotten", u"give,gives,giving,gave,given",
    u"find,finds,finding,found", u"think,thinks,thinking,thought", u"tell,tells,telling,told",
    u"become,becomes,becoming,became", u"leave,leaves,leaving,left", u"feel,feels,feeling,felt",
    u"bring,brings,bringing,brought", u"begin,begins,beginning,began,begun", u"keep,keeps,keeping,kept",
    u"hold,holds,holding,held", u"write,writes,writing,wrote,written", u"stand,stands,standing,stood",
    u"run,runs,running,ran", u"mouse,mice", u"child,children", u"person,people", u"tooth,teeth", u"foot,feet",
    u"goose,geese", u"woman,women", u"man,men" };

// Each entry is one group, split at its commas when an English data object is made. A word may
// stand in several groups, since the homophone index keeps a list of group numbers per word.
constexpr std::u16string_view kEnglishHomophones[] = { u"there,their,they're", u"your,you're", u"its,it's",
    u"to,too,two", u"whose,who's", u"affect,effect", u"then,than", u"hear,here", u"know,no", u"right,write",
    u"peace,piece", u"weather,whether", u"principal,principle", u"stationary,stationery",
    u"complement,compliment", u"allusion,elusion,illusion" };

// Expects lower case. "y" counts as a vowel, and letters outside a to z, accented ones included,
// are not consonants, so the consonant rules leave them alone.
bool IsConsonant(char16_t c)
{
    return c >= u'a' && c <= u'z' && std::u16string_view(u"aeiouy").find(c) == std::u16string_view::npos;
}
// Suffixes that start with an apostrophe or a consonant give false, which keeps "'s", "ness" or
// "ly" out of the spelling repairs in ApplySuffix.
bool IsVowelInitial(std::u16string_view suffix)
{
    return !suffix.empty()
        && std::u16string_view(u"aeiouy").find(suffix.front()) != std::u16string_view::npos;
}
bool EndsWith(std::u16string_view s, std::u16string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
bool StartsWith(std::u16string_view s, std::u16string_view start)
{
    return s.size() >= start.size() && s.substr(0, start.size()) == start;
}

// Keyed by last character so that a form is tested only against suffixes that could match it:
// "stopping" meets those ending in "g" and no others. The views point at the constant table, so
// they stay valid for the whole run.
const std::multimap<char16_t, std::u16string_view>& EnglishSuffixesByLast()
{
    static const std::multimap<char16_t, std::u16string_view> map = [] {
        std::multimap<char16_t, std::u16string_view> m;
        for (std::u16string_view s : kEnglishSuffixes)
            m.emplace(s.back(), s);
        return m;
    }();
    return map;
}

// A list without duplicates that keeps the order of adding. AddWordForms depends on that order: it
// notes the count before the suffixes are tried and so can tell the starting forms from the ones
// added later.
class TFormList {
public:
    void Add(std::u16string form)
    {
        // A linear search is enough for the few forms one word yields, and unlike a sorted set it
        // leaves earlier positions unchanged.
        if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
            forms_.push_back(std::move(form));
    }
    std::vector<std::u16string>& Forms() { return forms_; }

private:
    std::vector<std::u16string> forms_;
};

// Takes one suffix off and, for English, adds guesses at how the base word was spelled before the
// suffix changed it. The guesses need not be real words; they only have to meet the guesses made
// for a related word. "stopping" without "ing" gives "stopp", "stop", "stoppe" and "stoppy", and
// "stopped" without "ed" gives the same four.
void ApplySuffix(const std::u16string& form, std::u16string_view suffix, bool english, TFormList& work)
{
    // At least three characters must remain, so the stem below is not empty and back() may be
    // called on it.
    if (form.size() <= suffix.size() + 2 || !EndsWith(form, suffix))
        return;
    const std::u16string stem = form.substr(0, form.size() - suffix.size());
    work.Add(stem);
    if (!english)
        return;
    const char16_t c = stem.back();
    const std::u16string stem2 = stem.substr(0, stem.size() - 1);
    // Only a suffix starting with a vowel doubles, drops or changes the letter before it, so the
    // repairs are limited to those.
    if (IsVowelInitial(suffix)) {
        // A doubled consonant is undone ("stopp" to "stop"), and so is a "k" put in after "c":
        // "panicked" leaves "panick", which gives "panic".
        if (IsConsonant(c) && !stem2.empty() && stem2.back() == c)
            work.Add(stem2);
        else if (c == u'k' && !stem2.empty() && stem2.back() == u'c')
            work.Add(stem2);
        // "carried" leaves "carri", which gives "carry".
        if (c == u'i')
            work.Add(stem2 + u"y");
        // A final "e" or "y" may have been dropped before the suffix: "hoping" leaves "hop", which
        // gives "hope" as well as "hopy".
        if (IsConsonant(c)) {
            work.Add(stem + u"e");
            work.Add(stem + u"y");
        }
        // The word's own "e" merged with that of the suffix: "agreed" leaves "agre", which gives
        // "agree".
        if (suffix == u"ed" && c == u'e')
            work.Add(stem + u"e");
        // Undoes the change from "f" to "v" in plurals: "wolves" leaves "wolv" and gives "wolf",
        // while "wives" leaves "wiv" and gives "wife".
        if (suffix == u"es" && c == u'v') {
            work.Add(stem2 + u"f");
            work.Add(stem2 + u"fe");
        }
    }
    // Stands outside the vowel block because "tion" starts with a consonant. "abolition" leaves
    // "aboli", which gives "abolish".
    if (c == u'i' && suffix.size() > 3 && StartsWith(suffix, u"tion"))
        work.Add(stem + u"sh");
}

// Adds forms by whole-word endings that the suffix table does not cover. The length limits keep
// short words out, where cutting would leave too little to mean anything. Several rules may apply
// to one form, and the list drops the repeats.
void EnglishEndingRules(const std::u16string& form, TFormList& work)
{
    const size_t n = form.size();
    // Counts from the end, 0 being the last character; a position before the start of the word
    // gives false instead of reading outside it.
    auto consonantAt = [&](size_t fromEnd) { return n > fromEnd && IsConsonant(form[n - 1 - fromEnd]); };
    // "noisy" gives "nois" and "noise", the second being the word it comes from.
    if (n > 4 && EndsWith(form, u"y") && consonantAt(1)) {
        work.Add(form.substr(0, n - 1));
        work.Add(form.substr(0, n - 1) + u"e");
    }
    // Cuts the given number of characters and adds the stem bare, with "e" and with "y". "stories"
    // cut by 3 gives "stor", "store" and "story".
    auto stemRule = [&](size_t cut) {
        const std::u16string stem = form.substr(0, n - cut);
        work.Add(stem);
        work.Add(stem + u"e");
        work.Add(stem + u"y");
    };
    if (n > 5 && EndsWith(form, u"ie") && consonantAt(2))
        stemRule(2);
    // The "ie" rule above cannot take this case, because the form ends in "s". The limit is one
    // higher for the extra letter.
    if (n > 6 && EndsWith(form, u"ies") && consonantAt(3))
        stemRule(3);
    // Keeps the "t": "chemistry" gives "chemist". The plural rule at the end cuts four characters
    // and reaches the same word from "chemistries".
    if (n > 6 && EndsWith(form, u"try"))
        work.Add(form.substr(0, n - 2));
    // Each "ph" becomes "f", so the two spellings "sulphur" and "sulfur" meet.
    if (n > 6 && form.find(u"ph") != std::u16string::npos) {
        std::u16string f;
        for (size_t i = 0; i < n; ++i) {
            if (i + 1 < n && form[i] == u'p' && form[i + 1] == u'h') {
                f += u'f';
                ++i;
            } else {
                f += form[i];
            }
        }
        work.Add(f);
    }
    if (n > 8 && EndsWith(form, u"tries"))
        work.Add(form.substr(0, n - 4));
}

// Ending replacements for a text: the ending must leave at least 3 characters before it.
void AddEndingReplacements(const std::u16string& text, std::vector<TWordForm>& out, int32_t tag)
{
    // "firemen" has 7 characters, enough for 3 + 3, and gives "fireman"; "women" has only 5 and
    // gives nothing here. Results go straight to the output, so no suffix is taken off them.
    for (const TEnding& e : kEndings)
        if (e.from.size() + 3 <= text.size() && EndsWith(text, e.from))
            out.push_back({ text.substr(0, text.size() - e.from.size()) + std::u16string(e.to), tag });
}

void IndexGroups(const TWordGroups& groups, std::unordered_map<std::u16string, int>& index)
{
    index.clear();
    // emplace keeps the first entry, so a word in several groups is indexed under the earliest.
    // Among the built-in groups "better" leads to the "good" group, not to the "well" group that
    // follows it.
    for (size_t g = 0; g < groups.size(); ++g)
        for (const std::u16string& w : groups[g])
            index.emplace(LowerText(w), int(g));
}

// Splits the items into groups and leaves out those with fewer than minWords words, since a lone
// word is related to nothing.
TWordGroups GroupsOf(const std::vector<std::u16string>& items, size_t minWords)
{
    TWordGroups groups;
    for (const std::u16string& item : items) {
        std::vector<std::u16string> parts = SplitWordGroup(item);
        if (parts.size() >= minWords)
            groups.push_back(std::move(parts));
    }
    return groups;
}

// Strips spaces and tabs only; a text of nothing else becomes empty, which SplitWordGroup then
// drops.
std::u16string Trim(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return std::u16string(s.substr(a, b - a));
}

} // namespace

// Maps each code unit by itself, so the length stays the same and the result does not depend on a
// locale. Indexes and comparisons here go through this function, so keys and lookups must both use
// it.
std::u16string LowerText(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = char16_t(u_tolower(c));
    return out;
}

// One unit to one unit as well, so "ß", which has no single capital in this mapping, stays as it
// is.
std::u16string UpperText(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = char16_t(u_toupper(c));
    return out;
}

std::vector<std::u16string> SplitWordGroup(std::u16string_view item)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    // The bound includes the end so that a text ending in a comma makes one last, empty round; its
    // part is dropped like other empty ones. The break leaves the loop when no comma is left.
    while (start <= item.size()) {
        const size_t comma = item.find(u',', start);
        const size_t end = comma == std::u16string_view::npos ? item.size() : comma;
        std::u16string part = Trim(item.substr(start, end - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// Gives lists one spelling so that equal entries can be found by comparing text: " go , went ,,"
// becomes "go,went". Case and word order are kept.
std::u16string NormalizeWordGroup(std::u16string_view item)
{
    std::u16string out;
    for (const std::u16string& part : SplitWordGroup(item)) {
        if (!out.empty())
            out += u',';
        out += part;
    }
    return out;
}

void SetWordFormPrefixesOff(bool off)
{
    gPrefixesOff = off;
}

void AddWordForms(std::u16string_view word, int32_t language, int32_t tag, std::vector<TWordForm>& out,
    const TOverusedWordsLangData* data)
{
    // The caller may pass a list that already holds forms. Only entries from this position on are
    // filtered at the end.
    const size_t first = out.size();
    const std::u16string lower = LowerText(word);
    out.push_back({ lower, tag });
    const int primary = PrimaryLanguage(language);
    const bool english = primary == plEnglish;
    if (english || primary == plFrench) {
        TFormList work;
        work.Add(lower);
        // A long word loses its final "e" so that it meets its inflected forms: "combine" gives
        // "combin", and so does "combining" without "ing".
        if (english && lower.size() > 6 && lower.back() == u'e')
            work.Add(lower.substr(0, lower.size() - 1));
        if (english && !gPrefixesOff && !lower.empty()) {
            for (std::u16string_view prefix : kPrefixes) {
                // At least four characters must remain after the prefix. The first letter is
                // compared before the full test to pass over most prefixes cheaply.
                if (prefix.front() != lower.front() || lower.size() <= prefix.size() + 3
                    || !StartsWith(lower, prefix))
                    continue;
                const std::u16string rest = lower.substr(prefix.size());
                // The remainder gets the same treatment as the whole word: its final "e" goes if
                // it is long, its special endings are replaced, and the suffix loop below works on
                // it too.
                work.Add(rest);
                if (rest.size() > 6 && rest.back() == u'e')
                    work.Add(rest.substr(0, rest.size() - 1));
                AddEndingReplacements(rest, out, tag);
            }
        }
        // Forms added while the suffixes are tried are not tried again.
        const size_t count = work.Forms().size();
        for (size_t i = count; i-- > 0;) {
            // A copy, because the calls below add to the same vector and may move its elements.
            const std::u16string form = work.Forms()[i];
            if (form.empty())
                continue;
            if (english) {
                const auto range = EnglishSuffixesByLast().equal_range(form.back());
                for (auto it = range.first; it != range.second; ++it)
                    ApplySuffix(form, it->second, true, work);
                EnglishEndingRules(form, work);
            } else {
                // For French only a final "s" is taken off: "maisons" gives "maison".
                ApplySuffix(form, u"s", false, work);
            }
        }
        // The word itself was put into the output at the start, so it is skipped here. Moving is
        // fine because the list is not used again.
        for (std::u16string& form : work.Forms())
            if (form != lower)
                out.push_back({ std::move(form), tag });
        if (english)
            AddEndingReplacements(lower, out, tag);
    }
    // Short forms say nothing, and forms of a built-in group belong to that group.
    for (size_t i = out.size(); i-- > first;) {
        if (out[i].Text.size() < 4 || (data && data->BuiltInGroupOf(out[i].Text) >= 0))
            out.erase(out.begin() + std::ptrdiff_t(i));
    }
}

// Sorts a word by its capitals: 0 for none ("paris"), 3 for all capitals ("NASA"), 1 when at least
// one part is a capital followed by lower case ("Paris", "jean-Paul"), 2 for the rest ("iPhone",
// "McDonald"). The order of the tests matters: a text without letters equals its lower case form
// and gives 0, and a single capital gives 3.
int WordCaseClass(std::u16string_view word)
{
    const std::u16string w(word);
    if (w == LowerText(w))
        return 0;
    if (w == UpperText(w))
        return 3;
    if (w.size() > 1) {
        size_t start = 0;
        while (start < w.size()) {
            size_t end = w.find_first_of(u" '-", start);
            if (end == std::u16string::npos)
                end = w.size();
            if (end > start) {
                const char16_t c = w[start];
                // True for anything that has no separate capital, digits included, not just for
                // capitals.
                const bool notLower = char16_t(u_toupper(c)) == c;
                const std::u16string rest = w.substr(start + 1, end - start - 1);
                if (notLower && rest == LowerText(rest))
                    return 1;
            }
            start = end + 1;
        }
    }
    return 2;
}

// Built-in groups exist for English only; other languages start with empty ones. They are filled
// before RebuildIndexes, which turns them into the lookup tables.
TOverusedWordsLangData::TOverusedWordsLangData(int32_t language)
    : language_(language)
{
    if (PrimaryLanguage(language) == plEnglish) {
        for (std::u16string_view g : kEnglishBuiltInGroups)
            builtInGroups_.push_back(SplitWordGroup(g));
        for (std::u16string_view g : kEnglishHomophones)
            builtInHomophones_.push_back(SplitWordGroup(g));
    }
    RebuildIndexes();
}

// Has to run after any change to the custom lists, since lookups by group use the tables made here
// and not the lists. It also rewrites the first three lists in place, so the caller finds them
// tidied afterwards; Unwanted is left as it is.
void TOverusedWordsLangData::RebuildIndexes()
{
    auto normalize = [](std::vector<std::u16string>& items, size_t minWords) {
        std::vector<std::u16string> kept;
        for (const std::u16string& item : items) {
            std::u16string n = NormalizeWordGroup(item);
            // Entries with fewer than two words and exact repeats are dropped. The comparison
            // respects case, so "Go,went" and "go,went" both stay.
            if (SplitWordGroup(n).size() >= minWords && std::find(kept.begin(), kept.end(), n) == kept.end())
                kept.push_back(std::move(n));
        }
        items = std::move(kept);
    };
    normalize(CustomInflected, 2);
    normalize(CustomHomophones, 2);
    normalize(IgnoredPairs, 2);
    userGroups_ = GroupsOf(CustomInflected, 2);
    userHomophones_ = GroupsOf(CustomHomophones, 2);
    IndexGroups(builtInGroups_, builtInIndex_);
    IndexGroups(userGroups_, userIndex_);
    homophoneIndex_.clear();
    // One running number covers both sources, so a built-in group and a user group cannot share
    // one. English has 16 built-in groups, numbered 0 to 15, and its first user group gets 16.
    int g = 0;
    for (const TWordGroups* groups : { &builtInHomophones_, &userHomophones_ })
        for (const std::vector<std::u16string>& group : *groups) {
            for (const std::u16string& w : group)
                homophoneIndex_[LowerText(w)].push_back(g);
            ++g;
        }
    // Both caches hold results worked out from the old groups.
    sameWord_.clear();
    forms_.clear();
}

int TOverusedWordsLangData::BuiltInGroupOf(std::u16string_view word) const
{
    const auto it = builtInIndex_.find(LowerText(word));
    return it == builtInIndex_.end() ? -1 : it->second;
}

int TOverusedWordsLangData::UserGroupOf(std::u16string_view word) const
{
    const auto it = userIndex_.find(LowerText(word));
    return it == userIndex_.end() ? -1 : it->second;
}

// Appends the forms of a word: first from the user groups, then from the built-in group, and from
// the rules only if no group holds the word. lastUser becomes the index in out of the last user
// form, or -1, so that CollectAllForms can tell which forms to follow further. The word itself is
// among the forms when it is in a group.
void TOverusedWordsLangData::GetRelatedForms(
    std::u16string_view word, std::vector<TWordForm>& out, int& lastUser) const
{
    lastUser = -1;
    const std::u16string lower = LowerText(word);
    bool inGroup = false;
    // Every user group holding the word (the index keeps one; the lists may hold it more often).
    for (size_t g = 0; g < userGroups_.size(); ++g) {
        const auto& group = userGroups_[g];
        if (std::none_of(
                group.begin(), group.end(), [&](const std::u16string& w) { return LowerText(w) == lower; }))
            continue;
        inGroup = true;
        for (const std::u16string& w : group) {
            // Tag 1 marks a form from a user group; built-in and rule forms get 0.
            out.push_back({ LowerText(w), 1 });
            lastUser = int(out.size()) - 1;
        }
    }
    if (const int g = BuiltInGroupOf(lower); g >= 0) {
        inGroup = true;
        for (const std::u16string& w : builtInGroups_[size_t(g)])
            out.push_back({ LowerText(w), 0 });
    }
    // Groups replace the rules: "went" gives the forms of "go" and no stems. Passing this object
    // lets AddWordForms remove guesses that belong to a built-in group.
    if (!inGroup)
        AddWordForms(lower, language_, 0, out, this);
}

// True when the two words share at least one group number. A word in two groups matches the
// partners of both, but those partners do not match each other.
bool TOverusedWordsLangData::AreHomophones(std::u16string_view a, std::u16string_view b) const
{
    const auto ia = homophoneIndex_.find(LowerText(a));
    const auto ib = homophoneIndex_.find(LowerText(b));
    if (ia == homophoneIndex_.end() || ib == homophoneIndex_.end())
        return false;
    for (int g : ia->second)
        if (std::find(ib->second.begin(), ib->second.end(), g) != ib->second.end())
            return true;
    return false;
}

bool TOverusedWordsLangData::IsIgnoredPair(std::u16string_view a, std::u16string_view b) const
{
    const std::u16string la = LowerText(a), lb = LowerText(b);
    for (const std::u16string& item : IgnoredPairs) {
        const std::vector<std::u16string> parts = SplitWordGroup(item);
        // RebuildIndexes lets longer entries through, but only those with exactly two words are a
        // pair. The order of the two does not matter.
        if (parts.size() != 2)
            continue;
        const std::u16string p0 = LowerText(parts[0]), p1 = LowerText(parts[1]);
        if ((p0 == la && p1 == lb) || (p0 == lb && p1 == la))
            return true;
    }
    return false;
}

bool TOverusedWordsLangData::IsUnwanted(std::u16string_view text) const
{
    // Read straight from the list, so unlike the group lookups this needs no rebuilt index.
    const std::u16string lower = LowerText(text);
    return std::any_of(
        Unwanted.begin(), Unwanted.end(), [&](const std::u16string& u) { return LowerText(u) == lower; });
}

// Collects a word's forms and, through user groups, the forms of those forms. With the groups
// "cash,money" and "money,funds", "cash" reaches "money" and from there "funds". The list may hold
// repeats, since each call adds its own word at the end without looking.
void CollectAllForms(
    std::u16string_view word, const TOverusedWordsLangData& data, std::vector<std::u16string>& out)
{
    std::vector<TWordForm> related;
    int lastUser = -1;
    data.GetRelatedForms(word, related, lastUser);
    for (int i = int(related.size()) - 1; i >= 0; --i) {
        const std::u16string& form = related[size_t(i)].Text;
        // Also ends the recursion: a form is added to the list before it is followed, so groups
        // that lead back to each other are not walked twice.
        if (form == word || std::find(out.begin(), out.end(), form) != out.end())
            continue;
        out.push_back(form);
        // User groups chain: a form of one may head another.
        if (i <= lastUser)
            CollectAllForms(form, data, out);
    }
    out.emplace_back(word);
}

// Two words belong together when their collected forms have at least one in common. "stopping" and
// "stopped" both yield "stop". Each word is in its own list, so a word matches itself even when it
// is too short for the rules.
bool AreInflectedForms(std::u16string_view word1, std::u16string_view word2, TOverusedWordsLangData& data,
    const TCanonicalCase& canonical)
{
    // The order of the words is part of the key, so the swapped pair is worked out and stored
    // separately.
    std::u16string key(word1);
    key += u'/';
    key += word2;
    auto& cache = data.SameWordCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    // The cache is emptied as a whole when full, which keeps its size bounded without tracking
    // age.
    if (cache.size() >= TOverusedWordsLangData::kSameWordCacheLimit)
        cache.clear();
    // Words whose canonical spellings differ in capitals are taken as different words, as with
    // "Polish" and "polish" (classes 1 and 0), unless a group puts them together. Without a
    // canonical function this test is skipped.
    if (canonical) {
        const int c1 = WordCaseClass(canonical(word1));
        const int c2 = WordCaseClass(canonical(word2));
        const bool sameBuiltIn
            = data.BuiltInGroupOf(word1) >= 0 && data.BuiltInGroupOf(word1) == data.BuiltInGroupOf(word2);
        const bool sameUser
            = data.UserGroupOf(word1) >= 0 && data.UserGroupOf(word1) == data.UserGroupOf(word2);
        if (c1 != c2 && !sameBuiltIn && !sameUser) {
            cache.emplace(std::move(key), false);
            return false;
        }
    }
    std::vector<std::u16string> forms1, forms2;
    CollectAllForms(word1, data, forms1);
    CollectAllForms(word2, data, forms2);
    // The word itself was added in its own case, so the list is lowered before sorting; the binary
    // search below needs lower case on both sides.
    for (std::u16string& f : forms1)
        f = LowerText(f);
    std::sort(forms1.begin(), forms1.end());
    bool result = false;
    for (const std::u16string& f : forms2)
        if (!f.empty() && std::binary_search(forms1.begin(), forms1.end(), LowerText(f))) {
            result = true;
            break;
        }
    cache.emplace(std::move(key), result);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// The languages' data and the settings' custom lists. The settings keep them as one hexadecimal
// block: for each language whose lists are not empty, its id (u32, little-endian), then its four
// lists (custom inflected forms, custom homophones, ignored pairs, unwanted words), each a u32
// little-endian byte count and the list's lines in UTF-8 joined by CR LF. Builds before this one
// wrote "<primary language>:<list letter>:<item>" lines joined by "|"; such a record is still read,
// and is written back in the block form at the next change.

namespace {

// The last version whose block held its lists in the language's ANSI code page rather than UTF-8.
constexpr int32_t kLastAnsiOverusedWordsVersion = 40402001;

// Keyed by primary language. The pointers keep references to the data valid while languages are
// added, but clearing the map ends them.
std::map<int32_t, std::unique_ptr<TOverusedWordsLangData>>& LangDataMap()
{
    static std::map<int32_t, std::unique_ptr<TOverusedWordsLangData>> map;
    return map;
}

// The record the map was last made from or written to; when the settings hold another one (they
// were read anew), the map is made again from it.
std::string& RecordOfMap()
{
    static std::string record;
    return record;
}

using TFourLists = std::array<std::vector<std::u16string>, 4>;

// The order is the order of the lists in the stored block and of the letters in ParseOldRecord.
// Changing it would put saved words into the wrong lists.
std::array<std::vector<std::u16string>*, 4> ListsOf(TOverusedWordsLangData& d)
{
    return { &d.CustomInflected, &d.CustomHomophones, &d.IgnoredPairs, &d.Unwanted };
}

std::string UnescapeOldItem(const std::string& s)
{
    std::string out;
    // One pass from left to right, so a decoded character is not decoded again: "%257C" becomes
    // "%7C", not a bar.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 3, "%7C") == 0) {
            out += '|';
            i += 2;
        } else if (s.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The "<primary>:<letter>:<item>|..." record of earlier builds.
void ParseOldRecord(const std::string& record, std::map<int32_t, TFourLists>& out)
{
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('|', start);
        if (end == std::string::npos)
            end = record.size();
        const std::string line = record.substr(start, end - start);
        start = end + 1;
        const size_t c1 = line.find(':');
        // Wants one to five characters, a colon, one letter and another colon. In "9:I:go,went"
        // the first colon is at 1, the letter at 2, and the item starts at 4. Five digits at most
        // also keep the number below from overflowing. A line that does not fit is skipped and the
        // rest is still read.
        if (c1 == std::string::npos || c1 == 0 || c1 > 5 || c1 + 2 >= line.size() || line[c1 + 2] != ':')
            continue;
        int primary = 0;
        for (size_t i = 0; i < c1; ++i) {
            if (line[i] < '0' || line[i] > '9') {
                primary = -1;
                break;
            }
            primary = primary * 10 + (line[i] - '0');
        }
        if (primary < 0)
            continue;
        // The position of the letter is the index of the list, so "I" goes to list 0, the custom
        // inflected forms.
        const size_t list = std::string_view("IHGU").find(line[c1 + 1]);
        if (list == std::string_view::npos)
            continue;
        out[primary][list].push_back(Utf8ToUtf16(UnescapeOldItem(line.substr(c1 + 3))));
    }
}

// Reads the lowest byte first. The caller must make sure that four bytes are left.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The counterpart of ReadU32: 7 is written as 07 00 00 00, whatever the machine's byte order.
void AppendU32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// CR and LF each end a line, so CR LF leaves an empty line between them, which is dropped with the
// other empty ones.
std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The hexadecimal block. A block cut short keeps the languages read whole before the cut.
void ParseBlock(const std::string& record, std::map<int32_t, TFourLists>& out)
{
    std::vector<uint8_t> bytes(record.size() / 2);
    bytes.resize(HexDecodeInto(record, bytes));
    // The block does not say how its text is encoded, so the version that last ran decides.
    const bool ansi = GetConfigMan().General().lastRunVer <= kLastAnsiOverusedWordsVersion;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const int32_t language = int32_t(ReadU32(bytes, at));
        at += 4;
        TFourLists lists;
        bool whole = true;
        for (auto& list : lists) {
            if (at + 4 > bytes.size()) {
                whole = false;
                break;
            }
            const size_t length = ReadU32(bytes, at);
            at += 4;
            // Compared with what is left and not by adding, since a huge length added to the
            // position could wrap around. The check above guarantees that the subtraction does
            // not.
            if (length > bytes.size() - at) {
                whole = false;
                break;
            }
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + at, length);
            at += length;
            list
                = SplitLines(ansi ? CodePageToUtf16(text, GetLanguageCodePage(language)) : Utf8ToUtf16(text));
        }
        // A language with an incomplete list is dropped whole, and nothing after it can be
        // located.
        if (!whole)
            break;
        out[PrimaryLanguage(language)] = std::move(lists);
    }
}

std::map<int32_t, TFourLists> ParseRecord(const std::string& record)
{
    std::map<int32_t, TFourLists> out;
    // Hexadecimal digits contain no colon, while each usable line of the older form has two.
    if (record.find(':') != std::string::npos)
        ParseOldRecord(record, out);
    else
        ParseBlock(record, out);
    return out;
}

// Makes the language's data on first use, with the default sublanguage; that id is later written
// to the block.
TOverusedWordsLangData& MakeLangData(int32_t primary)
{
    auto& slot = LangDataMap()[primary];
    if (!slot)
        slot = std::make_unique<TOverusedWordsLangData>(MakeLanguageId(primary, kSublanguageDefault));
    return *slot;
}

// Makes the map again when the settings' record is not the one it holds.
void FollowSettingsRecord()
{
    const std::string& record = GetConfigMan().overusedWords.customData;
    // Equal text means the map is current, including changes made to its lists but not stored yet.
    // A different record replaces the map, and such changes go with it.
    if (record == RecordOfMap())
        return;
    LangDataMap().clear();
    RecordOfMap() = record;
    for (auto& [primary, lists] : ParseRecord(record)) {
        TOverusedWordsLangData& data = MakeLangData(primary);
        const auto targets = ListsOf(data);
        // The lists are filled directly, so the indexes have to be rebuilt once all four are in
        // place.
        for (size_t i = 0; i < lists.size(); ++i)
            *targets[i] = std::move(lists[i]);
        data.RebuildIndexes();
    }
}

} // namespace

// All variants of a language share one object, made empty if the settings hold nothing for it. The
// reference lasts until the map is made again or reset, so it is better fetched anew than kept.
TOverusedWordsLangData& GetOverusedWordsLangData(int32_t language)
{
    FollowSettingsRecord();
    return MakeLangData(PrimaryLanguage(language));
}

void StoreOverusedWordsLangData()
{
    // Comes first so that a record read since the last access is taken over and not overwritten by
    // older lists.
    FollowSettingsRecord();
    std::vector<uint8_t> block;
    for (auto& [primary, data] : LangDataMap()) {
        if (!data)
            continue;
        const auto lists = ListsOf(*data);
        // Languages that were only looked up have empty lists and leave no trace in the record.
        if (std::all_of(lists.begin(), lists.end(), [](const auto* l) { return l->empty(); }))
            continue;
        AppendU32(block, uint32_t(data->Language()));
        // All four lists are written, an empty one as a zero length, because the reader expects
        // four for each language. "go,went" alone in a list is stored as the length 7 and its 7
        // bytes.
        for (const std::vector<std::u16string>* list : lists) {
            std::u16string joined;
            for (const std::u16string& item : *list)
                joined += (joined.empty() ? u"" : u"\r\n") + item;
            const std::string utf8 = Utf16ToUtf8(joined);
            AppendU32(block, uint32_t(utf8.size()));
            block.insert(block.end(), utf8.begin(), utf8.end());
        }
    }
    std::string record = HexEncode(block);
    // Noted before the text is moved into the settings. Since both are then equal, the next access
    // keeps the map and does not parse the new record again.
    RecordOfMap() = record;
    GetConfigMan().overusedWords.customData = std::move(record);
}

void ResetOverusedWordsLangData()
{
    // Both are cleared together. With the old record still noted, the next access would take the
    // empty map for the current one and not read the settings again.
    LangDataMap().clear();
    RecordOfMap().clear();
}

} // namespace vel
