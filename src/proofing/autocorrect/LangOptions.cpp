/*
 * Keeps the autocorrect settings of each language: it merges the user's stored changes with
 * built-in lists, answers lookups in the result and writes back the differences. The manager
 * creates a record on first request, keyed by primary language, and the record's constructor reads
 * its settings section. Saving is the mirror image of loading, so the defaults, list names and
 * escapes used on both sides must agree. The replacement and exception lists have to stay in the
 * order of PairLess and TextLess, because the lookups search them by halves. The last functions
 * use a record to recognise ordinals such as "21st" and to join or split the ligatures of ae and
 * oe.
 */
#include "proofing/autocorrect/LangOptions.h"

#include "containers/zip/Inflate.h"
#include "document/model/CharFormat.h"
#include "platform/TextConv.h"
#include "services/Engine.h"
#include "services/languages/LanguageIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "services/settings/SettingsStorage.h"
#include "velres/AutocorrectLists.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vel {

namespace {

// Serves both as the value assumed when the key is missing and as the value SaveRecord does not
// write, so it must stay one constant. Changing it changes the meaning of settings files that lack
// the key.
constexpr uint8_t kDefaultFlags2 = 31;
// The limit handed to the inflater for one unpacked list, 16 MiB.
constexpr size_t kMaxListBytes = 16 * 1024 * 1024;
// Languages whose sections are kept (the primary language ids the program knows).
constexpr int32_t kLastLanguage = 146;

// The blanks both built-in sets hold: the control characters 2-9, 11 and 12, the spaces and the
// zero-width and no-break spaces.
void AddBlanks(std::vector<char16_t>& set)
{
    for (char16_t c = 2; c <= 9; ++c)
        set.push_back(c);
    // U+2011 is also among the punctuation characters, so unlike the other characters added here
    // it can be switched off by the user.
    for (const char16_t c : { u'\x0B', u'\x0C', u' ', u'\u00A0', u'\u1680', u'\u2011', u'\u202F', u'\u205F',
             u'\u3000', u'\uFEFF' })
        set.push_back(c);
    for (char16_t c = 0x2000; c <= 0x200B; ++c)
        set.push_back(c);
}

// The characters a user may move in or out of the spacing sets are drawn from this string.
// Dropping one makes ToggleStored ignore it in existing settings.
const std::u16string& PunctuationChars()
{
    static const std::u16string punctuation
        = u"!#$%()*+,-./:;<=>?@[\\]^_{|}~\u00A1\u00A3\u00A9\u00AB\u00AE\u00B0"
          u"\u00BB\u00BF\u2011\u2013\u2014\u201C\u201D\u201E\u2026\u20AC\u2122";
    return punctuation;
}

// The set with the membership of each editable character of the stored text turned over.
TCharSet ToggleStored(const TCharSet& builtIn, const std::u16string& stored)
{
    // Settings hold the characters that differ from the built-in set, not the set itself. A stored
    // "$" removes "$" from a set that has it and adds it to one that lacks it, so a character
    // stored twice cancels itself out.
    std::vector<char16_t> codes(builtIn.Codes().begin(), builtIn.Codes().end());
    for (const char16_t c : stored) {
        if (!IsEditableSpacingChar(c))
            continue;
        const auto it = std::find(codes.begin(), codes.end(), c);
        if (it != codes.end())
            codes.erase(it);
        else
            codes.push_back(c);
    }
    return TCharSet(std::move(codes));
}

// The editable characters in exactly one of the two sets.
std::u16string SetDifference(const TCharSet& a, const TCharSet& b)
{
    // The inverse of ToggleStored: toggling the built-in set by this result restores the other
    // set. Differences in characters that are not editable are left out and so are not saved.
    std::u16string out;
    for (const char16_t c : EditableSpacingChars())
        if (a.Contains(c) != b.Contains(c))
            out += c;
    return out;
}

// An item without a tab is all key: find then gives npos and substr takes the whole text.
std::u16string KeyOf(std::u16string_view item)
{
    return std::u16string(item.substr(0, item.find(u'\t')));
}

// Keys decide first, ignoring case, and the full text breaks ties by code unit. Two items thus
// rank as equal only when they are identical, which the exact searches and the removal of
// duplicates rely on.
bool PairLess(const std::u16string& a, const std::u16string& b)
{
    const std::u16string ka = KeyOf(a), kb = KeyOf(b);
    const int c = CompareTextNoCase(ka, kb);
    if (c != 0)
        return c < 0;
    return a < b;
}

// The order for lists without values, with the same tie-break: "Abc" and "abc" stay neighbours but
// are not equal.
bool TextLess(const std::u16string& a, const std::u16string& b)
{
    const int c = CompareTextNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

// The list must already be sorted by the comparison that pairs selects; with the other one the
// search could miss items that are there.
bool ContainsExact(const std::vector<std::u16string>& sorted, const std::u16string& item, bool pairs)
{
    return pairs ? std::binary_search(sorted.begin(), sorted.end(), item, PairLess)
                 : std::binary_search(sorted.begin(), sorted.end(), item, TextLess);
}

// Loading, saving and the spelling lists all build the section name here, with the primary
// language number, as in "Autocorrect\9".
std::string SectionOf(int32_t primary)
{
    return "Autocorrect\\" + std::to_string(primary);
}

// A stored list with the built-in items the user did not remove added to it.
std::vector<std::u16string> MergeBuiltIn(std::vector<std::u16string> own,
    const std::vector<std::u16string>& removed, const std::vector<std::u16string>& builtIn, bool pairs)
{
    // Empty items and pairs with an empty key are dropped, as they could not stand for any typed
    // text.
    std::erase_if(own, [](const std::u16string& s) { return s.empty() || s[0] == u'\t'; });
    // These sets compare exactly, so a stored "Abc" does not count as the built-in "abc", and
    // removing one leaves the other.
    std::set<std::u16string> present(own.begin(), own.end());
    const std::set<std::u16string> gone(removed.begin(), removed.end());
    for (const std::u16string& item : builtIn)
        if (!present.count(item) && !gone.count(item)) {
            // A user pair of the same key replaces the built-in one.
            if (pairs) {
                // Keys are compared with their case here. The scan covers own as it grows, so of
                // two built-in pairs with the same key the first one met is kept.
                const std::u16string key = KeyOf(item);
                if (std::any_of(
                        own.begin(), own.end(), [&](const std::u16string& o) { return KeyOf(o) == key; }))
                    continue;
            }
            own.push_back(item);
        }
    // The lookups depend on this order, and unique needs identical items side by side.
    std::sort(own.begin(), own.end(), pairs ? PairLess : TextLess);
    own.erase(std::unique(own.begin(), own.end()), own.end());
    return own;
}

// For lists where a language without built-in items is normal; the difference between "no such
// list" and "empty list" is given up here.
std::vector<std::u16string> BuiltInOrEmpty(const std::string& name)
{
    std::optional<std::vector<std::u16string>> list = LoadBuiltInList(name);
    return list ? std::move(*list) : std::vector<std::u16string> {};
}

// For kind "OtherEx" and language 9 this gives "OtherEx_9", the name under which the built-in list
// is looked up.
std::string ListName(const char* kind, int32_t primary)
{
    return std::string(kind) + "_" + std::to_string(primary);
}

// Items of the record that are none of the built-in ones, and built-in items the record lacks.
void WriteListDelta(TSettingsStorage& store, const char* key, const std::vector<std::u16string>& own,
    std::vector<std::u16string> builtIn, bool pairs)
{
    // The built-in list is taken by value so that it can be sorted here; own must come in sorted.
    // With built-in items a and b and own items b and c, the key receives c and its "_Rmv" key
    // receives a.
    std::sort(builtIn.begin(), builtIn.end(), pairs ? PairLess : TextLess);
    std::vector<std::u16string> added, removed;
    for (const std::u16string& item : own)
        if (!ContainsExact(builtIn, item, pairs))
            added.push_back(item);
    for (const std::u16string& item : builtIn)
        if (!ContainsExact(own, item, pairs))
            removed.push_back(item);
    // An empty difference writes no key, and a missing key reads back as no change. A pair with a
    // new value shows up in both lists: the new text as added, the old one as removed.
    if (!added.empty())
        store.WriteWideStr(key, JoinStoredList(added));
    if (!removed.empty())
        store.WriteWideStr(std::string(key) + "_Rmv", JoinStoredList(removed));
}

// Capitals alone count as Roman digits. The 0 for everything else ends the run of digits in
// SplitNumberSuffix.
int RomanValue(char16_t c)
{
    switch (c) {
    case u'I':
        return 1;
    case u'V':
        return 5;
    case u'X':
        return 10;
    case u'L':
        return 50;
    case u'C':
        return 100;
    case u'D':
        return 500;
    case u'M':
        return 1000;
    default:
        return 0;
    }
}

const char* const kFrenchRules[] = { "Replace \"ae\" with \"\u00E6\", \"oe\" with \"\u0153\"",
    "Separate thousands with spaces", "Accept unaccented UPPERCASE characters (EDITION)" };
const char* const kSpanishRules[]
    = { "Replace \"a\" and \"o\" in ordinals with \"\u00AA\" and \"\u00BA\" (\"1o\" >> \"1\u00BA\")",
          "Replace ! and ? at the beginning of sentences with \u00A1 and \u00BF" };

} // namespace

VEL_ENGINE_UNIT(
    static_cast<TEngineUnitOrder>(1600), "AutoCorrect language options", [] { AutocorrectManager().Clear(); },
    [] { AutocorrectManager().Clear(); });

// ---- text helpers ----

int CompareTextNoCase(std::u16string_view a, std::u16string_view b)
{
    // Most keys and words are ASCII: there, folding the case is lowering A-Z, and the first
    // difference decides as it does for the full folding below. A character beyond ASCII (which may
    // fold to several) leaves the comparison to the full folding.
    const size_t common = std::min(a.size(), b.size());
    // Both letters are lowered before they are compared, so "Abc" against "abd" is decided at the
    // third place with c - d = -1. Callers may use the sign of the result but not its size.
    size_t i = 0;
    for (; i < common; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 0x80 || y >= 0x80)
            break;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return int(x) - int(y);
    }
    // The quick answer holds when the shared part was ASCII and the longer text does not go on
    // with a character beyond it. The shorter text then comes first: "abc" before "abcd".
    if (i == common && (i == a.size() || a[i] < 0x80) && (i == b.size() || b[i] < 0x80))
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    UErrorCode status = U_ZERO_ERROR;
    // Starts again from the beginning of both texts, not from i. Every sorted list here depends on
    // this one order, so the two ways of comparing must keep agreeing.
    const int c = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
        reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()),
        U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
    // If ICU reports an error, plain code unit order decides, so the caller still gets an answer.
    return U_SUCCESS(status) ? c : a.compare(b);
}

