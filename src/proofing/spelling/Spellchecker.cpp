/*
 * Decides whether a word is spelt right for one language, and keeps that language's settings file
 * and user dictionaries. CheckWord brings the word into lexicon form, lets the options pass some
 * words, and hands the rest to LookupAndSuggest, which consults the Change All list, the
 * exclusions, and then the engine and lexicons. A miss in English or Dutch is tried again without
 * its apostrophe ending. Correct words are cached, so edits to the lexicons and ignore lists clear
 * that cache. Settings must be read before lexicons can load; LoadLexicons reads them itself if
 * that has not happened.
 */
#include "proofing/spelling/Spellchecker.h"

#include "document/model/ParContent.h"

#include "services/languages/LanguageNames.h"

#include "platform/Files.h"
#include "proofing/spelling/SpellSuggest.h"
#include "proofing/spelling/WordCase.h"
#include "services/languages/LanguageIds.h"
#include "services/numbers/NumberText.h"
#include "services/settings/IniFile.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vel {

namespace {

// Upper end of phraseLimit_, which follows MaxSpaces() of the user lexicons and is clamped to the
// range from 3 to this value.
constexpr int kMaxPhraseLimit = 11;
// The largest numeral accepted without a lexicon entry: "MMD" (2500) passes, "MMDI" (2501) is
// looked up like any other word and reported if unknown.
constexpr int32_t kMaxRomanValue = 2500;

// Digits and marks have no case, so a word can fail both this test and HasLower; "not lower" does
// not mean "upper".
bool HasUpper(std::u16string_view w)
{
    return std::any_of(w.begin(), w.end(), [](char16_t c) { return u_isupper(c); });
}
bool HasLower(std::u16string_view w)
{
    return std::any_of(w.begin(), w.end(), [](char16_t c) { return u_islower(c); });
}

// Ligatures spelt out (Æ to AE or Ae by the next letter's case).
std::u16string SpellcheckerExpandLigatures(std::u16string_view w)
{
    std::u16string out;
    for (size_t i = 0; i < w.size(); ++i) {
        const char16_t c = w[i];
        // A ligature at the end of the word has no next letter and counts as followed by a
        // capital, so it becomes two capitals.
        const bool nextLower = i + 1 < w.size() && u_islower(w[i + 1]);
        if (c == u'\u00C6')
            out += nextLower ? u"Ae" : u"AE";
        else if (c == u'\u00E6')
            out += u"ae";
        else if (c == u'\u0152')
            out += nextLower ? u"Oe" : u"OE";
        else if (c == u'\u0153')
            out += u"oe";
        else
            out += c;
    }
    return out;
}

} // namespace

// The low ten bits of a language id are the primary language, the bits above them the region.
// Regions are folded into the variant whose dictionary serves them: 4108 is primary 12 with region
// 4, gets the default variant 1 and becomes 1036.
int32_t SpellingVariant(int32_t language)
{
    const int32_t primary = language & 0x3FF, sub = language >> 10;
    int32_t v = 1;
    switch (primary) {
    case plEnglish:
        // 1033 and 13321 (regions 1 and 13) give 1033, every other English region gives 2057.
        v = sub == 1 || sub == 13 ? 1 : 2;
        break;
    case 20: // Norwegian
    case 22: // Portuguese
        v = sub == 2 ? 2 : 1;
        break;
    case 26: // Serbian and Croatian
        // The listed regions fold to 1050, the remaining ones to 3098.
        v = sub == 1 || sub == 2 || sub == 4 || sub == 5 || sub == 6 ? 1 : 3;
        break;
    case 60: // Irish
        // Returned with its region intact, unlike the other languages.
        return language;
    default:
        break;
    }
    return primary | (v << 10);
}

bool IsFrenchOrItalianLanguage(int32_t language)
{
    const int32_t p = language & 0x3FF;
    return p == plFrench || p == plItalian;
}

// The straight apostrophe, the grave and acute accents typed in its place and both curly single
// quotes count as the same character. Callers fold them to u'\'' so that one lexicon entry matches
// each way of typing.
bool IsApostropheChar(char16_t c)
{
    return c == 39 || c == 96 || c == 180 || c == 8216 || c == 8217;
}

