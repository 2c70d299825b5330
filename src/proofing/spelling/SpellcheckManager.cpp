/*
 * Turns the settings files of the spelling folder into per-language checkers and works out which
 * characters of a paragraph form the word to check. ScanSpellcheckers has to run before any
 * lookup: it writes the settings files that are absent and reads all of them, but loads no
 * lexicon. FindSpellchecker loads the lexicons on the first request for a language and drops a
 * checker that fails. WordAt picks the language of a position, gets the checker from there and
 * lets its verdicts decide how far the word reaches. Options are pushed to every checker, and each
 * change advances the generation that marks older findings as stale.
 */
#include "proofing/spelling/SpellcheckManager.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/CharFormat.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/text/SpellState.h"
#include "platform/Files.h"
#include "proofing/autocorrect/LangOptions.h"
#include "services/folders/AppFolders.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <iterator>
#include <unicode/uchar.h>

namespace vel {

namespace {

// The checkers the program ships: each hands its language to the system's Hunspell dictionary.
struct TShippedChecker {
    const char* File;
    int32_t Language;
    const char* Dictionary;
};
constexpr TShippedChecker kShippedCheckers[] = {
    { "en-US.asc", 1033, "en_US.dic" },
    { "en-GB.asc", 2057, "en_GB.dic" },
    { "fr.asc", 1036, "fr.dic" },
    { "de.asc", 1031, "de_DE.dic" },
};

std::unique_ptr<TSpellcheckManager>& ManagerSlot()
{
    static std::unique_ptr<TSpellcheckManager> manager;
    return manager;
}

bool IsQuote(char16_t c)
{
    return std::u16string_view(u"\"'`\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E").find(c)
        != std::u16string_view::npos;
}

// Letters, digits and apostrophes make words; so do the characters Unicode counts as word parts. An
// optional hyphen only marks where the word may break at a line end: it stands inside the word.
bool IsWordChar(char16_t c)
{
    // The optional hyphen is admitted by name, ahead of the tests for control characters and
    // delimiters, so that neither of them can end a word at it.
    return IsApostropheChar(c) || c == scOptionalHyphen || (c > 31 && !IsDelimiterChar(c));
}
bool IsExtentChar(char16_t c)
{
    // Character 12 goes with the hyphen here because the checker turns it into u'-' before it
    // looks a word up.
    return IsWordChar(c) || c == u'-' || c == 12 || c == u'.';
}

} // namespace

std::u16string WithoutOptionalHyphens(std::u16string_view word)
{
    std::u16string out;
    out.reserve(word.size());
    for (char16_t c : word)
        if (c != scOptionalHyphen)
            out += c;
    return out;
}

std::filesystem::path SystemDictionaryFolder()
{
    return "/usr/share/hunspell";
}

TSpellcheckManager& SpellcheckManager()
{
    std::unique_ptr<TSpellcheckManager>& slot = ManagerSlot();
    // The slot is empty on the first call and again after SetSpellcheckManager(nullptr); either
    // way the next call builds and scans a new manager.
    if (!slot) {
        slot = std::make_unique<TSpellcheckManager>(
            std::vector<std::filesystem::path> { GetAppFolder(afSpellcheck), SystemDictionaryFolder() });
        // Set before the scan, which hands options_ to each checker it creates.
        slot->SetOptions(uint32_t(GetConfigMan().General().scFlags));
        slot->ScanSpellcheckers();
    }
    return *slot;
}

// The previous manager dies here with its checkers, so no reference from SpellcheckManager() and
// no checker pointer may be kept across this call.
void SetSpellcheckManager(std::unique_ptr<TSpellcheckManager> manager)
{
    ManagerSlot() = std::move(manager);
}

TSpellcheckManager::TSpellcheckManager(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders))
{
    // Other methods call folders_.front() without a test, so the list must hold at least one
    // folder.
    if (folders_.empty())
        folders_.emplace_back(".");
    // Raises a generation of 0 to 1 but leaves a higher one alone, so a second manager does not
    // make old findings look current again.
    SetSpellGeneration(std::max(1, SpellGeneration()));
}

TSpellcheckManager::~TSpellcheckManager() = default;