// True when no capital or titlecase letter is found, so empty text and text of digits or signs
// pass too. The test looks at single UTF-16 units, and letters stored as surrogate pairs do not
// count as capitals.
bool IsAllLower(std::u16string_view text)
{
    return std::none_of(
        text.begin(), text.end(), [](char16_t c) { return u_isUUppercase(c) || u_istitle(c); });
}

// True when no small letter is found; digits, signs and empty text therefore count as upper as
// well as lower.
bool IsAllUpper(std::u16string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char16_t c) { return u_isULowercase(c); });
}

// An entry in small letters fits any spelling, while one with capitals wants the same spelling or
// a text in capitals: "Abc" fits "Abc" and "ABC" but not "abc".
bool EntryMatchesCase(std::u16string_view entry, std::u16string_view text)
{
    return entry == text || IsAllLower(entry) || IsAllUpper(text);
}

std::u16string ToUpperText(std::u16string_view text)
{
    std::u16string out(text.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale asks for ICU's root rules, so the result does not depend on the system's
    // language.
    const int32_t n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), "", &status);
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(size_t(n));
    return out;
}

std::u16string ToLowerText(std::u16string_view text)
{
    // Same buffer rule and same fallback as in ToUpperText.
    std::u16string out(text.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), "", &status);
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(size_t(n));
    return out;
}

