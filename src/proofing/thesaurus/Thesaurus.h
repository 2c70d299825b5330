// The thesaurus data: a ".thes" file per language in the spelling folder (UTF-8 with a byte order
// mark; entries of a head line "word|N" followed by N meaning lines "(label)|synonym|synonym...").
// A file is read whole once per run into one wide string; the headwords, sorted ignoring case,
// point at their meaning blocks inside it. Lookups are binary searches and one bounded pass for the
// prefix matches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TThesData {
public:
    // Parses a file; a broken one leaves the data empty with `Error()` set ("File \"%s\" is not a
    // valid data plugin.").
    explicit TThesData(const std::filesystem::path& file);
    // Parses bytes (the file's content); for tests and the fuzz target.
    TThesData(std::string_view bytes, const std::filesystem::path& name);

    bool Valid() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    size_t Count() const { return heads_.size(); }
    std::u16string_view Headword(size_t i) const;
    // The index of a headword (ignoring case), -1 when none.
    int32_t Find(std::u16string_view word) const;
    // The meaning lines of headword i, each "(label)|synonym|...".
    std::vector<std::u16string_view> Meanings(size_t i) const;
    // Headwords sharing the word's first letters (prefix lengths L, L-1, L-2), in headword order,
    // the word itself left out; at most `limit`.
    std::vector<int32_t> PrefixMatches(std::u16string_view word, size_t limit = 128) const;

private:
    struct THead {
        uint32_t start, length; // the headword in text_
        uint32_t block; // its first meaning line
    };
    void Parse(std::string_view bytes, const std::filesystem::path& name);

    std::u16string text_;
    std::vector<THead> heads_;
    std::string error_;
};

// One meaning line taken apart: the part-of-speech label and the synonyms (with their remarks).
struct TThesMeaning {
    std::u16string_view Label;
    std::vector<std::u16string_view> Synonyms;
};
TThesMeaning SplitMeaning(std::u16string_view line);

// Languages with a thesaurus (Norwegian Nynorsk has none).
bool HasThesaurus(int32_t language);
// The language's file in the spelling folder: "English (American).thes" for every English, else the
// name of its spellchecker's settings file with ".thes"; empty when there is none.
std::filesystem::path ThesaurusFileName(int32_t language);
// The data of a file, parsed on first use and kept for the run (a broken file: reported once, then
// empty).
const TThesData& LoadThesaurus(const std::filesystem::path& file);
// Where the thesauri shipped with the program are found when the spelling folder has none.
std::filesystem::path ShippedThesaurusFolder();

} // namespace vel