// Entries and words must take the same form to meet. Character 12 becomes a hyphen and apostrophes
// become straight; with stripSuffix at most one ending is cut, so a curly "it’s" turns into "it".
std::u16string NormalizeWordForLexicon(std::u16string_view word, int32_t language, bool stripSuffix)
{
    std::u16string w;
    for (char16_t c : word)
        w += c == 12 ? u'-' : IsApostropheChar(c) ? u'\'' : c;
    const int32_t primary = language & 0x3FF;
    if ((primary == plEnglish || primary == plDutch) && stripSuffix && w.size() > 2) {
        // A bare apostrophe at the end is the plural possessive: "dogs'" becomes "dogs".
        if (w.back() == u'\'') {
            w.pop_back();
        } else {
            static const std::u16string_view english[] = { u"'", u"'d", u"'ll", u"'re", u"'s", u"'ve" };
            for (std::u16string_view e : english) {
                if (primary == plDutch && e != u"'s")
                    continue;
                // The ending must be shorter than the word, so at least one character is left.
                if (e.size() < w.size()) {
                    std::u16string tail = w.substr(w.size() - e.size());
                    // Compared in lower case, so that "JOHN'S" loses its ending as well.
                    for (char16_t& c : tail)
                        c = char16_t(u_tolower(c));
                    if (tail == e) {
                        w.resize(w.size() - e.size());
                        break;
                    }
                }
            }
        }
    }
    // CheckWord spells ligatures out for the same two languages, so an entry stored through here
    // matches the word it looks up.
    if (primary == plEnglish || primary == plFrench)
        w = SpellcheckerExpandLigatures(w);
    return w;
}

int32_t RomanToInt(std::u16string_view text)
{
    std::string upper;
    for (const char16_t c : text) {
        const UChar32 u = u_toupper(c);
        // A numeral has no characters beyond ASCII, and the narrowing to char below needs this
        // limit.
        if (u > 0x7F)
            return 0;
        upper += char(u);
    }
    // Only the canonical spelling counts: "IIII" or "VX" are no numerals.
    const int64_t value = RomanToInt(upper, 0);
    return value > 0 && NumberToRoman(value) == upper ? int32_t(value) : 0;
}

bool ParseSpellcheckerSettings(std::string_view bytes, TSpellcheckerSettings& out, std::string& error)
{
    std::unique_ptr<TIniFile> ini = TIniFile::FromBytes(bytes);
    ini->OpenSection("General");
    // A missing key reads as 0, which stands for no language and makes the parse fail at the end.
    out.Language = ini->ReadInt("Language", 0, 0xFFFF, 0);
    std::string engine = ini->ReadString("Engine", "");
    std::transform(
        engine.begin(), engine.end(), engine.begin(), [](char c) { return char(std::tolower(c)); });
    out.Engine = engine == "hunspell";
    // A missing key means on, which is why SpellcheckerSettingsBytes writes this one only when it
    // is off. RazedAridCollectsWords works the same way.
    out.Utf = ini->ReadInt("UTF", 0, 1, 1) != 0;
    out.CollectsWords = ini->ReadBool("RazedAridCollectsWords", true);
    auto readList = [&](const char* section, std::vector<std::string>& list) {
        list.clear();
        ini->OpenSection(section);
        const int32_t count = ini->ReadInt("Count", 0, 1000, 0);
        // Keys are numbered from 1, as the writer numbers them. An entry whose name is missing is
        // skipped without ending the list.
        for (int32_t i = 1; i <= count; ++i) {
            std::string name = ini->ReadString("Lexicon" + std::to_string(i), "");
            // Only the file name counts: lexicons are taken from the spelling folders, never from a
            // path the settings file names.
            name = std::filesystem::path(name).filename().string();
            if (!name.empty() && name != "." && name != "..")
                list.push_back(name);
        }
    };
    readList("Fixed Lexicons", out.MainLexicons);
    readList("Editable Lexicons", out.UserLexicons);
    if (out.Language == 0) {
        error = "the settings name no language";
        return false;
    }
    return true;
}

// Leaves out values that equal what ParseSpellcheckerSettings assumes for a missing key, so
// reading the text back gives the same flags.
std::string SpellcheckerSettingsBytes(const TSpellcheckerSettings& s)
{
    std::string out = "[General]\r\nLanguage=" + std::to_string(s.Language) + "\r\n";
    if (s.Engine)
        out += "Engine=hunspell\r\n";
    if (!s.Utf)
        out += "UTF=0\r\n";
    if (!s.CollectsWords)
        out += "RazedAridCollectsWords=0\r\n";
    auto list = [&](const char* section, const std::vector<std::string>& names) {
        out += std::string("[") + section + "]\r\nCount=" + std::to_string(names.size()) + "\r\n";
        for (size_t i = 0; i < names.size(); ++i)
            out += "Lexicon" + std::to_string(i + 1) + "=" + names[i] + "\r\n";
    };
    list("Fixed Lexicons", s.MainLexicons);
    list("Editable Lexicons", s.UserLexicons);
    return out;
}

TSpellchecker::TSpellchecker(std::filesystem::path settingsFile, std::vector<std::filesystem::path> folders)
    : settingsFile_(std::move(settingsFile))
    , folders_(std::move(folders))
    , usage_(std::make_unique<TWordUsage>())
{
}

// Setting the value it already has writes no file. When saving fails, the new value still holds
// for this run.
bool TSpellchecker::SetCollectsWords(bool on, std::string& error)
{
    if (settings_.CollectsWords == on)
        return true;
    settings_.CollectsWords = on;
    return SaveSettings(error);
}