// ---- flags ----

uint32_t& AutocorrectFlags()
{
    // Gives the packed options as one number by reference, so an assignment by the caller changes
    // the program's configuration directly.
    return reinterpret_cast<uint32_t&>(GetConfigMan().autocorrect.flags);
}

uint32_t& AutoBulletFlags()
{
    return reinterpret_cast<uint32_t&>(GetConfigMan().autocorrect.autoBullets);
}

uint32_t DefaultLangFlags(int32_t primaryLanguage)
{
    // French starts with bit 0x2 off. The top bit is clear in both values, so they stay positive
    // when they pass through the signed integers of the settings.
    return primaryLanguage == plFrench ? 0x7FFFFFFD : 0x7FFFFFFF;
}

// The style decides which marks open and close in IsOpeningQuote and IsClosingQuote. Those two
// treat styles 0 and 1 alike.
uint8_t DefaultQuoteStyle(int32_t primaryLanguage)
{
    return primaryLanguage == plGerman ? 2 : primaryLanguage == plFrench ? 1 : 0;
}

// ---- spacing sets ----

bool IsEditableSpacingChar(char16_t c)
{
    // Blanks, control characters and the straight double quote are outside the user's reach;
    // SetDifference and ToggleStored both keep to this test.
    return c >= 0x20 && c != u' ' && c != u'"' && PunctuationChars().find(c) != std::u16string::npos;
}

std::u16string EditableSpacingChars()
{
    std::u16string out;
    for (const char16_t c : PunctuationChars())
        if (IsEditableSpacingChar(c))
            out += c;
    // Sorted, so the text saved by SetDifference comes out in the same order each time.
    std::sort(out.begin(), out.end());
    return out;
}

TCharSet BuiltInSpacingSet(bool right, int32_t primaryLanguage)
{
    // French under a Canadian French default language uses the same sets as the other languages.
    // As the stored text is a difference from this set, a change of default language also changes
    // what a stored French entry produces.
    const bool french = primaryLanguage == plFrench && DefaultLanguageId() != kLanguageFrenchCanada;
    std::vector<char16_t> set;
    AddBlanks(set);
    if (!right) {
        for (const char16_t c :
            std::u16string_view(u"#(*+-/@[^_{~\u00A1\u00A3\u00B0\u00BF\u201C\u201E\u20AC"))
            set.push_back(c);
        // French leaves "$" and the opening guillemet out of the left set; for other languages
        // they belong to it.
        if (!french)
            for (const char16_t c : { u'$', u'\u00AB' })
                set.push_back(c);
    } else {
        // Code 16 lies below 0x20, so it is not editable and no stored text can take it out.
        set.push_back(16);
        for (const char16_t c : std::u16string_view(u")*+,-./@]^_}~\u201D"))
            set.push_back(c);
        // French drops these signs from the right set and holds the ellipsis instead.
        if (!french)
            for (const char16_t c : std::u16string_view(u"!%:;?\u00B0\u00BB"))
                set.push_back(c);
        else
            set.push_back(u'\u2026');
    }
    return TCharSet(std::move(set));
}

char16_t SmartSpaceFor(const TAutocorrectLangOptions& options, char16_t c)
{
    // The master switch: without it the answer is a plain space, whatever the thin-space flags
    // say.
    if (!(options.Flags2 & acNoBreakSpaces))
        return u' ';
    if ((options.Flags2 & acThinSpacePunctuation) && (c == u';' || c == u'!' || c == u'?'))
        return u'\u202F';
    if ((options.Flags2 & acThinSpaceGuillemets) && (c == u'\u00AB' || c == u'\u00BB'))
        return u'\u202F';
    if ((options.Flags2 & acThinSpaceColon) && c == u':')
        return u'\u202F';
    // A sign whose thin-space flag is off, or that has none, gets the ordinary no-break space; the
    // cases above give the narrow one, U+202F.
    return u'\u00A0';
}

// ---- built-in lists ----

