// Same-word highlighting: when the user selects a word (or a few words) inside one paragraph, every
// other occurrence in the text is searched in short slices while the program idles and highlighted;
// the status bar tells how many there are, and all of them can be selected at once. An edit or
// another selection ends it.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// A selection longer than this starts no search.
inline constexpr int32_t kSameWordMaxChars = 1024;
// Edit flags: highlighting off, exact match.
inline constexpr int32_t kSameWordOffFlag = 0x10000;
inline constexpr int32_t kSameWordExactFlag = 0x20000;

// The search for the selected word in a document (one of its extensions).
struct TSameWordState {
    // -1 idle, -2 finished, 0 or more: the next paragraph to search.
    int32_t Pos = -1;
    std::vector<TTextRange> Hits;
    std::u16string Word;
    // The selected range the search started from and the document's undo state then.
    TTextRange Source {};
    int32_t UndoMark = 0;
    uint64_t LastStep = 0;
};
TSameWordState& SameWordState(TDoc& doc);

// Whether the selection can start a search; the text searched for.
bool SameWordCandidate(TDoc& doc, std::u16string& word);
// Starts a search for the selected text (or clears the hits when the selection cannot start one).
void StartSameWordHighlight(TDoc& doc, bool exact);
// One slice of the search; true once it has finished.
bool SameWordHighlightStep(TDoc& doc, int64_t budgetMs);
// Whether the highlighting still belongs to the selection and text as they are.
bool SameWordHighlightCurrent(TDoc& doc);
void CancelSameWordHits(TDoc& doc);
// All hits become the selection; answers how many.
int32_t SelectSameWordInstances(TDoc& doc);
// The status text for a finished search ("" when there is nothing to tell).
std::string SameWordStatusText(TDoc& doc);

} // namespace vel
