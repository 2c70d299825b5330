// A paragraph's word list for the word statistics: every word and every short phrase of each sentence
// with a normalised key, the sentence it belongs to and where it stands.
#pragma once

#include "document/model/Par.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TDoc;

struct TWordEntry {
    int32_t Par = 0;
    int32_t Start = 0;
    int32_t End = 0;
    uint8_t Number = 0; // 1: the word contains a number
    uint8_t Phrase = 0; // 1: several words
    uint8_t Reserved[2] {};
};
static_assert(sizeof(TWordEntry) == 16);

class TWordList final : public TParExtension {
public:
    TWordList() = default;
    // The index views the keys of Words: a copy would view the original's.
    TWordList(const TWordList&) = delete;
    TWordList& operator=(const TWordList&) = delete;

    // Keys with their sentence numbers, by sentence and then start.
    std::vector<std::pair<std::u16string, int32_t>> Words;
    // The same keys sorted, each with its index in Words (views of Words' keys).
    std::vector<std::pair<std::u16string_view, int32_t>> WordIndex;
    // Parallel to Words.
    std::vector<TWordEntry> WordEntries;
    // Parallel to Words: each key's KeyHash, worked out while the phrases are put together (a phrase
    // continues the hash of its first words) rather than by reading every phrase again.
    std::vector<uint64_t> KeyHashes;
    // What the list was built from: an edited paragraph's content no longer matches, and its list
    // is built again.
    uint64_t ContentHash = 0;
    size_t ContentSize = 0;
};

// A 64-bit hash of a key's case-folded text: keys equal but for case hash alike.
uint64_t KeyHash(std::u16string_view key, uint64_t seed = 1469598103934665603ull);

// What the word list asks of the spellchecker; without it, keys are the words in lower case and no
// spellchecker accepts a leading apostrophe.
struct TWordListServices {
    std::u16string (*WordKey)(std::u16string_view word, int32_t language) = nullptr;
    bool (*AcceptsWord)(std::u16string_view word, int32_t language) = nullptr;
    std::u16string (*NormalizeWord)(std::u16string_view word, int32_t language) = nullptr;
};
TWordListServices& WordListServices();

// Builds the word list unless it is current (built from the paragraph's present content), then
// writes the paragraph index into every entry.
TWordList* BuildWordList(TDoc& doc, int32_t index);

// Whether the character separates words at the position: always for a delimiter; an apostrophe only
// in French or Italian text.
bool IsWordBreakAt(const TPar& par, char16_t c, int32_t position);

} // namespace vel
