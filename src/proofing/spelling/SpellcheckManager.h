// TSpellcheckManager: the program's one owner of the per-language spellcheckers. It finds the
// checkers' settings files in the spelling folder (installing the shipped ones there on first use),
// loads a checker when a word of its language is first checked, keeps the spelling options and the
// result generation that tells paragraphs whether their findings still hold, and decides where a
// word of a document begins and ends.
#pragma once

#include "document/model/TextPos.h"
#include "proofing/spelling/Spellchecker.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TPar;

// The languages a paragraph's characters carry, read in one pass over its content. The checks that
// go word by word over a paragraph look each word's language up here rather than reading the
// paragraph's formats from its start for every word. Good while the paragraph's content is unchanged.
class TParLanguages {
public:
    explicit TParLanguages(const TPar& par);
    // The language of the character at the offset as its format gives it (0 or unset: none named).
    int32_t At(int32_t offset) const;

private:
    // Where each language starts and the language, by offset.
    std::vector<std::pair<int32_t, int32_t>> runs_;
};

// A word of a document: its paragraph, start and length (0: no word) and language.
struct TSpellWord {
    int32_t Par = 0;
    int32_t Start = 0;
    int32_t Length = 0;
    int32_t Language = 0;
    bool Address = false; // a web or file address, never checked
};

class TSpellcheckManager {
public:
    // `folders`: the spelling folder first (settings files and user dictionaries), then folders
    // that only supply main lexicons.
    explicit TSpellcheckManager(std::vector<std::filesystem::path> folders);
    ~TSpellcheckManager();

    // Installs the shipped settings files that the spelling folder lacks and creates a checker for
    // every settings file found there and below.
    void ScanSpellcheckers();
    // Whether a checker serves the language (its settings are read).
    bool HasSpellchecker(int32_t language);
    // The loaded checker of the language's spelling variant; null when none serves it or it failed
    // to load (it is then left out for the rest of the run, its files untouched).
    TSpellchecker* FindSpellchecker(int32_t language);
    // Whether some checker has its lexicons in memory (FindSpellchecker then answers without loading).
    bool AnyLexiconsLoaded() const;
    // Why checkers were left out, one line each (for the status and the tools).
    const std::vector<std::string>& Errors() const { return errors_; }

    uint32_t Options() const { return options_; }
    void SetOptions(uint32_t options);
    void InvalidateResults();

    // The word at a position (whole words; hyphenated words and periods decided by the checker).
    // `languages`, when given, are those of the position's paragraph.
    TSpellWord WordAt(TDoc& doc, TTextPos pos, const TParLanguages* languages = nullptr);
    // The run of word characters, hyphens and periods at a position, decided by no checker: the
    // extent of a word being typed, whose parts are checked once it is complete (no language).
    TSpellWord TypedWordAt(TDoc& doc, TTextPos pos) const;
    // The language at a position: the character's, or the documents' default when it names none.
    int32_t LanguageAt(const TDoc& doc, TTextPos pos) const;
    int32_t LanguageAt(const TParLanguages& languages, int32_t offset) const;

    // Every word is taken to be in this language (0: each word's own language).
    void SetForcedLanguage(int32_t language) { forcedLanguage_ = language; }
    int32_t ForcedLanguage() const { return forcedLanguage_; }

    const std::vector<std::unique_ptr<TSpellchecker>>& Checkers() const { return checkers_; }
    // Takes a checker out of the list and frees it (its files are the caller's business).
    void RemoveSpellchecker(size_t index)
    {
        if (index < checkers_.size())
            checkers_.erase(checkers_.begin() + std::ptrdiff_t(index));
    }
    const std::filesystem::path& SpellingFolder() const { return folders_.front(); }

private:
    void OfferSystemDictionaries();
    std::vector<std::filesystem::path> folders_;
    std::vector<std::unique_ptr<TSpellchecker>> checkers_;
    std::vector<std::string> errors_;
    uint32_t options_ = 0x1F0;
    int32_t forcedLanguage_ = 0;
};

// The program's manager: made on first use over the spelling folder and the system's dictionaries,
// its options read from the settings.
TSpellcheckManager& SpellcheckManager();
// Replaces the program's manager (tests and tools point it at their own folders); null frees it.
void SetSpellcheckManager(std::unique_ptr<TSpellcheckManager> manager);
// Where main lexicons are looked for after the spelling folder.
std::filesystem::path SystemDictionaryFolder();
// A word's text as the lexicons know it: without the optional hyphens that only mark where it may
// break ("in\-volved" is "involved" for the dialog, the dictionaries and the ignore lists).
std::u16string WithoutOptionalHyphens(std::u16string_view word);

} // namespace vel