// May be called again: the old checkers are freed first, which invalidates pointers handed out by
// FindSpellchecker. Settings files that exist are left as they are, so changes made to them
// survive.
void TSpellcheckManager::ScanSpellcheckers()
{
    checkers_.clear();
    const std::filesystem::path& folder = folders_.front();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const TShippedChecker& shipped : kShippedCheckers) {
        const std::filesystem::path file = folder / shipped.File;
        if (std::filesystem::exists(file, ec))
            continue;
        TSpellcheckerSettings s;
        s.Language = shipped.Language;
        s.Engine = true;
        s.MainLexicons.push_back(shipped.Dictionary);
        WriteFileAtomic(file, SpellcheckerSettingsBytes(s), ec);
    }
    // Has to come before the folder is listed, so that the settings files it writes get their
    // checkers in this same scan.
    OfferSystemDictionaries();
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".asc")
            files.push_back(it->path());
    // Directory order is unspecified. FindSpellchecker takes the first checker of a language, so
    // sorting keeps that choice the same on every run when two files serve one language.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        auto checker = std::make_unique<TSpellchecker>(file, folders_);
        // A file that cannot be read or names no language gives no checker, and nothing is added
        // to errors_ for it.
        if (checker->LoadSettings()) {
            checker->SetOptions(options_);
            checkers_.push_back(std::move(checker));
        }
    }
}

// Every Hunspell dictionary of the system's folders (a ".dic" with its ".aff", named after its
// locale, such as "pt_BR.dic") gets a checker for its language, unless one of the shipped checkers
// or an earlier one already serves that language. The settings file is written once; removing the
// dictionary leaves a checker that is not ready, as for any missing lexicon.
void TSpellcheckManager::OfferSystemDictionaries()
{
    // Holds spelling variants rather than language ids. A dictionary for 3081 maps to 2057, which
    // en-GB already serves, so it gets no settings file of its own.
    std::vector<int32_t> served;
    for (const TShippedChecker& shipped : kShippedCheckers)
        served.push_back(SpellingVariant(shipped.Language));
    std::error_code ec;
    // Folder 0 is the spelling folder, where the settings files go; the folders after it supply
    // dictionaries.
    for (size_t f = 1; f < folders_.size(); ++f) {
        std::vector<std::filesystem::path> dictionaries;
        // A folder that cannot be opened sets ec, which ends the loop at once: it offers nothing
        // and the scan goes on.
        for (auto it = std::filesystem::directory_iterator(folders_[f], ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() == ".dic" && it->is_regular_file(ec)
                && std::filesystem::exists(std::filesystem::path(path).replace_extension(".aff"), ec))
                dictionaries.push_back(path);
        }
        ec.clear();
        std::sort(dictionaries.begin(), dictionaries.end());
        for (const std::filesystem::path& dictionary : dictionaries) {
            const std::string locale = dictionary.stem().string();
            const int32_t language = LanguageOfLocaleName(locale);
            if (language <= 0)
                continue;
            const int32_t variant = SpellingVariant(language);
            if (std::find(served.begin(), served.end(), variant) != served.end())
                continue;
            // Marked even if the settings file turns out to exist, so that a later dictionary of
            // the same variant is not offered beside it.
            served.push_back(variant);
            const std::filesystem::path file = folders_.front() / (locale + ".asc");
            if (std::filesystem::exists(file, ec))
                continue;
            TSpellcheckerSettings settings;
            settings.Language = language;
            settings.Engine = true;
            // The bare file name is enough, since FindLexiconFile searches the folders for it and
            // the settings parser would cut off a directory anyway.
            settings.MainLexicons.push_back(dictionary.filename().string());
            WriteFileAtomic(file, SpellcheckerSettingsBytes(settings), ec);
        }
    }
}

// True says that settings for the language were read, not that its lexicons will load:
// FindSpellchecker can still return null afterwards.
bool TSpellcheckManager::HasSpellchecker(int32_t language)
{
    const int32_t variant = SpellingVariant(language);
    return std::any_of(checkers_.begin(), checkers_.end(),
        [&](const std::unique_ptr<TSpellchecker>& c) { return c->Ready() && c->Language() == variant; });
}

bool TSpellcheckManager::AnyLexiconsLoaded() const
{
    return std::any_of(checkers_.begin(), checkers_.end(),
        [](const std::unique_ptr<TSpellchecker>& c) { return c->LexiconsLoaded(); });
}