std::vector<std::u16string> DecodeFrontCodedList(std::string_view bytes)
{
    std::vector<std::u16string> items;
    // Keys and values are each shortened against their own predecessor, so both have to be carried
    // from line to line.
    std::string prevKey, prevValue;
    auto decode = [](std::string_view part, const std::string& previous) {
        // A first byte from 14 to 31 tells how many bytes to copy from the previous text: 14 means
        // 1 and 31 means 18. After the key "abandon", the byte 16 followed by "xyz" gives "aba" +
        // "xyz". The minimum guards against a previous text shorter than the count.
        if (!part.empty() && uint8_t(part[0]) >= 14 && uint8_t(part[0]) <= 31) {
            const size_t n = std::min<size_t>(uint8_t(part[0]) - 13, previous.size());
            return previous.substr(0, n) + std::string(part.substr(1));
        }
        return std::string(part);
    };
    size_t start = 0;
    // Empty input gives no items, but input that ends in a line feed gives one empty item at the
    // end, because start may equal the size.
    while (start <= bytes.size() && !bytes.empty()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        const size_t tab = line.find('\t');
        const std::string key = decode(line.substr(0, tab), prevKey);
        std::string item = key;
        if (tab != std::string_view::npos) {
            const std::string value = decode(line.substr(tab + 1), prevValue);
            item += '\t' + value;
            // A line without a tab leaves the previous value as it was, so the next value builds
            // on the last line that had one.
            prevValue = value;
        }
        prevKey = key;
        // Converted only after the pieces are joined: the shared length counts UTF-8 bytes and
        // could end inside a character.
        items.push_back(Utf8ToUtf16(item));
        start = end + 1;
    }
    return items;
}

// Answers nullopt when no list has the name and an empty list when the data cannot be unpacked.
// Callers that fall back to another list do so for nullopt alone.
std::optional<std::vector<std::u16string>> LoadBuiltInList(std::string_view name)
{
    for (size_t i = 0; i < res::kAutocorrectListCount; ++i) {
        const res::TAutocorrectListResource& r = res::kAutocorrectLists[i];
        if (name != r.Name)
            continue;
        // An uncompressed list is decoded straight from the resource; a compressed one goes
        // through a temporary buffer first.
        if (!r.Compressed)
            return DecodeFrontCodedList(std::string_view(reinterpret_cast<const char*>(r.Data), r.Size));
        std::vector<uint8_t> out;
        if (!InflateZlibUpTo(std::span<const uint8_t>(r.Data, r.Size), out, kMaxListBytes))
            return std::vector<std::u16string> {};
        return DecodeFrontCodedList(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
    }
    return std::nullopt;
}

std::vector<std::u16string> BuiltInReplacements(int32_t primaryLanguage)
{
    std::optional<std::vector<std::u16string>> list = LoadBuiltInList(ListName("RplcTxt", primaryLanguage));
    // A language without its own list shares the default one. Since SaveRecord calls this function
    // too, the stored changes are measured against the same list they are later merged with.
    if (!list)
        list = LoadBuiltInList("RplcTxt_Def");
    std::vector<std::u16string> items = list ? std::move(*list) : std::vector<std::u16string> {};
    std::sort(items.begin(), items.end(), PairLess);
    return items;
}

// ---- stored lists ----

std::vector<std::u16string> SplitStoredList(std::u16string_view value)
{
    // Reads items separated by "||", in which "^!" stands for a bar and "^~" for a caret:
    // "a^!b||c" gives "a|b" and "c". The split comes before the escapes are resolved, so an
    // escaped bar cannot separate items. Empty text gives no items.
    std::vector<std::u16string> out;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(u"||", start);
        if (end == std::u16string_view::npos)
            end = value.size();
        const std::u16string_view raw = value.substr(start, end - start);
        std::u16string item;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'^' && i + 1 < raw.size()) {
                const char16_t next = raw[i + 1];
                // A doubled caret becomes the text "[sup]". JoinStoredList has no matching step,
                // so it is written back as that text.
                if (next == u'^') {
                    item += u"[sup]";
                    ++i;
                    continue;
                }
                if (next == u'~' || next == u'!') {
                    item += next == u'~' ? u'^' : u'|';
                    ++i;
                    continue;
                }
            }
            // A caret at the end, or before any other character, is kept as it stands.
            item += raw[i];
        }
        out.push_back(std::move(item));
        start = end + 2;
    }
    return out;
}

// Escaping each bar means that "||" in the output can come from the separator alone, whatever the
// items hold. Carets must be escaped too, or an item with "^!" would read back as a bar.
std::u16string JoinStoredList(const std::vector<std::u16string>& items)
{
    std::u16string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += u"||";
        for (const char16_t c : items[i]) {
            if (c == u'^')
                out += u"^~";
            else if (c == u'|')
                out += u"^!";
            else
                out += c;
        }
    }
    return out;
}

