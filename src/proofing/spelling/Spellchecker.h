// TSpellchecker: checks the words of one language. A settings file (".asc", an ini file in the
// spelling folder) names its lexicons and may hand the main lexicon to the linked Hunspell engine;
// the checker adds the user dictionaries, the Ignore All list, the AutoCorrect exceptions and
// replacement pairs, the Change All list, and the rules that decide a word at its place (option bits,
// the case rule, apostrophe endings, Roman numerals, words of a phrase entry) and rank suggestions.
#pragma once

#include "proofing/spelling/SpellEngine.h"
#include "proofing/spelling/SpellLexicon.h"
#include "proofing/writingaids/WordUsage.h"

#include <filesystem>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vel {

class TSpellcheckManager;

// The words a checker found correct, remembered up to a bound (looking a word up again costs less
// than a microsecond once the bound is reached). The words and the set's entries are kept in a few
// large blocks given back at once: forgetting tens of thousands of words one allocation at a time
// left the memory allocator as many small free pieces, which it merged at its next large allocation
// (milliseconds, inside a slice of the background check).
class TCorrectWords {
public:
    TCorrectWords();
    ~TCorrectWords();
    TCorrectWords(const TCorrectWords&) = delete;
    TCorrectWords& operator=(const TCorrectWords&) = delete;

    bool Contains(std::u16string_view word) const;
    // Remembers the word (nothing once the bound is reached).
    void Add(std::u16string_view word);
    void Clear();
    size_t Size() const;

    static constexpr size_t kBound = size_t(1) << 15;

private:
    using TSet = std::pmr::unordered_set<std::u16string_view>;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> memory_;
    std::optional<TSet> words_;
};

// Check results.
enum TSpellResult : int { srCorrect = 0, srChangeAll = 1, srMisspelt = 2 };

// Spelling option bits (General "SCFlags").
enum : uint32_t {
    scIgnoreCapitalised = 0x01,
    scIgnoreUpperCase = 0x02,
    scIgnoreDigits = 0x04,
    scIgnoreMixedCase = 0x08,
    scIgnoreAddresses = 0x10,
    scCheckCase = 0x20,
    scDoubledWords = 0x40,
    scCheckAsYouType = 0x80,
    scUnderline = 0x100,
};

inline constexpr size_t kMaxSuggestions = 6;

// The language id whose checker serves a language: en-GB, en-AU and en-CA share 2057, en-US and
// en-PH 1033.
int32_t SpellingVariant(int32_t language);
bool IsFrenchOrItalianLanguage(int32_t language);
bool IsApostropheChar(char16_t c);
// Apostrophe forms to "'", the non-breaking hyphen to "-", English and Dutch endings cut with
// `stripSuffix`, English and French ligatures spelt out: the form words are added to a lexicon in.
std::u16string NormalizeWordForLexicon(std::u16string_view word, int32_t language, bool stripSuffix);
// The value of a Roman numeral (upper or lower case); 0 when the text is none.
int32_t RomanToInt(std::u16string_view text);

// The settings a checker reads from its ".asc" file.
struct TSpellcheckerSettings {
    int32_t Language = 0;
    bool Engine = false;
    bool Utf = true;
    bool CollectsWords = true;
    std::vector<std::string> MainLexicons;
    std::vector<std::string> UserLexicons;
};
// Parses settings bytes; false with `error` when they name no language.
bool ParseSpellcheckerSettings(std::string_view bytes, TSpellcheckerSettings& out, std::string& error);
std::string SpellcheckerSettingsBytes(const TSpellcheckerSettings& settings);

class TSpellchecker {
public:
    // `folders`: where lexicon files are looked for, in order (the spelling folder first).
    TSpellchecker(std::filesystem::path settingsFile, std::vector<std::filesystem::path> folders);
    ~TSpellchecker();
    TSpellchecker(const TSpellchecker&) = delete;
    TSpellchecker& operator=(const TSpellchecker&) = delete;

    // Reads the settings file; false (not ready) when it cannot be read or names no language.
    bool LoadSettings();
    // Loads the engine and the lexicons; false when the checker cannot work (missing engine files, no
    // main lexicon).
    bool LoadLexicons(std::string& error);
    void UnloadLexicons();
    bool Ready() const { return ready_; }
    bool LexiconsLoaded() const { return loaded_; }
    int32_t Language() const { return settings_.Language; }
    const std::filesystem::path& SettingsFile() const { return settingsFile_; }
    const TSpellcheckerSettings& Settings() const { return settings_; }

    // The spelling option bits the rules read (SCFlags).
    void SetOptions(uint32_t options) { options_ = options; }
    uint32_t Options() const { return options_; }

    // Whether a word is correct at its place; misspelt words fill `suggestions` when given.
    TSpellResult CheckWord(
        std::u16string_view word, bool useCache, std::vector<std::u16string>* suggestions, int32_t language);
    // Tries the word as part of a lexicon entry of several words: `before` and `after` are the
    // neighbouring words in the paragraph. 0 or 2.
    TSpellResult CheckPhrase(std::u16string_view word, const std::vector<std::u16string>& before,
        const std::vector<std::u16string>& after);

