// Overused words: repetitions of a word (or a related word) within a few words of each other, the
// document's word and phrase frequencies, and overlong sentences.
#pragma once

#include "document/model/TextPos.h"
#include "document/text/WordList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TOverusedWordsLangData;

// Option bits ("OverusedWords" Flags).
enum : int32_t {
    owInflected = 0x01,
    owHomophones = 0x02,
    owAlphabetical = 0x04,
    owUnwantedFirst = 0x08,
    owGroupForms = 0x10,
    owNumerals = 0x20,
    owPhrases = 0x40,
};

struct TFrequencyGroup {
    std::u16string Text;
    std::vector<TWordEntry> Occurrences; // in document order
    bool Unwanted = false;
};

// The document's index (one of its extensions): kept with the document state it was built at.
struct TWordFrequencies {
    std::vector<TFrequencyGroup> Groups;
    int32_t Language = 0;
    int32_t LastOperation = -1;
    int32_t NextOperation = -1;
    bool Built = false;
    const void* Identity = nullptr; // the document's first paragraph when it was built
    size_t ParCount = 0;
};
TWordFrequencies& DocWordFrequencies(TDoc& doc);
// Builds the index unless the document is unchanged since; false when `cancelled` said so (the
// index is then discarded).
bool BuildWordFrequencies(TDoc& doc, const std::function<bool()>& cancelled = {});

// A row of the frequency list.
struct TFrequencyEntry {
    std::u16string Text;
    std::vector<TWordEntry> Occurrences;
    bool Unwanted = false;
};
std::vector<TFrequencyEntry> FrequencyEntries(TDoc& doc, int32_t flags);

// The language most paragraphs of the main text and notes are written in.
int32_t MostUsedLanguage(TDoc& doc);

// Two related words at most `minDistance` words apart, searched from a position forwards or
// backwards within the position's story.
struct TRepetition {
    TTextRange First, Second;
};
std::optional<TRepetition> FindRepetition(TDoc& doc, const TTextPos& from, bool forward, int32_t minDistance,
    int32_t flags, TOverusedWordsLangData& data);
bool AreRelatedWords(
    std::u16string_view a, std::u16string_view b, int32_t flags, TOverusedWordsLangData& data);

// The next (or previous) sentence of at least `sentSize` words and its word count.
std::optional<std::pair<TTextRange, int32_t>> FindOverlongSentence(
    TDoc& doc, const TTextPos& from, bool forward, int32_t sentSize);

} // namespace vel