// ---- the record ----

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t primaryLanguage, bool)
    : Language(primaryLanguage)
{
}

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t primaryLanguage)
    : Language(primaryLanguage)
{
    // Chooses the group of rule texts LanguageRuleTexts returns; -1 stands for a language without
    // any.
    LangRuleIndex = primaryLanguage == plFrench ? 0 : primaryLanguage == plSpanish ? 1 : -1;
    TSettingsStorage& store = SettingsStorage();
    // The reads below refer to the section opened here, so nothing may open another one in
    // between.
    store.OpenSection(SectionOf(primaryLanguage));
    Flags = uint32_t(store.ReadIntDef("Flags", int32_t(DefaultLangFlags(primaryLanguage))));
    Flags2 = uint8_t(store.ReadInt("Flags2", 0, 255, kDefaultFlags2));
    QuoteStyle = uint8_t(store.ReadInt("Quotes", 0, 3, DefaultQuoteStyle(primaryLanguage)));
    // The stored text is a list of changes, so a missing key leaves the built-in set as it is.
    SL = ToggleStored(BuiltInSpacingSet(false, primaryLanguage), store.ReadWideStr("SL"));
    SR = ToggleStored(BuiltInSpacingSet(true, primaryLanguage), store.ReadWideStr("SR"));
    // The user's additions, the built-in items they removed and the built-in list come together
    // here, and the result is sorted for IsCapSentException.
    CapSentEx = MergeBuiltIn(SplitStoredList(store.ReadWideStr("CapSentEx")),
        SplitStoredList(store.ReadWideStr("CapSentEx_Rmv")),
        BuiltInOrEmpty(ListName("CapSentEx", primaryLanguage)), false);
    OtherEx = MergeBuiltIn(SplitStoredList(store.ReadWideStr("OtherEx")),
        SplitStoredList(store.ReadWideStr("OtherEx_Rmv")),
        BuiltInOrEmpty(ListName("OtherEx", primaryLanguage)), false);
    RplcTxt = MergeBuiltIn(SplitStoredList(store.ReadWideStr("RplcTxt")),
        SplitStoredList(store.ReadWideStr("RplcTxt_Rmv")), BuiltInReplacements(primaryLanguage), true);
    // Has to follow the filling of RplcTxt, from which it is computed.
    RecalcLongestKey();
    // A built-in list of ordinals wins over anything stored. Where there is none, the stored list
    // is used and marked, so that SaveRecord writes it back.
    if (std::optional<std::vector<std::u16string>> ordinals
        = LoadBuiltInList(ListName("Ordinals", primaryLanguage))) {
        Ordinals = std::move(*ordinals);
        OrdinalsStored = false;
    } else {
        Ordinals = SplitStoredList(store.ReadWideStr("Ordinals"));
        OrdinalsStored = true;
    }
    // A list holding one empty item means no ordinals at all.
    if (Ordinals.size() == 1 && Ordinals[0].empty())
        Ordinals.clear();
    // Sorting waits until SortedOrdinals is first called.
    OrdinalsSorted = false;
}

// Copies the record field by field, and CreateCopy relies on it: a field added to the record must
// be added here, or copies silently lose it.
void TAutocorrectLangOptions::Assign(const TAutocorrectLangOptions& source)
{
    Language = source.Language;
    CapSentEx = source.CapSentEx;
    OtherEx = source.OtherEx;
    RplcTxt = source.RplcTxt;
    PassDecisions = source.PassDecisions;
    OrdinalsStored = source.OrdinalsStored;
    // The copy sorts its ordinals again on first use, whatever state the source was in.
    OrdinalsSorted = false;
    Ordinals = source.Ordinals;
    LangRuleIndex = source.LangRuleIndex;
    Flags = source.Flags;
    Flags2 = source.Flags2;
    QuoteStyle = source.QuoteStyle;
    SL = source.SL;
    SR = source.SR;
    RecalcLongestKey();
}

std::unique_ptr<TAutocorrectLangOptions> TAutocorrectLangOptions::CreateCopy() const
{
    // The constructor with the extra argument sets the language and reads no settings, so Assign
    // supplies everything else, including changes not yet saved.
    auto copy = std::make_unique<TAutocorrectLangOptions>(Language, true);
    copy->Assign(*this);
    return copy;
}

// The low mark U+201E opens in each style. U+201C opens except in style 2, and the guillemets
// change roles in style 3. IsClosingQuote must stay the exact opposite for these shared marks.
bool TAutocorrectLangOptions::IsOpeningQuote(char16_t c) const
{
    switch (c) {
    case u'\u201E':
        return true;
    case u'\u201C':
        return QuoteStyle != 2;
    case u'\u00BB':
        return QuoteStyle == 3;
    case u'\u00AB':
        return QuoteStyle != 3;
    default:
        return false;
    }
}

// Mirrors IsOpeningQuote: U+201C, U+00AB and U+00BB each either open or close in a given style,
// while U+201D closes in all of them.
bool TAutocorrectLangOptions::IsClosingQuote(char16_t c) const
{
    switch (c) {
    case u'\u201D':
        return true;
    case u'\u201C':
        return QuoteStyle == 2;
    case u'\u00AB':
        return QuoteStyle == 3;
    case u'\u00BB':
        return QuoteStyle != 3;
    default:
        return false;
    }
}

// Finds the first pair whose key equals the given one, ignoring case, or -1. Searching by key
// alone is valid because PairLess sorts by key first; a list changed without SortPairs would break
// it.
int32_t TAutocorrectLangOptions::FindPair(std::u16string_view key) const
{
    // Works on views, so the search makes no copy of each key it visits.
    const auto keyOf
        = [](const std::u16string& item) { return std::u16string_view(item).substr(0, item.find(u'\t')); };
    const auto it = std::lower_bound(
        RplcTxt.begin(), RplcTxt.end(), key, [&](const std::u16string& item, std::u16string_view k) {
            return CompareTextNoCase(keyOf(item), k) < 0;
        });
    if (it == RplcTxt.end() || CompareTextNoCase(keyOf(*it), key) != 0)
        return -1;
    return int32_t(it - RplcTxt.begin());
}

// Keys that differ in case alone stand side by side, so the walk goes from the first of them to
// the last. With "Teh" and "teh" in the list, "teh" is found at the second step.
int32_t TAutocorrectLangOptions::FindPairExact(std::u16string_view key) const
{
    for (int32_t i = FindPair(key); i >= 0 && size_t(i) < RplcTxt.size(); ++i) {
        const std::u16string k = KeyOf(RplcTxt[size_t(i)]);
        if (CompareTextNoCase(k, key) != 0)
            break;
        if (k == key)
            return i;
    }
    return -1;
}

