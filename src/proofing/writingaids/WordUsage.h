// What a spellchecker remembers of the user's typing for word completion: how often each typed word
// and each sequence of two or three words was used, kept in a compressed ".cache" file beside the
// checker's settings and read on a low-priority thread after start so that start-up is not delayed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vel {

// Texts with use counts, sorted ignoring case (each text once, ignoring case).
class TWordCounts {
public:
    struct TEntry {
        std::u16string Text;
        int32_t Count = 0;
    };
    const std::vector<TEntry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    // The index of the text (ignoring case); -1 when missing.
    int Find(std::u16string_view text) const;
    // Adds the text with count 1 or increments its count; returns its index.
    int Count(std::u16string_view text);
    // Decrements the text's count (not below 0).
    void Decrement(std::u16string_view text);
    // The entries that start with the prefix (ignoring case) and are at least as long: [first, last).
    std::pair<size_t, size_t> PrefixRange(std::u16string_view prefix) const;
    void Clear() { entries_.clear(); }
    // Replaces the entries (sorted here; equal texts merged with their counts added).
    void Assign(std::vector<TEntry> entries);
    // For the list editor: replaces the texts, keeping the counts of texts that stay.
    void SetTexts(const std::vector<std::u16string>& texts);
    TEntry& operator[](size_t i) { return entries_[i]; }
    const TEntry& operator[](size_t i) const { return entries_[i]; }

private:
    std::vector<TEntry> entries_;
};

// A character case-folded; plain ASCII without asking the Unicode tables (the common case, and
// these comparisons run over whole documents).
char16_t FoldCaseSlow(char16_t c);
inline char16_t FoldCase(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return FoldCaseSlow(c);
}

// Case-insensitive order of the counts.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);

inline constexpr uint32_t kWordCacheMagicUtf8 = 0xBFE54B05;
inline constexpr uint32_t kWordCacheMagicAnsi = 0xBFE54B04;

struct TWordCacheHeader {
    uint32_t Magic = 0;
    uint32_t TextSize1 = 0, CountSize1 = 0, TextSize2 = 0, CountSize2 = 0;
};

// Reads cache bytes into the two lists; false (lists untouched) when the header or the blocks do
// not hold together. `codePage` is the language's ANSI code page (for the older magic).
bool ParseWordCache(std::string_view bytes, const char* codePage, TWordCounts& words, TWordCounts& phrases,
    std::string* error = nullptr);
// The bytes of a cache holding the two lists (UTF-8 magic).
std::string WordCacheBytes(const TWordCounts& words, const TWordCounts& phrases);

// The counts of one spellchecker with their file and loader.
class TWordUsage {
public:
    TWordUsage() = default;
    ~TWordUsage();
    TWordUsage(const TWordUsage&) = delete;
    TWordUsage& operator=(const TWordUsage&) = delete;

    // Starts reading the cache file on a low-priority thread when its header is valid.
    void StartLoading(const std::filesystem::path& file, const char* codePage);
    // Waits for the loader (at normal priority); every reader calls it first.
    void WaitForWordCache();
    bool Loading() const { return loading_.load(); }

    TWordCounts Words;
    TWordCounts Phrases;
    bool Modified = false;

    const std::filesystem::path& File() const { return file_; }
    void SetFile(const std::filesystem::path& file) { file_ = file; }
    // Writes the cache (0600, by temp file and rename) when both lists hold entries, else deletes
    // it. False with `error` when it could not be written.
    bool Save(std::string& error);

private:
    std::filesystem::path file_;
    std::thread loader_;
    std::atomic<bool> loading_ { false };
};

} // namespace vel