std::u16string TSpellchecker::CanonicalCase(std::u16string_view word) const
{
    // The lexicon's own spelling: a word it knows in lower case compares in lower case, one it
    // knows capitalised (a name) capitalised.
    std::u16string lower(word);
    for (char16_t& c : lower)
        c = char16_t(u_tolower(c));
    // "HOUSE" becomes "house" when the lexicon has that. "PARIS" fails as "paris" under the case
    // rule but passes as "Paris". A word already in lower case is returned without a lookup, and
    // an unknown one keeps its own case.
    if (lower == word || LookupWord(lower))
        return lower;
    std::u16string capital = lower;
    if (!capital.empty())
        capital[0] = char16_t(u_toupper(capital[0]));
    if (LookupWord(capital))
        return capital;
    return std::u16string(word);
}

TSpellchecker::~TSpellchecker()
{
    // What was typed since the cache was read is kept for the next run.
    if (usage_ && usage_->Modified) {
        std::string error;
        usage_->Save(error);
    }
    // Also writes the user dictionaries; a failure there has nobody left to be reported to.
    UnloadLexicons();
}

bool TSpellchecker::LoadSettings()
{
    std::string bytes, error;
    std::error_code ec;
    ready_ = ReadFileBytes(settingsFile_, bytes, ec) && ParseSpellcheckerSettings(bytes, settings_, error);
    if (ready_) {
        // The cache lies beside the settings file: "en-US.asc" has "en-US.cache". It is opened
        // only after a successful parse, because its code page depends on the language just read.
        std::filesystem::path cache = settingsFile_;
        cache.replace_extension(".cache");
        const std::string codePage = "windows-" + std::to_string(GetLanguageCodePage(settings_.Language));
        usage_->StartLoading(cache, codePage.c_str());
    }
    return ready_;
}

// The order of folders_ gives the priority: a dictionary in the spelling folder hides one of the
// same name in a system folder. An empty path means that no folder has the file.
std::filesystem::path TSpellchecker::FindLexiconFile(const std::string& name) const
{
    for (const std::filesystem::path& folder : folders_) {
        std::error_code ec;
        const std::filesystem::path p = folder / name;
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    }
    return {};
}

// Starts from an unloaded state, so it can be called again. On failure loaded_ stays false, and
// main lexicons read up to then are dropped by the unload at the start of the next try.
bool TSpellchecker::LoadLexicons(std::string& error)
{
    UnloadLexicons();
    if (!ready_ && !LoadSettings()) {
        error = "the settings file cannot be read";
        return false;
    }
    // Engine and word lists exclude each other: with the engine, mainLexicons_ stays empty and the
    // main dictionary is reached through EngineSpell.
    if (settings_.Engine) {
        // The engine is the linked library; its dictionary is the one main lexicon with the affix
        // file beside it.
        if (settings_.MainLexicons.size() != 1) {
            error = "the engine needs exactly one main lexicon";
            return false;
        }
        const std::filesystem::path dic = FindLexiconFile(settings_.MainLexicons[0]);
        std::filesystem::path aff = dic;
        aff.replace_extension(".aff");
        std::error_code ec;
        if (dic.empty() || !std::filesystem::is_regular_file(aff, ec)) {
            error = "dictionary \"" + settings_.MainLexicons[0] + "\" not found";
            return false;
        }
        engine_ = TSpellEngine::Open(aff, dic, error);
        if (!engine_)
            return false;
    } else {
        for (const std::string& name : settings_.MainLexicons) {
            const std::filesystem::path file = FindLexiconFile(name);
            std::string why;
            std::optional<TSpellcheckLexicon> lex
                = file.empty() ? std::nullopt : TSpellcheckLexicon::Load(file, codePage_, why);
            if (!lex) {
                error = "error loading spellcheck dictionary \"" + name + "\""
                    + (why.empty() ? "" : ": " + why);
                // One unreadable main lexicon fails the whole load, whereas a user dictionary
                // below is replaced by an empty one.
                return false;
            }
            mainLexicons_.push_back(std::make_shared<TSpellcheckLexicon>(std::move(*lex)));
        }
    }
    for (const std::string& name : settings_.UserLexicons) {
        std::filesystem::path file = FindLexiconFile(name);
        std::string why;
        std::optional<TSpellcheckLexicon> lex;
        if (!file.empty())
            lex = TSpellcheckLexicon::Load(file, codePage_, why);
        if (!lex) {
            // A missing or unreadable user dictionary starts empty under its name in the spelling
            // folder; its words are written there on the next save.
            lex = TSpellcheckLexicon::ParsePlain({}, codePage_);
            lex->SetFileName(folders_.empty() ? std::filesystem::path(name) : folders_[0] / name);
        }
        // The largest MaxSpaces() among the user dictionaries counts: 14 is cut to 11, and 0 is
        // raised to 3.
        phraseLimit_ = std::clamp(std::max(phraseLimit_, lex->MaxSpaces()), 3, kMaxPhraseLimit);
        userLexicons_.push_back(std::make_shared<TSpellcheckLexicon>(std::move(*lex)));
    }
    loaded_ = true;
    return true;
}