TReplaceText_Pair TAutocorrectLangOptions::GetPair(int32_t index) const
{
    // An index outside the list, such as the -1 of a failed search, gives an empty pair.
    if (index < 0 || size_t(index) >= RplcTxt.size())
        return {};
    const std::u16string& item = RplcTxt[size_t(index)];
    const size_t tab = item.find(u'\t');
    if (tab == std::u16string::npos)
        return { item, {} };
    // The first tab ends the key; any later ones belong to the value.
    return { item.substr(0, tab), item.substr(tab + 1) };
}

void TAutocorrectLangOptions::SetPair(std::u16string_view key, std::u16string_view value)
{
    // Only a key in the same case is replaced, so setting "teh" leaves a pair for "Teh" in place.
    // The key must not contain a tab, since the first tab would end it early.
    const int32_t at = FindPairExact(key);
    if (at >= 0)
        RplcTxt.erase(RplcTxt.begin() + at);
    std::u16string item = std::u16string(key) + u'\t' + std::u16string(value);
    // Inserting at this place keeps the list sorted without a full sort. The move is a mere cast
    // until insert runs, so the search still sees the complete item.
    RplcTxt.insert(std::upper_bound(RplcTxt.begin(), RplcTxt.end(), item, PairLess), std::move(item));
    RecalcLongestKey();
}

// An index outside the list is ignored. Pairs behind the deleted one move down by one, so indexes
// found earlier are no longer good.
void TAutocorrectLangOptions::DeletePair(int32_t index)
{
    if (index < 0 || size_t(index) >= RplcTxt.size())
        return;
    RplcTxt.erase(RplcTxt.begin() + index);
    RecalcLongestKey();
}

// To be called after RplcTxt was changed directly: it restores both the order and the longest key
// length the record depends on.
void TAutocorrectLangOptions::SortPairs()
{
    std::sort(RplcTxt.begin(), RplcTxt.end(), PairLess);
    RecalcLongestKey();
}

// Counts UTF-16 units of the key without its value. Starting from zero lets the length shrink
// after a deletion.
void TAutocorrectLangOptions::RecalcLongestKey()
{
    LongestKey = 0;
    for (const std::u16string& item : RplcTxt)
        LongestKey = std::max<int32_t>(LongestKey, int32_t(KeyOf(item).size()));
}

// Gives CapSentEx and OtherEx the order their lookups need after they were edited.
void TAutocorrectLangOptions::SortTextList(std::vector<std::u16string>& list)
{
    std::sort(list.begin(), list.end(), TextLess);
}

bool TAutocorrectLangOptions::IsOtherException(std::u16string_view text) const
{
    if (text.empty())
        return false;
    // Finds the first entry equal but for case, then tries its neighbours, because an entry that
    // fits the spelling may stand behind one that does not.
    auto it = std::lower_bound(OtherEx.begin(), OtherEx.end(), text,
        [](const std::u16string& item, std::u16string_view t) { return CompareTextNoCase(item, t) < 0; });
    for (; it != OtherEx.end() && CompareTextNoCase(*it, text) == 0; ++it)
        if (EntryMatchesCase(*it, text))
            return true;
    return false;
}

bool TAutocorrectLangOptions::IsCapSentException(std::u16string_view word) const
{
    const auto it = std::lower_bound(CapSentEx.begin(), CapSentEx.end(), word,
        [](const std::u16string& item, std::u16string_view t) { return CompareTextNoCase(item, t) < 0; });
    // Case plays no part here, so looking at the first equal entry is enough.
    return it != CapSentEx.end() && CompareTextNoCase(*it, word) == 0;
}

// Puts entries with the longest number first, so that IsOrdinalWord meets "11th" before "1st". The
// work is done once and repeated after OrdinalsSorted is cleared.
const std::vector<std::u16string>& TAutocorrectLangOptions::SortedOrdinals()
{
    if (!OrdinalsSorted) {
        auto numberLength = [](const std::u16string& entry) {
            std::u16string number, suffix;
            // The result is ignored on purpose: number is filled even for an entry without a
            // suffix, and an entry without a number has length 0 and goes to the end.
            SplitNumberSuffix(entry, true, number, suffix);
            return number.size();
        };
        std::stable_sort(
            Ordinals.begin(), Ordinals.end(), [&](const std::u16string& a, const std::u16string& b) {
                const size_t la = numberLength(a), lb = numberLength(b);
                if (la != lb)
                    return la > lb;
                return CompareTextNoCase(a, b) < 0;
            });
        OrdinalsSorted = true;
    }
    return Ordinals;
}

std::vector<std::string> TAutocorrectLangOptions::LanguageRuleTexts() const
{
    if (LangRuleIndex == 0)
        return { kFrenchRules[0], kFrenchRules[1], kFrenchRules[2] };
    if (LangRuleIndex == 1)
        return { kSpanishRules[0], kSpanishRules[1] };
    return {};
}

// ---- the manager ----

TAutocorrectManager& AutocorrectManager()
{
    static TAutocorrectManager manager;
    return manager;
}

// Regional variants share the record of their primary language. Records are held by pointer, so
// adding another language does not move one a caller already refers to.
TAutocorrectLangOptions& TAutocorrectManager::LangOptions(int32_t language)
{
    const int32_t primary = PrimaryLanguage(language);
    auto it = records_.find(primary);
    if (it == records_.end())
        it = records_.emplace(primary, std::make_unique<TAutocorrectLangOptions>(primary)).first;
    return *it->second;
}

void TAutocorrectManager::ClearPassDecisions()
{
    for (auto& [language, record] : records_)
        record->PassDecisions.clear();
}

