// One word list a spellchecker consults: a compressed lexicon (a read-only ".zlx" file expanded once
// into memory and searched through first-letter ranges), a plain lexicon (a user dictionary, one word
// a line) or a memory lexicon (a plain lexicon without a file: Ignore All, Change All, the AutoCorrect
// lists). Every sorted list here is ordered by one comparator, so that a file written by the writer
// and searched by the loader agree on the order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The lexicons' order: US-English, case-insensitive, punctuation counted (a string sort).
int LexiconCompare(std::u16string_view a, std::u16string_view b);

// Code page conversion of a compressed lexicon's words (the language's ANSI code page).
std::string ToCodePage(std::u16string_view text, const char* codePage);
std::u16string FromCodePage(std::string_view bytes, const char* codePage);

inline constexpr uint32_t kZlxMagic = 0xBFE54C02u;
inline constexpr size_t kZlxHeaderSize = 24;
// The longest prefix a record can share with the previous word.
inline constexpr int kZlxMaxPrefix = 63;

// What an exact lookup found.
struct TLexiconHit {
    std::u16string Entry; // the entry's own form
    bool Extra = false; // a known misspelling with its replacements
    std::vector<std::u16string> Replacements;
};

class TSpellcheckLexicon {
public:
    enum class TKind { Compressed, Plain, Memory };

    // A memory lexicon; `caseSensitive` for the Change All list.
    static TSpellcheckLexicon Memory(bool caseSensitive = false);
    // Loads a ".zlx" (by its magic) or a plain lexicon. Returns nothing with `error` set when the
    // file cannot be read or a compressed file is corrupt.
    static std::optional<TSpellcheckLexicon> Load(
        const std::filesystem::path& file, const char* codePage, std::string& error);
    // Parses compressed-lexicon bytes (header included); nothing with `error` set when corrupt.
    static std::optional<TSpellcheckLexicon> ParseCompressed(
        std::string_view bytes, const char* codePage, std::string& error);
    // Parses the bytes of a plain lexicon file.
    static TSpellcheckLexicon ParsePlain(std::string_view bytes, const char* codePage);

    TKind Kind() const { return kind_; }
    const std::filesystem::path& FileName() const { return fileName_; }
    void SetFileName(std::filesystem::path name) { fileName_ = std::move(name); }
    bool Modified() const { return modified_; }
    size_t WordCount() const;
    // The most spaces in one entry (the checker's phrase limit follows it).
    int MaxSpaces() const { return maxSpaces_; }

    // Exact lookup ignoring case; every entry equal to the word ignoring case is returned.
    std::vector<TLexiconHit> Lookup(std::u16string_view word) const;
    bool Contains(std::u16string_view word) const { return !Lookup(word).empty(); }
    // Adds a word (plain and memory lexicons); a replacement is kept for the Change All list.
    void AddWord(std::u16string_view word, std::u16string_view replacement = {});
    void Clear();
    // The replacement stored with a word of the Change All list.
    std::optional<std::u16string> ReplacementOf(std::u16string_view word) const;
    // Words of the lexicon's length `length` that equal `pattern` at every position but `wild`
    // (ignoring case); for the one-letter suggestions.
    void MatchOneLetter(std::u16string_view pattern, size_t wild, std::vector<std::u16string>& out) const;
    // All words (plain and memory lexicons).
    const std::vector<std::u16string>& Words() const { return words_; }

    // Writes a plain lexicon's words back to its file through a temporary file; false with `error`
    // when that failed (the lexicon then stays modified).
    bool Save(std::string& error);
    // The bytes Save writes: sorted, CR LF between entries, UTF-8 with a byte order mark only when
    // some byte is 0x80 or above.
    std::string PlainFileBytes() const;

private:
    TKind kind_ = TKind::Memory;
    bool caseSensitive_ = false;
    bool modified_ = false;
    int maxSpaces_ = 0;
    std::filesystem::path fileName_;
    const char* codePage_ = "windows-1252";
    // Plain and memory lexicons: sorted words and, for Change All, their replacements.
    std::vector<std::u16string> words_;
    std::vector<std::u16string> replacements_;
    // Compressed: the expanded data, the start of each word, and the first-letter ranges.
    std::string data_;
    std::vector<uint32_t> index_;
    int32_t first_[224] {};
    int32_t last_[224] {};

    size_t LowerBound(std::u16string_view word) const;
    std::u16string CompressedWord(size_t i) const;
    void EntryOf(size_t i, TLexiconHit& hit) const;
};

// Writes a compressed lexicon of the words (sorted here with LexiconCompare; an entry may carry
// replacements after TABs when `extraData`). For fixtures and tools: the program ships none.
std::string WriteCompressedLexicon(std::vector<std::u16string> words, const char* codePage, bool extraData);

} // namespace vel