// User dictionaries are written before they are dropped, so words added in this run are not lost.
// The error text is discarded, as the caller gets no result.
void TSpellchecker::UnloadLexicons()
{
    for (const std::shared_ptr<TSpellcheckLexicon>& lex : userLexicons_) {
        std::string error;
        lex->Save(error);
    }
    mainLexicons_.clear();
    userLexicons_.clear();
    ClearCaches();
    engine_.reset();
    loaded_ = false;
}

// Needed after any change that could make a known word wrong, since CheckWord trusts this cache
// before it looks at options or lexicons.
void TSpellchecker::ClearCaches()
{
    correct_.Clear();
}

// Replaces both lists. Exceptions count as correct words in LookupWord, so the cache is cleared at
// the end: it may hold words that only the old list allowed.
void TSpellchecker::SetAutocorrectLists(const std::vector<std::u16string>& exceptions,
    const std::vector<std::pair<std::u16string, std::u16string>>& replacements)
{
    exceptions_.Clear();
    for (const std::u16string& e : exceptions) {
        // Entries with delimiters other than "-" and "." are no words.
        const bool word = std::all_of(e.begin(), e.end(),
            [](char16_t c) { return c == u'-' || c == u'.' || u_isalnum(c) || IsApostropheChar(c); });
        if (word && !e.empty())
            exceptions_.AddWord(e);
    }
    autocorrect_.Clear();
    // A pair with an empty replacement or one that contains "[" is left out.
    for (const auto& [wrong, right] : replacements)
        if (!right.empty() && right.find(u'[') == std::u16string::npos)
            autocorrect_.AddWord(wrong, right);
    ClearCaches();
}

// Stored in lexicon form, so that a word ignored with a curly apostrophe is also found when typed
// with a straight one. The ending is kept: ignoring "foo's" does not ignore "foo".
void TSpellchecker::IgnoreAll(std::u16string_view word)
{
    ignoreAll_.AddWord(NormalizeWordForLexicon(word, settings_.Language, false));
    ClearCaches();
}

// Without clearing the cache, words ignored earlier would go on passing as correct.
void TSpellchecker::ClearIgnoreAll()
{
    ignoreAll_.Clear();
    ClearCaches();
}

// When there is no user dictionary yet, one is created first; mode 2 lets AddLexiconFile make the
// file. The word goes to the dictionary at index 0.
bool TSpellchecker::AddToUserLexicon(std::u16string_view word, std::string& error)
{
    if (userLexicons_.empty() && AddLexiconFile(NewUserLexiconName(), 2, error) < 0)
        return false;
    return AddToUserLexicon(word, 0, error);
}

// Clamped because the stored index can be -1 after the last dictionary was removed; once another
// is there, that reads as 0.
int TSpellchecker::CurrentUserLexicon() const
{
    if (userLexicons_.empty())
        return -1;
    return std::clamp(currentUserLexicon_, 0, int(userLexicons_.size()) - 1);
}

std::filesystem::path TSpellchecker::NewUserLexiconName() const
{
    const std::filesystem::path folder = folders_.empty() ? std::filesystem::path(".") : folders_[0];
    for (int n = 1;; ++n) {
        std::filesystem::path file = folder / ("My Dictionary " + std::to_string(n) + ".tlx");
        std::error_code ec;
        // A dictionary whose file was missing at load exists in memory under its name before it is
        // saved, so checking the disk alone could give the same name twice.
        const bool named = std::any_of(userLexicons_.begin(), userLexicons_.end(),
            [&file](const auto& lex) { return lex->FileName() == file; });
        if (!named && !std::filesystem::exists(file, ec))
            return file;
    }
}

bool TSpellchecker::SaveSettings(std::string& error)
{
    std::error_code ec;
    if (WriteFileAtomic(settingsFile_, SpellcheckerSettingsBytes(settings_), ec))
        return true;
    error = ec.message();
    return false;
}

// Such a file starts with a line that holds a number of words. That line alone proves little, so
// affix flags or a matching line count must confirm it.
bool LooksLikeHunspellDictionary(std::string_view bytes)
{
    // A UTF-8 byte order mark would otherwise make the first line fail the digit test.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const size_t eol = bytes.find_first_of("\r\n");
    const std::string_view first = bytes.substr(0, eol);
    const bool countLine = !first.empty()
        && std::all_of(first.begin(), first.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' '; });
    if (!countLine || eol == std::string_view::npos)
        return false;
    // Words with "/" affix flags, or as many lines as the first line counts.
    const std::string_view rest = bytes.substr(eol);
    if (rest.find('/') != std::string_view::npos)
        return true;
    // Counts the line breaks after the number except one that ends the file: "3", "a", "b", "c" on
    // lines of their own gives 3 with or without a final break.
    size_t lines = 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == '\n' && i + 1 < rest.size())
            ++lines;
    return lines > 0 && std::to_string(lines) == std::string(first.substr(0, first.find(' ')));
}