// The first checker of the variant decides the call. If it fails to load, the result is null even
// when a second one serves the same variant; that one is tried on the next call, as the failed one
// is gone by then.
TSpellchecker* TSpellcheckManager::FindSpellchecker(int32_t language)
{
    if (language == kLanguageNone)
        return nullptr;
    const int32_t variant = SpellingVariant(language);
    for (size_t i = 0; i < checkers_.size(); ++i) {
        TSpellchecker& c = *checkers_[i];
        if (c.Language() != variant)
            continue;
        if (c.LexiconsLoaded())
            return &c;
        std::string error;
        if (c.LoadLexicons(error)) {
            const TAutocorrectSpellLists lists = ReadAutocorrectSpellLists(language);
            c.SetAutocorrectLists(lists.Exceptions, lists.Replacements);
            return &c;
        }
        // A checker that cannot work is left out for this run only: its settings file stays as it is
        // so that installing the dictionary later brings it back.
        errors_.push_back(
            "Error initializing the \"" + c.SettingsFile().string() + "\" spellchecker: " + error);
        // The message above must be built first, because erasing frees the checker that c refers
        // to. Returning right away also keeps the loop from going on with a shifted index.
        checkers_.erase(checkers_.begin() + ptrdiff_t(i));
        return nullptr;
    }
    return nullptr;
}

void TSpellcheckManager::SetOptions(uint32_t options)
{
    // Keeps the low 16 bits and forces scCheckCase on, so checkers run by this manager apply the
    // case rule whatever the caller passes.
    options_ = (options & 0xFFFF) | scCheckCase;
    for (const auto& c : checkers_)
        c->SetOptions(options_);
    InvalidateResults();
}

// The caches must go together with the generation: CheckWord consults its cache before the option
// bits, so a word remembered under the old options would stay correct under the new ones.
void TSpellcheckManager::InvalidateResults()
{
    SetSpellGeneration(SpellGeneration() + 1);
    for (const auto& c : checkers_)
        c->ClearCaches();
}

TParLanguages::TParLanguages(const TPar& par)
{
    // The run at offset 0 means runs_ is never empty, so At finds a run for every offset. It
    // carries the default language until a language code says otherwise.
    runs_.emplace_back(0, DefaultCharFormat()[csLanguage]);
    TContentReader reader(par.Content);
    TContentItem item;
    int32_t pos = 0;
    while (reader.Next(item)) {
        // Text and character codes take one offset each, attribute codes none. "ab", a code for
        // 1036, then "cd" gives a run at 0 with the default and one at 2 with 1036.
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            ++pos;
        } else if (item.Entry.Code == csLanguage && IsAttributeCode(item.Entry.Code)) {
            const int32_t language = int32_t(item.Entry.Value);
            // Of several language codes at the same offset the last one wins, by overwriting the
            // run instead of adding an empty one.
            if (runs_.back().first == pos)
                runs_.back().second = language;
            else if (runs_.back().second != language)
                runs_.emplace_back(pos, language);
        }
    }
}

int32_t TParLanguages::At(int32_t offset) const
{
    // Before the first character reads as past the last one, as the paragraph's formats do.
    if (offset < 0)
        return runs_.back().second;
    // Finds the first run that starts after the offset; the run before it covers the offset. With
    // runs at 0 and 2, offset 1 belongs to the first and offset 2 to the second.
    const auto next = std::upper_bound(runs_.begin(), runs_.end(), offset,
        [](int32_t o, const std::pair<int32_t, int32_t>& run) { return o < run.first; });
    return std::prev(next)->second;
}

int32_t TSpellcheckManager::LanguageAt(const TParLanguages& languages, int32_t offset) const
{
    if (forcedLanguage_)
        return forcedLanguage_;
    const int32_t lang = languages.At(offset);
    return lang == kUnset32 || lang == 0 ? DefaultLanguageId() : lang;
}

int32_t TSpellcheckManager::LanguageAt(const TDoc& doc, TTextPos pos) const
{
    if (forcedLanguage_)
        return forcedLanguage_;
    // A paragraph index outside the document gives the default language instead of failing.
    if (pos.Par < 0 || size_t(pos.Par) >= doc.Pars.size())
        return DefaultLanguageId();
    const int32_t lang = doc.Pars[size_t(pos.Par)]->CharFormatAt(pos.Offset)[csLanguage];
    return lang == kUnset32 || lang == 0 ? DefaultLanguageId() : lang;
}

TSpellWord TSpellcheckManager::TypedWordAt(TDoc& doc, TTextPos pos) const
{
    TSpellWord out;
    out.Par = pos.Par;
    if (pos.Par < 0 || size_t(pos.Par) >= doc.Pars.size())
        return out;
    const TPar& par = *doc.Pars[size_t(pos.Par)];
    const int32_t length = par.CharCount;
    if (pos.Offset < 0 || pos.Offset > length)
        return out;
    TParText text(par);
    auto at = [&](int32_t i) { return i >= 0 && i < length ? text[size_t(i)] : char16_t(0); };
    // Both walks start at the position, so one just behind the last letter still finds the word
    // through the left walk. Without a matching neighbour on either side a equals b and the length
    // stays 0.
    int32_t a = pos.Offset, b = pos.Offset;
    while (a > 0 && IsExtentChar(at(a - 1)))
        --a;
    while (b < length && IsExtentChar(at(b)))
        ++b;
    if (b > a) {
        out.Start = a;
        out.Length = b - a;
    }
    return out;
}

