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

// Where a key stands in its list's KeyText, and the sentence it belongs to.
struct TWordKey {
    uint32_t Offset = 0;
    uint32_t Length = 0;
    int32_t Sentence = 0;
};

class TWordList final : public TParExtension {
public:
    TWordList() = default;
    TWordList(const TWordList&) = delete;
    TWordList& operator=(const TWordList&) = delete;

    // The keys of each sentence's words joined as its phrases join them: a phrase's key is the text
    // from its first word's key to its last word's, so no key is stored on its own.
    std::u16string KeyText;
    // Keys by sentence and then start.
    std::vector<TWordKey> Keys;
    // Parallel to Keys.
    std::vector<TWordEntry> WordEntries;
    // Parallel to Keys: each key's KeyHash, worked out while the phrases are put together (a phrase
    // continues the hash of its first words) rather than by reading every phrase again.
    std::vector<uint64_t> KeyHashes;
    // What the list was built from: an edited paragraph's content no longer matches, and its list
    // is built again.
    uint64_t ContentHash = 0;
    size_t ContentSize = 0;

    size_t Size() const { return Keys.size(); }
    std::u16string_view Key(size_t i) const { return { KeyText.data() + Keys[i].Offset, Keys[i].Length }; }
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