// Returns the index of the dictionary, or -1 with error set. Only mode 2 creates a file that does
// not exist.
int TSpellchecker::AddLexiconFile(const std::filesystem::path& file, int mode, std::string& error)
{
    std::error_code ec;
    // Compares the files themselves, not their paths, so a dictionary reached by another path is
    // not loaded twice; it just becomes the current one.
    for (size_t i = 0; i < userLexicons_.size(); ++i)
        if (std::filesystem::equivalent(userLexicons_[i]->FileName(), file, ec)) {
            currentUserLexicon_ = int(i);
            return int(i);
        }
    std::string bytes;
    if (std::filesystem::exists(file, ec)) {
        if (!ReadFileBytes(file, bytes, ec)) {
            error = ec.message();
            return -1;
        }
        if (LooksLikeHunspellDictionary(bytes)) {
            error = "\"" + file.filename().string()
                + "\" is a Hunspell dictionary, not a list of words; it cannot be a user dictionary.";
            return -1;
        }
    } else if (mode != 2) {
        error = ec ? ec.message() : "the file does not exist";
        return -1;
    } else if (!WriteFileAtomic(file, std::string(), ec)) {
        error = ec.message();
        return -1;
    }
    // For a file just created bytes is still empty, so the lexicon starts without words.
    TSpellcheckLexicon lex = TSpellcheckLexicon::ParsePlain(bytes, codePage_);
    lex.SetFileName(file);
    phraseLimit_ = std::clamp(std::max(phraseLimit_, lex.MaxSpaces()), 3, kMaxPhraseLimit);
    userLexicons_.push_back(std::make_shared<TSpellcheckLexicon>(std::move(lex)));
    // A file in the spelling folder is named by its name alone, as the shipped settings name theirs.
    const bool inFolder = !folders_.empty() && file.parent_path() == folders_[0];
    settings_.UserLexicons.push_back(inFolder ? file.filename().string() : file.string());
    currentUserLexicon_ = int(userLexicons_.size()) - 1;
    ClearCaches();
    if (!SaveSettings(error))
        return -1;
    return currentUserLexicon_;
}

// userLexicons_ and settings_.UserLexicons run in parallel by index, so both lose the entry at the
// same place. The dictionary's file is not deleted here.
void TSpellchecker::RemoveLexiconFile(int index)
{
    if (index < 0 || size_t(index) >= userLexicons_.size())
        return;
    userLexicons_.erase(userLexicons_.begin() + index);
    if (size_t(index) < settings_.UserLexicons.size())
        settings_.UserLexicons.erase(settings_.UserLexicons.begin() + index);
    // Gives -1 once no dictionary is left, which CurrentUserLexicon reports as none.
    currentUserLexicon_ = std::min(currentUserLexicon_, int(userLexicons_.size()) - 1);
    ClearCaches();
    std::string error;
    SaveSettings(error);
}

// False with error untouched means that the case question was cancelled, so a caller should look
// at the text before reporting a failure.
bool TSpellchecker::AddToUserLexicon(std::u16string_view word, int index, std::string& error)
{
    if (index < 0 || size_t(index) >= userLexicons_.size()) {
        error = "no user dictionary";
        return false;
    }
    std::u16string form(word);
    // Cancelled: nothing added and nothing to report.
    if (!AskWordCase(form, settings_.Language))
        return false;
    TSpellcheckLexicon& lex = *userLexicons_[size_t(index)];
    // Stored in the form that lookups use but with its ending, since "it's" and "it" are different
    // entries.
    lex.AddWord(NormalizeWordForLexicon(form, settings_.Language, false));
    phraseLimit_ = std::clamp(std::max(phraseLimit_, lex.MaxSpaces()), 3, kMaxPhraseLimit);
    ClearCaches();
    return lex.Save(error);
}

// Replaces the whole content of the dictionary. The words are stored as given, without the case
// question and the normalising that AddToUserLexicon does.
bool TSpellchecker::SetUserLexiconWords(
    int index, const std::vector<std::u16string>& words, std::string& error)
{
    if (index < 0 || size_t(index) >= userLexicons_.size()) {
        error = "no user dictionary";
        return false;
    }
    TSpellcheckLexicon& lex = *userLexicons_[size_t(index)];
    lex.Clear();
    for (const std::u16string& w : words)
        lex.AddWord(w);
    phraseLimit_ = std::clamp(std::max(3, lex.MaxSpaces()), 3, kMaxPhraseLimit);
    ClearCaches();
    return lex.Save(error);
}