// Writes what differs from the defaults, so each default here must be the one the constructor
// assumes. Otherwise a value left out would read back as something else.
void TAutocorrectManager::SaveRecord(TSettingsStorage& store, const TAutocorrectLangOptions& o)
{
    const int32_t primary = o.Language;
    store.OpenSection(SectionOf(primary));
    store.WriteIntIfNotDefault("Flags", int32_t(o.Flags), int32_t(DefaultLangFlags(primary)));
    store.WriteIntIfNotDefault("Flags2", o.Flags2, kDefaultFlags2);
    store.WriteIntIfNotDefault("Quotes", o.QuoteStyle, DefaultQuoteStyle(primary));
    store.WriteWideStrIfNotEmpty("SL", SetDifference(o.SL, BuiltInSpacingSet(false, primary)));
    store.WriteWideStrIfNotEmpty("SR", SetDifference(o.SR, BuiltInSpacingSet(true, primary)));
    WriteListDelta(store, "CapSentEx", o.CapSentEx, BuiltInOrEmpty(ListName("CapSentEx", primary)), false);
    WriteListDelta(store, "OtherEx", o.OtherEx, BuiltInOrEmpty(ListName("OtherEx", primary)), false);
    WriteListDelta(store, "RplcTxt", o.RplcTxt, BuiltInReplacements(primary), true);
    // Ordinals from a built-in list are not written, because the constructor would ignore the
    // stored ones anyway.
    if (o.OrdinalsStored && !o.Ordinals.empty())
        store.WriteWideStr("Ordinals", JoinStoredList(o.Ordinals));
}

void TAutocorrectManager::SaveAll(TSettingsStorage& store)
{
    // Anything but a settings file that is currently being written is left untouched.
    auto* out = dynamic_cast<TIniFile*>(&store);
    if (!out || !out->Writing())
        return;
    auto* read = dynamic_cast<TIniFile*>(&SettingsStorage());
    // The whole range is walked, not just the loaded records, so that the sections of other
    // languages are carried over. A language number above kLastLanguage is not saved.
    for (int32_t language = 0; language <= kLastLanguage; ++language) {
        if (const auto it = records_.find(language); it != records_.end()) {
            SaveRecord(store, *it->second);
            continue;
        }
        // Languages not used in this run keep what the settings file held for them.
        if (!read || read == out)
            continue;
        const std::string section = SectionOf(language);
        const std::vector<std::string> keys = read->KeyNames(section);
        if (keys.empty())
            continue;
        // All values are collected before the target section is opened. They are copied as raw
        // text, so escapes and unknown keys come through unchanged.
        std::vector<std::pair<std::string, std::string>> values;
        read->OpenSection(section);
        for (const std::string& key : keys)
            values.emplace_back(key, read->ReadString(key, {}));
        store.OpenSection(section);
        for (const auto& [key, value] : values)
            store.WriteString(key, value);
    }
}

TAutocorrectLangOptions& AutocorrectLangOptions(int32_t language)
{
    return AutocorrectManager().LangOptions(language);
}

// Collects the user's own additions for a language from the settings, without the built-in items
// and without creating a record. Changes that exist only in a record in memory do not appear.
TAutocorrectSpellLists ReadAutocorrectSpellLists(int32_t language)
{
    TAutocorrectSpellLists lists;
    const int32_t primary = PrimaryLanguage(language);
    TSettingsStorage& store = SettingsStorage();
    store.OpenSection(SectionOf(primary));
    auto items = [&](std::string_view key) {
        std::vector<std::u16string> out = SplitStoredList(store.ReadWideStr(key));
        // The same items are dropped as in MergeBuiltIn, so both readers agree on what counts as
        // an entry.
        std::erase_if(out, [](const std::u16string& s) { return s.empty() || s[0] == u'\t'; });
        return out;
    };
    for (const char* key : { "CapSentEx", "OtherEx" })
        for (std::u16string& item : items(key))
            lists.Exceptions.push_back(std::move(item));
    for (const std::u16string& item : items("RplcTxt")) {
        const size_t tab = item.find(u'\t');
        // A replacement without a tab has no value to offer and is left out.
        if (tab != std::u16string::npos)
            lists.Replacements.emplace_back(item.substr(0, tab), item.substr(tab + 1));
    }
    return lists;
}

// ---- ordinals and ligatures ----

bool SplitNumberSuffix(
    std::u16string_view word, bool allowRoman, std::u16string& number, std::u16string& suffix, bool* roman)
{
    // The outputs are reset first and may be filled even when the answer is false: "21" gives the
    // number "21", an empty suffix and false.
    number.clear();
    suffix.clear();
    if (roman)
        *roman = false;
    size_t n = 0;
    while (n < word.size() && word[n] >= u'0' && word[n] <= u'9')
        ++n;
    if (n > 0) {
        number = std::u16string(word.substr(0, n));
    } else if (allowRoman) {
        // Without leading digits, the longest run of Roman capitals is taken as the number, so
        // "XXIe" splits after the I.
        while (n < word.size() && RomanValue(word[n]) > 0)
            ++n;
        if (n == 0)
            return false;
        int value = 0;
        for (size_t i = 0; i < n; ++i) {
            const int v = RomanValue(word[i]);
            // A digit before a larger one is subtracted: XIV gives 10 - 1 + 5 = 14.
            value += (i + 1 < n && RomanValue(word[i + 1]) > v) ? -v : v;
        }
        if (value <= 0)
            return false;
        // The number is handed on in decimal, so Roman and Arabic words can be matched against the
        // same entries.
        const std::string digits = std::to_string(value);
        number.assign(digits.begin(), digits.end());
        if (roman)
            *roman = true;
    }
    suffix = std::u16string(word.substr(n));
    return !number.empty() && !suffix.empty();
}