// Narrows the span in steps: address, whole run, run without its outer marks, part between
// apostrophes, part between hyphens, periods. A span the checker knows ends the search early, so a
// longer known form wins over its parts. The result says where the word is, not whether it is
// spelt right.
TSpellWord TSpellcheckManager::WordAt(TDoc& doc, TTextPos pos, const TParLanguages* languages)
{
    TSpellWord out;
    out.Par = pos.Par;
    if (pos.Par < 0 || size_t(pos.Par) >= doc.Pars.size())
        return out;
    const TPar& par = *doc.Pars[size_t(pos.Par)];
    const int32_t length = par.CharCount;
    if (pos.Offset < 0 || pos.Offset > length)
        return out;
    TParText text(par);
    // Reads as 0 outside the paragraph, so p may equal length when the position is behind the last
    // character.
    auto at = [&](int32_t i) { return i >= 0 && i < length ? text[size_t(i)] : char16_t(0); };
    int32_t p = pos.Offset;
    // A position just behind a word belongs to it: in "cat " offset 3 is the space, so p moves
    // back to the "t" at 2.
    if (!IsExtentChar(at(p)) && p > 0 && IsExtentChar(at(p - 1)))
        --p;
    if (!IsExtentChar(at(p)))
        return out;

    // Web and file addresses are one span, never checked.
    if (options_ & scIgnoreAddresses) {
        // An address contains characters that end a word, so its span is taken separately, up to a
        // blank, quote or parenthesis on each side.
        int32_t a = p, b = p;
        auto inAddress
            = [&](char16_t c) { return c > 32 && c != 0xA0 && !IsQuote(c) && c != u'(' && c != u')'; };
        while (a > 0 && inAddress(at(a - 1)))
            --a;
        while (b < length && inAddress(at(b)))
            ++b;
        const std::u16string span(text.Data() + a, size_t(b - a));
        const bool drive = span.size() > 2 && u_isalpha(span[0]) && span[1] == u':' && span[2] == u'\\';
        // On this system a file path is an absolute path of at least two parts ("/sys/class").
        const bool path = (span.rfind(u"/", 0) == 0 || span.rfind(u"~/", 0) == 0)
            && span.find(u'/', span[0] == u'~' ? 2 : 1) != std::u16string::npos;
        // The at sign needs a character before it and a period somewhere after it, so "@name" goes
        // on to the word check.
        const size_t atSign = span.find(u'@');
        if (span.find(u"://") != std::u16string::npos || span.rfind(u"www.", 0) == 0 || drive || path
            || (atSign != std::u16string::npos && atSign > 0
                && span.find(u'.', atSign) != std::u16string::npos)) {
            out.Start = a;
            out.Length = b - a;
            out.Address = true;
            return out;
        }
    }

    // Uses p, not pos.Offset, so that a position behind a word takes the language of the word and
    // not of the blank after it.
    out.Language = languages ? LanguageAt(*languages, p) : LanguageAt(doc, { pos.Par, p, 0, 0 });
    TSpellchecker* checker = FindSpellchecker(out.Language);
    const bool frenchItalian = IsFrenchOrItalianLanguage(out.Language);
    // With no checker to judge hyphens and periods, the word is the plain run of word characters
    // around p.
    if (!checker) {
        int32_t a = p, b = p;
        while (a > 0 && IsWordChar(at(a - 1)))
            --a;
        while (b < length && IsWordChar(at(b)))
            ++b;
        if (b > a && IsWordChar(at(a))) {
            out.Start = a;
            out.Length = b - a;
        }
        return out;
    }
    // Asks for the verdict alone, without suggestions, as this may run several times for one word.
    // An empty span is not correct, and neither is a word set to be changed everywhere.
    auto correct = [&](int32_t a, int32_t b) {
        return b > a
            && checker->CheckWord(
                   std::u16string_view(text.Data() + a, size_t(b - a)), true, nullptr, out.Language)
            == srCorrect;
    };
    int32_t a = p, b = p;
    while (a > 0 && IsExtentChar(at(a - 1)))
        --a;
    while (b < length && IsExtentChar(at(b)))
        ++b;
    // The caller's position must touch the final span. In "--cat" with position 0 the hyphens are
    // trimmed away, and the answer is no word.
    auto finish = [&](int32_t s, int32_t e) {
        if (e > s && pos.Offset >= s && pos.Offset <= e) {
            out.Start = s;
            out.Length = e - s;
        }
        return out;
    };
    auto onlyMarks = [&](int32_t s, int32_t e) {
        for (int32_t i = s; i < e; ++i)
            if (at(i) != u'-' && at(i) != u'.' && at(i) != 12 && at(i) != scOptionalHyphen && !IsQuote(at(i)))
                return false;
        return true;
    };
    if (onlyMarks(a, b))
        return out;
    // Tried with all its marks first, so that entries which contain them, such as abbreviations
    // with a period, are kept whole.
    if (correct(a, b))
        return finish(a, b);
    // Marks around the word are no part of it: leading hyphens, periods and quotes, trailing
    // hyphens and quotes.
    // Optional hyphens beside a cut go with it.
    while (a < b
        && (at(a) == u'-' || at(a) == u'.' || at(a) == 12 || at(a) == scOptionalHyphen || IsQuote(at(a))))
        ++a;
    // Trailing periods stay for now, because they may belong to an abbreviation; the period step
    // further down decides.
    while (b > a
        && (at(b - 1) == u'-' || at(b - 1) == 12 || at(b - 1) == scOptionalHyphen || IsQuote(at(b - 1))))
        --b;
    if (b <= a)
        return out;
    if (correct(a, b))
        return finish(a, b);
    // Keeps the part between two of the separators that holds the position.
    auto splitAt = [&](auto&& isSeparator) {
        // Trimming may have moved an end past p, hence the clamp. On a separator the span stays
        // whole. In "l'homme" a position on the "h" gives "homme", one on the apostrophe leaves
        // everything.
        int32_t s = std::clamp(p, a, b - 1);
        if (isSeparator(at(s)))
            return;
        int32_t e = s;
        while (s > a && !isSeparator(at(s - 1)))
            --s;
        while (e < b && !isSeparator(at(e)))
            ++e;
        a = s;
        b = e;
    };
    if (frenchItalian)
        splitAt([](char16_t c) { return IsApostropheChar(c); });
    // Hyphenated words: checked whole when two or more parts are wrong (reported once), else part by
    // part.
    const bool hyphens
        = std::any_of(text.Data() + a, text.Data() + b, [](char16_t c) { return c == u'-' || c == 12; });
    if (hyphens) {
        int32_t e = b;
        while (e > a && at(e - 1) == u'.')
            --e;
        // Counts the wrong parts, ignoring empty ones between two hyphens. "wel-knwon" has two and
        // is reported whole; "well-knwon" has one, so just the part at the position is taken.
        int wrong = 0;
        int32_t s = a;
        for (int32_t i = a; i <= e; ++i)
            if (i == e || at(i) == u'-' || at(i) == 12) {
                if (i > s && !correct(s, i))
                    ++wrong;
                s = i + 1;
            }
        if (wrong >= 2)
            return finish(a, e);
        splitAt([](char16_t c) { return c == u'-' || c == 12; });
    }
    int periods = 0;
    for (int32_t i = a; i < b; ++i)
        periods += at(i) == u'.';
    if (periods > 0 && !correct(a, b)) {
        const std::u16string_view word(text.Data() + a, size_t(b - a));
        // An ellipsis joins separate words, as in "wait...what", so the part at the position is
        // taken.
        if (periods > 2 && word.find(u"...") != std::u16string_view::npos) {
            splitAt([](char16_t c) { return c == u'.'; });
        } else {
            int32_t e = b;
            while (e > a && (at(e - 1) == u'.' || at(e - 1) == u'-' || IsQuote(at(e - 1))))
                --e;
            // A run of initials ("U.S.A.") keeps its periods.
            bool initials = e < b;
            // Steps over pairs of one word character and a period. "U.S.A." passes with three
            // pairs; "etc." fails on the first, since "e" is followed by "t".
            for (int32_t i = a; i < b && initials;) {
                if (!IsWordChar(at(i)) || i + 1 >= b || at(i + 1) != u'.')
                    initials = false;
                i += 2;
            }
            // Initials lose the last period too when the checker knows them without it; other
            // words, such as "end.", always lose it here.
            if (!initials || correct(a, e))
                b = e;
        }
    }
    // Splitting can expose marks at the front of a part, which the first trim did not see.
    while (a < b && (at(a) == u'-' || at(a) == u'.' || IsQuote(at(a))))
        ++a;
    return finish(a, b);
}

} // namespace vel