// Kept apart from the AutoCorrect pairs: LookupAndSuggest reads this list before exclusions and
// lexicons.
void TSpellchecker::AddChangeAll(std::u16string_view word, std::u16string_view replacement)
{
    changeAll_.AddWord(word, replacement);
}

// False when no engine is loaded, so callers need not ask which kind of lexicon is in use.
bool TSpellchecker::EngineSpell(std::u16string_view word) const
{
    return engine_ && engine_->Spell(word);
}

std::vector<std::u16string> TSpellchecker::EngineSuggest(std::u16string_view word) const
{
    return engine_ ? engine_->Suggest(word) : std::vector<std::u16string> {};
}

// The case rule: a word found ignoring case as entry E is accepted when it equals E, or when it has
// no mixed-case part and E is all lower case or the word is all upper case.
bool CaseRuleHolds(std::u16string_view word, std::u16string_view entry)
{
    if (word == entry)
        return true;
    // Each part between blanks, apostrophes and hyphens is judged alone, so the two capitals of
    // "Jean-Paul" do not make it mixed case.
    size_t start = 0;
    while (start <= word.size()) {
        size_t end = start;
        while (end < word.size() && word[end] != u' ' && word[end] != u'\'' && word[end] != u'-')
            ++end;
        const std::u16string_view part = word.substr(start, end - start);
        int uppers = 0;
        for (char16_t c : part)
            uppers += u_isupper(c) ? 1 : 0;
        // A part may mix cases only with a single capital at its start: "House" passes, "hOuse"
        // and "HOuse" do not. HasLower comes first, so part[0] is not read on an empty part.
        if (HasLower(part) && uppers > 0 && (u_islower(part[0]) || uppers > 1))
            return false;
        start = end + 1;
    }
    // With entry "Paris", "PARIS" passes and "paris" does not. With entry "house", both "House"
    // and "HOUSE" pass.
    return !HasUpper(entry) || !HasLower(word);
}

bool TSpellchecker::LookupWord(std::u16string_view word) const
{
    const bool caseOn = options_ & scCheckCase;
    auto accepts = [&](const TSpellcheckLexicon& lex) {
        // Lookup can return several entries for one word; hits marked Extra do not count, and
        // without scCheckCase any other hit is enough.
        for (const TLexiconHit& hit : lex.Lookup(word))
            if (!hit.Extra && (!caseOn || CaseRuleHolds(word, hit.Entry)))
                return true;
        return false;
    };
    // The engine's verdict is taken as it is; CaseRuleHolds applies to hits from the word lists.
    if (engine_ && EngineSpell(word))
        return true;
    for (const auto& lex : mainLexicons_)
        if (accepts(*lex))
            return true;
    for (const auto& lex : userLexicons_)
        if (accepts(*lex))
            return true;
    return accepts(ignoreAll_) || accepts(exceptions_);
}

bool TSpellchecker::LookupWithVariants(std::u16string_view word, int32_t language) const
{
    if (LookupWord(word))
        return true;
    // Swiss German writes "ss" for the sharp s.
    if (language == 2055 && word.size() > 1) {
        std::u16string v(word.substr(0, 1));
        // Starts at the second letter, so the first one is always copied. "Strasse" becomes
        // "Straße". Each pair is replaced at once, so a word that needs both spellings is not
        // found this way.
        for (size_t i = 1; i < word.size(); ++i) {
            if (i + 1 < word.size() && word[i] == u's' && word[i + 1] == u's') {
                v += u'\u00DF';
                ++i;
            } else {
                v += word[i];
            }
        }
        if (v != word && LookupWord(v))
            return true;
    }
    // McDONALD and MacDONALD are the names in upper case after their prefix.
    if (word.size() > 4 && word[0] == u'M') {
        for (std::u16string_view prefix : { std::u16string_view(u"Mc"), std::u16string_view(u"Mac") }) {
            const size_t p = prefix.size();
            // Needs at least two letters after the prefix, none of them in lower case. "McDONALD"
            // is then looked up as "McDonald".
            if (word.substr(0, p) != prefix || word.size() <= p + 1 || HasLower(word.substr(p)))
                continue;
            std::u16string v(prefix);
            v += word[p];
            for (char16_t c : word.substr(p + 1))
                v += char16_t(u_tolower(c));
            if (LookupWord(v))
                return true;
        }
    }
    return false;
}

// An entry with a leading hyphen forbids a word: "-colour" in a user dictionary makes "colour"
// misspelt even if the main lexicon knows it. A word that itself begins with a hyphen is also
// excluded when it stands there in just that form.
bool TSpellchecker::IsExcluded(std::u16string_view word) const
{
    std::u16string exclusion = u"-";
    exclusion += word;
    for (auto it = userLexicons_.rbegin(); it != userLexicons_.rend(); ++it)
        if ((word.size() > 1 && word[0] == u'-' && (*it)->Contains(word)) || (*it)->Contains(exclusion))
            return true;
    return false;
}

