// Word completion: while a word is typed, proposals taken from the words and phrases the user typed
// before (counted per language by the spellcheckers), weighed by the words before the caret and by
// the words of the document near it; accepting one puts it in place of the typed part.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TSpellchecker;

struct TCompletionProposal {
    std::u16string Text;
    int64_t Weight = 0;
    int32_t Count = 0; // the word count it came from
};

// The manager's proposals for the caret: what they complete and which checker made them.
struct TCompletionState {
    std::vector<TCompletionProposal> Proposals;
    TTextRange Range {};
    TSpellchecker* Checker = nullptr;
    TDoc* Doc = nullptr;
};
TCompletionState& CompletionState();

// Word completion is on (the Edit option) and may collect in the document (password-protected
// documents are left out while the option says so).
bool WordCompletionOn();
bool MayCountWordsIn(const TDoc& doc, const TSpellchecker& checker);

// Counts a word the user has just typed and found correct (words of 3 characters or more), and the
// two- and three-word sequences it ends.
void CountTypedWord(TDoc& doc, TSpellchecker& checker, const TTextRange& word);
// Counts the sequences ending in the range (the word with the one or two words before it).
void CollectPhrases(TDoc& doc, const TTextRange& range, TSpellchecker& checker);

// Rebuilds the proposals for the caret; true when there are some.
bool ProposeCompletions(TDoc& doc);
// Puts proposal `index` in place of the typed part (one undo step) and counts it.
bool AcceptCompletion(TDoc& doc, size_t index);
// The text typed before the caret that a proposal replaces.
std::u16string CompletionTypedText(const TDoc& doc);

// The message about the word-completion list of a language without a spellchecker.
std::string MissingCheckerMessage(int32_t language);

// Add to word completion: the selected text (or the word at the caret) joins the word counts of the
// typing language's checker. Returns an error text to show, empty on success.
std::string AddSelectionToCompletion(TDoc& doc);

} // namespace vel