    void IgnoreAll(std::u16string_view word);
    void ClearIgnoreAll();
    bool HasIgnoredWords() const { return !ignoreAll_.Words().empty(); }
    // Adds a word to a user lexicon (the first; one is made in the spelling folder when there is
    // none). False when it could not be saved.
    bool AddToUserLexicon(std::u16string_view word, std::string& error);
    // The user dictionary words are added to by the spelling dialog (an index into UserLexicons).
    int CurrentUserLexicon() const;
    void SetCurrentUserLexicon(int index) { currentUserLexicon_ = index; }
    // A free name "My Dictionary N.tlx" in the spelling folder.
    std::filesystem::path NewUserLexiconName() const;
    // Adds a user dictionary file and makes it the current one: mode 1 an existing plain word list,
    // mode 2 creates the file empty when it is missing. Returns its index, or -1 with `error` (a
    // Hunspell dictionary is refused: its affix flags would be taken for words).
    int AddLexiconFile(const std::filesystem::path& file, int mode, std::string& error);
    // Takes a user dictionary out of the checker's list; its file stays.
    void RemoveLexiconFile(int index);
    // Adds a word to user dictionary `index` in the capitalisation the user picks for a word with
    // capitals (AskWordCase); false with `error` when it could not be saved, false with no error when
    // the user cancelled.
    bool AddToUserLexicon(std::u16string_view word, int index, std::string& error);
    // Replaces the words of user dictionary `index` (the list editor's result) and saves it.
    bool SetUserLexiconWords(int index, const std::vector<std::u16string>& words, std::string& error);
    // The replacement the Change All list holds for a word.
    std::optional<std::u16string> ChangeAllReplacement(std::u16string_view word) const
    {
        return changeAll_.ReplacementOf(word);
    }
    void AddChangeAll(std::u16string_view word, std::u16string_view replacement);
    void ClearChangeAll() { changeAll_.Clear(); }
    void ClearCaches();
    // The AutoCorrect lists of the language: exceptions count as words; replacement pairs are
    // offered as suggestions for their wrong words.
    void SetAutocorrectLists(const std::vector<std::u16string>& exceptions,
        const std::vector<std::pair<std::u16string, std::u16string>>& replacements);
    // Whether the word is in a lexicon (with the case rule and the language's spelling variants).
    bool LookupWithVariants(std::u16string_view word, int32_t language) const;
    // The word and phrase counts word completion draws on (read from the ".cache" file beside the
    // settings file).
    TWordUsage& WordUsage() { return *usage_; }
    bool CollectsWords() const { return settings_.CollectsWords; }
    // Switches the counting of typed words for this language; the settings file is written.
    bool SetCollectsWords(bool on, std::string& error);
    // The word in the case the lexicon keeps it.
    std::u16string CanonicalCase(std::u16string_view word) const;
    // User lexicons by their files (for tests and the dictionary list).
    const std::vector<std::shared_ptr<TSpellcheckLexicon>>& UserLexicons() const { return userLexicons_; }

private:
    friend void CollectSuggestions(TSpellchecker& checker, std::u16string_view word, int32_t language,
        bool excluded, std::vector<std::u16string>& out);
    TSpellResult LookupAndSuggest(
        std::u16string_view word, std::vector<std::u16string>* suggestions, int32_t language);
    bool LookupWord(std::u16string_view word) const;
    bool EngineSpell(std::u16string_view word) const;
    std::vector<std::u16string> EngineSuggest(std::u16string_view word) const;
    bool IsExcluded(std::u16string_view word) const;
    std::filesystem::path FindLexiconFile(const std::string& name) const;

    std::filesystem::path settingsFile_;
    std::vector<std::filesystem::path> folders_;
    TSpellcheckerSettings settings_;
    bool ready_ = false;
    bool loaded_ = false;
    uint32_t options_ = 0x1F0;
    int phraseLimit_ = 3;
    const char* codePage_ = "windows-1252";
    std::unique_ptr<TSpellEngine> engine_;
    std::vector<std::shared_ptr<TSpellcheckLexicon>> mainLexicons_;
    std::vector<std::shared_ptr<TSpellcheckLexicon>> userLexicons_;
    TSpellcheckLexicon ignoreAll_ = TSpellcheckLexicon::Memory();
    TSpellcheckLexicon exceptions_ = TSpellcheckLexicon::Memory();
    TSpellcheckLexicon autocorrect_ = TSpellcheckLexicon::Memory(true);
    TSpellcheckLexicon changeAll_ = TSpellcheckLexicon::Memory(true);
    TCorrectWords correct_;
    int currentUserLexicon_ = 0;
    std::unique_ptr<TWordUsage> usage_;

    bool SaveSettings(std::string& error);
};

// Whether the bytes look like a Hunspell ".dic" file: a first line that is a word count, and words
// carrying "/" affix flags.
bool LooksLikeHunspellDictionary(std::string_view bytes);

} // namespace vel