TSpellResult TSpellchecker::LookupAndSuggest(
    std::u16string_view word, std::vector<std::u16string>* suggestions, int32_t language)
{
    // Comes first, so a word set to be changed everywhere gets its replacement as the one
    // suggestion, whatever the lexicons say.
    if (std::optional<std::u16string> r = changeAll_.ReplacementOf(word)) {
        if (suggestions) {
            suggestions->clear();
            suggestions->push_back(*r);
        }
        return srChangeAll;
    }
    // An exclusion overrides the lexicons as well as the passes for numerals and "&" below.
    const bool excluded = IsExcluded(word);
    if (!excluded && LookupWithVariants(word, language))
        return srCorrect;
    const bool allRoman = !word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) {
        return std::u16string_view(u"CDILMVX").find(c) != std::u16string_view::npos;
    });
    // Capitals alone are not enough: "MIX" is 1009 and passes, while "IIII" is not canonical,
    // gives 0 and counts as misspelt.
    if (!excluded
        && ((allRoman && RomanToInt(word) > 0 && RomanToInt(word) <= kMaxRomanValue) || word == u"&"))
        return srCorrect;
    if (suggestions)
        CollectSuggestions(*this, word, language, excluded, *suggestions);
    return srMisspelt;
}

// The set allocates from memory_, so the resource has to exist before the set is built.
TCorrectWords::TCorrectWords()
    : memory_(std::make_unique<std::pmr::monotonic_buffer_resource>())
{
    words_.emplace(memory_.get());
}

TCorrectWords::~TCorrectWords()
{
    // The set's entries live in the blocks: the set goes first.
    words_.reset();
}

bool TCorrectWords::Contains(std::u16string_view word) const
{
    return words_->count(word) != 0;
}

// Once kBound words are held, further ones are simply not remembered until Clear; nothing is
// evicted, and they are looked up each time.
void TCorrectWords::Add(std::u16string_view word)
{
    if (words_->size() >= kBound || words_->count(word))
        return;
    // The set gets the buckets for all the words it may hold with its first one, so that no word
    // added later makes it rehash (rehashing ten thousand words takes milliseconds).
    if (words_->bucket_count() * words_->max_load_factor() < float(kBound))
        words_->reserve(kBound);
    // The set holds views, and the caller's text may be gone after this call, so the characters
    // are copied into the same memory as the set.
    auto* chars
        = static_cast<char16_t*>(memory_->allocate(word.size() * sizeof(char16_t), alignof(char16_t)));
    std::copy(word.begin(), word.end(), chars);
    words_->insert(std::u16string_view(chars, word.size()));
}

void TCorrectWords::Clear()
{
    // The order matters: the set's nodes and characters live in the blocks, so it must be
    // destroyed before they are released, and a new one is built afterwards.
    words_.reset();
    memory_->release();
    words_.emplace(memory_.get());
}

size_t TCorrectWords::Size() const
{
    return words_->size();
}