// Answers where the suffix of an ordinal starts in the word and how long it is; a pair of zeros
// means the word is no ordinal.
std::pair<int32_t, int32_t> IsOrdinalWord(TAutocorrectLangOptions& options, std::u16string_view word)
{
    const bool romanAllowed = options.Language == plEnglish || options.Language == plFrench;
    std::u16string number, suffix;
    bool roman = false;
    if (!SplitNumberSuffix(word, romanAllowed, number, suffix, &roman))
        return { 0, 0 };
    // Limits the words that merely begin with a Roman capital: "Civil" would read as 100 and
    // "XXXIe" as 31, and both are turned away.
    if (roman && (std::stoi(std::string(number.begin(), number.end())) > 30 || !IsAllLower(suffix)))
        return { 0, 0 };
    if (options.Language == plFrench) {
        static const char16_t* const kNever[]
            = { u"le", u"les", u"ce", u"ces", u"cet", u"cette", u"de", u"des", u"me", u"mes" };
        for (const char16_t* w : kNever)
            if (CompareTextNoCase(word, w) == 0)
                return { 0, 0 };
    }
    if (options.IsOtherException(word))
        return { 0, 0 };
    // Counted from the end, because a Roman number has another length in the word than in decimal:
    // "XXIe" has the number "21", but its suffix starts at 4 - 1 = 3.
    const int32_t suffixStart = int32_t(word.size() - suffix.size());
    size_t matchedLength = 0;
    for (const std::u16string& entry : options.SortedOrdinals()) {
        std::u16string eNumber, eSuffix;
        if (!SplitNumberSuffix(entry, false, eNumber, eSuffix))
            continue;
        // Once an entry with a longer number has fitted, shorter ones no longer count. "11st" fits
        // the number of "11th" but not its suffix, and must not then pass through "1st".
        if (matchedLength > eNumber.size())
            break;
        // The word's number has to end with the entry's number: "21st" passes over "11th", fits
        // "1st" and gives start 2, length 2.
        if (eNumber.size() > number.size()
            || number.compare(number.size() - eNumber.size(), eNumber.size(), eNumber) != 0)
            continue;
        matchedLength = eNumber.size();
        // French suffixes must match in case as well; elsewhere case is ignored.
        const bool same
            = options.Language == plFrench ? eSuffix == suffix : CompareTextNoCase(eSuffix, suffix) == 0;
        if (same)
            return { suffixStart, int32_t(suffix.size()) };
    }
    return { 0, 0 };
}

std::u16string ConvertFrenchLigatures(const TAutocorrectLangOptions& options, std::u16string_view word)
{
    const bool french = options.Language == plFrench;
    // For French the conversion depends on this flag; in other languages it goes ahead without it.
    if (french && !(options.Flags & 0x1000))
        return std::u16string(word);
    if (french) {
        static const char16_t* const kKeep[]
            = { u"autoextinguibilit\u00E9", u"coefficient", u"coentreprise", u"coercitif", u"coexistence",
                  u"coexister", u"foehn", u"groenlandais", u"maestro", u"paella", u"roentgen", u"roentgens" };
        for (const char16_t* keep : kKeep)
            if (ToUpperText(keep) == ToUpperText(word))
                return std::u16string(word);
    }
    const std::u16string lower = ToLowerText(word);
    const bool loess = lower == u"loess" || lower == u"loessique";
    std::u16string out;
    for (size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        // Either case of the second letter is accepted; the case of the ligature follows the first
        // letter.
        const bool nextE = i + 1 < word.size() && (word[i + 1] == u'e' || word[i + 1] == u'E');
        if ((c == u'a' || c == u'A') && nextE) {
            out += c == u'a' ? u'\u00E6' : u'\u00C6';
            ++i;
            continue;
        }
        if ((c == u'o' || c == u'O') && nextE) {
            // "oe" before a doubled L, F, T, S, N or M stays ("coefficient", "moelle").
            bool doubled = false;
            if (i + 3 < word.size() && !loess) {
                const char16_t a = char16_t(u_toupper(word[i + 2])), b = char16_t(u_toupper(word[i + 3]));
                doubled = a == b && std::u16string_view(u"LFTSNM").find(a) != std::u16string_view::npos;
            }
            // In "coeur" the letters after "oe" are u and r, so the pair is joined and the e
            // skipped. In "moelle" they are a double l, and the o is copied as it is.
            if (!doubled) {
                out += c == u'o' ? u'\u0153' : u'\u0152';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ExpandLigatures(std::u16string& word)
{
    const bool capitalInitialOnly = word.size() > 1 && u_isUUppercase(word[0]) && IsAllLower(word.substr(1));
    std::u16string out;
    for (size_t i = 0; i < word.size(); ++i) {
        switch (word[i]) {
        case u'\u00E6':
            out += u"ae";
            break;
        case u'\u0153':
            out += u"oe";
            break;
        case u'\u00C6':
            out += (i == 0 && capitalInitialOnly) ? u"Ae" : u"AE";
            break;
        case u'\u0152':
            out += (i == 0 && capitalInitialOnly) ? u"Oe" : u"OE";
            break;
        default:
            out += word[i];
        }
    }
    // The word is left untouched when it held no ligature, and the answer tells the caller whether
    // it changed.
    if (out == word)
        return false;
    word = std::move(out);
    return true;
}

} // namespace vel