// Normalises the word, tries the cache, then the option bits, then the lexicons, and last the stem
// without its ending. Suggestions are cleared at the start, so they are empty for a correct word.
TSpellResult TSpellchecker::CheckWord(
    std::u16string_view input, bool useCache, std::vector<std::u16string>* suggestions, int32_t language)
{
    if (suggestions)
        suggestions->clear();
    char16_t apostrophe = u'\'';
    std::u16string word;
    for (char16_t c : input) {
        // An optional hyphen is no letter of the word: "in\-volved" is checked as "involved".
        if (c == scOptionalHyphen)
            continue;
        // Remembers the first apostrophe that is not straight, so that suggestions can be written
        // with the one the document uses.
        if (IsApostropheChar(c) && apostrophe == u'\'' && c != u'\'')
            apostrophe = c;
        word += c == 12 ? u'-' : IsApostropheChar(c) ? u'\'' : c;
    }
    const int32_t primary = language & 0x3FF;
    bool ligatures = false;
    if (primary == plEnglish || primary == plFrench) {
        std::u16string expanded = SpellcheckerExpandLigatures(word);
        ligatures = expanded != word;
        word = std::move(expanded);
    }
    // Input made up of optional hyphens alone ends here, and the tests below can read word[0].
    if (word.empty())
        return srCorrect;
    // The key is the normalised word, so spellings that differ in apostrophes or optional hyphens
    // share one entry.
    if (useCache && correct_.Contains(word))
        return srCorrect;
    // The option bits leave some words alone.
    if ((options_ & scIgnoreCapitalised) && u_isupper(word[0]))
        return srCorrect;
    // HasUpper is needed as well: a word without letters has no lower case either, but is not an
    // upper-case word.
    if ((options_ & scIgnoreUpperCase) && !HasLower(word) && HasUpper(word))
        return srCorrect;
    // The first letter is left out of the test, so "House" is checked and "eBook" is passed over.
    if ((options_ & scIgnoreMixedCase) && HasLower(word) && HasUpper(word.substr(1)))
        return srCorrect;
    // Digits with hyphens and periods, such as "12.5", always pass; "3rd" passes only with
    // scIgnoreDigits.
    const bool hasDigit = std::any_of(word.begin(), word.end(), [](char16_t c) { return u_isdigit(c); });
    if (hasDigit && (std::all_of(word.begin(), word.end(), [](char16_t c) {
            return u_isdigit(c) || c == u'-' || c == u'.';
        }) || (options_ & scIgnoreDigits)))
        return srCorrect;

    // The whole word goes first, so that entries with an apostrophe, such as "don't", are found
    // before any ending is cut.
    TSpellResult result = LookupAndSuggest(word, suggestions, language);
    // English and Dutch apostrophe endings: "it's" is "it" with its ending.
    if (result == srMisspelt && (primary == plDutch || primary == plEnglish)
        && !(word.size() == 2 && (word[0] == u'O' || word[0] == u'o') && word[1] == u'\'')) {
        static const std::u16string_view endings[] = { u"'", u"'d", u"'ll", u"'re", u"'s", u"'ve" };
        for (std::u16string_view e : endings) {
            if ((primary == plDutch && e != u"'s") || e.size() >= word.size())
                continue;
            std::u16string tail = word.substr(word.size() - e.size());
            std::u16string lowTail = tail;
            for (char16_t& c : lowTail)
                c = char16_t(u_tolower(c));
            if (lowTail != e)
                continue;
            const std::u16string stem = word.substr(0, word.size() - e.size());
            std::vector<std::u16string> stemSuggestions;
            // The stem goes through the full check, options and cache included. It is shorter each
            // time, so the recursion ends.
            const TSpellResult stemResult
                = CheckWord(stem, useCache, suggestions ? &stemSuggestions : nullptr, language);
            const std::u16string letters = tail.substr(1);
            const bool upperEnding = !letters.empty() && !HasLower(letters);
            if (stemResult == srCorrect && e.size() > 1 && HasLower(stem) && upperEnding) {
                // "John'S": the ending's letters belong in lower case.
                result = srMisspelt;
                if (suggestions)
                    suggestions->insert(suggestions->begin(), stem + u"'" + lowTail.substr(1));
            } else {
                result = stemResult;
                if (suggestions && result == srMisspelt) {
                    suggestions->clear();
                    for (std::u16string s : stemSuggestions) {
                        // Puts the ending back on each suggestion for the stem. After "'S", "John"
                        // gets "'s" because it has lower-case letters, while "JOHN" keeps "'S".
                        s += upperEnding && HasLower(s) ? lowTail : tail;
                        suggestions->push_back(std::move(s));
                    }
                }
            }
            break;
        }
    }
    // Lookups work with straight apostrophes, so the suggestions are turned back to the kind found
    // in the input.
    if (result == srMisspelt && suggestions && (ligatures || primary == plFrench || apostrophe != u'\''))
        for (std::u16string& s : *suggestions)
            std::replace(s.begin(), s.end(), u'\'', apostrophe);
    // Misspelt and Change All verdicts are not kept, because those calls also have to deliver
    // suggestions.
    if (result == srCorrect && useCache)
        correct_.Add(word);
    return result;
}

// Tries the word together with its neighbours, nearest ones first on both sides. With "a", "b"
// before "c" and "d" after it, the phrases are "c d", "b c", "b c d", "a b c" and "a b c d".
// srMisspelt means that none of them is known.
TSpellResult TSpellchecker::CheckPhrase(std::u16string_view word, const std::vector<std::u16string>& before,
    const std::vector<std::u16string>& after)
{
    // Only lexicons with entries of several words can hold the word as part of a phrase.
    bool phrases = std::any_of(userLexicons_.begin(), userLexicons_.end(), [](const auto& l) {
        return l->MaxSpaces() > 0;
    }) || std::any_of(mainLexicons_.begin(), mainLexicons_.end(), [](const auto& l) {
        return l->MaxSpaces() > 0;
    }) || exceptions_.MaxSpaces() > 0;
    if (!phrases)
        return srMisspelt;
    const int32_t language = settings_.Language;
    for (size_t i = 0; i <= before.size(); ++i)
        for (size_t j = 0; j <= after.size(); ++j) {
            // The word without neighbours is no phrase and is skipped.
            if (i == 0 && j == 0)
                continue;
            std::u16string phrase;
            // before is in reading order, so its last i entries are the ones next to the word.
            for (size_t k = before.size() - i; k < before.size(); ++k)
                phrase += NormalizeWordForLexicon(before[k], language, false) + u" ";
            phrase += NormalizeWordForLexicon(word, language, false);
            for (size_t k = 0; k < j; ++k)
                phrase += u" " + NormalizeWordForLexicon(after[k], language, false);
            if (LookupWord(phrase))
                return srCorrect;
        }
    return srMisspelt;
}

} // namespace vel
