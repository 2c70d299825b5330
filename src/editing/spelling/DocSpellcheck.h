// The spellchecker at work on documents: the background check that marks misspelt words on their
// paragraphs (in slices of a few milliseconds, so that typing stays responsive), the check of the
// word just typed once the caret leaves it or after a pause, the word under the caret that the
// spelling menu offers suggestions for, and the replacement of that word as one undoable step.
#pragma once

#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "proofing/spelling/SpellcheckManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// A document's spelling state: where the background check stands and the word typed last.
struct TDocSpelling final : public TDocOwned {
    // 1 not started, 5 checking, 2 done without findings, 3 done with words no checker serves,
    // 4 done with misspellings.
    uint8_t State = 1;
    bool MisspellingsFound = false;
    bool OtherFindings = false;
    bool Suspended = false;
    bool RunInProgress = false;
    bool CheckingTypedWord = false;
    int32_t BackgroundPar = 0;
    int32_t BackgroundOffset = 0;
    // Where the walk stops: the end of the document, or after the paragraphs edited since a finished
    // check (which goes over them again while its result stays shown).
    int32_t BackgroundEnd = INT32_MAX;
    bool Rechecking = false;
    // The word typed last, checked once the caret leaves it or after a pause.
    bool Pending = false;
    int32_t PendingPar = 0;
    int32_t PendingStart = 0;
    int32_t PendingLength = 0;
    int64_t PendingTime = 0;
    // The span of the word typed last, kept until the next typed character ends or replaces it.
    int32_t TypedPar = 0;
    int32_t TypedStart = 0;
    int32_t TypedLength = 0;
};
TDocSpelling& DocSpelling(TDoc& doc);

// The pause after which a typed word is checked while the caret still stands in it.
inline constexpr int64_t kPendingWordDelayMs = 5000;
// The most one background slice may take.
inline constexpr int64_t kBackgroundSliceMs = 10;

// Engine service: the program's spellchecker as the document model and the painter see it.
class TDocSpellcheck final : public IProofingService {
public:
    bool HasSpellchecker() const override;
    void RestartSpellcheck(TDoc& doc) override;
    void RestartSpellcheckIfStarted(TDoc& doc) override;
    void SpellcheckParEdited(TDoc& doc, int32_t par, int32_t at, int32_t removed, int32_t inserted) override;
    void SpellcheckPendingWord(TDoc& doc, bool refresh) override;
    void CheckDocument(TDoc& doc, int mode, const TTextRange& range) override;
    bool IsCheckRunning() const override;
    void SpellStateReset(TPar& par) override;
};

// Marks the word at the caret as typed (with check as you type on); it is checked once the caret
// leaves it or the pause has passed.
void MarkWordForSpellcheck(TDoc& doc);
// The caret moved: a typed word it left is checked now.
void SpellcheckCaretMoved(TDoc& doc);
// One slice of the background check: the pending word once its pause has passed, then words from the
// background position until the budget is spent. Sets the final state (2, 3 or 4) at the end of the
// text. Returns whether work is left.
bool SpellcheckBackgroundSlice(TDoc& doc, int64_t budgetMs = kBackgroundSliceMs);
// Asked between the chunks of a background slice: true when the user's input waits. The slice then
// gives way (after a short least amount of work, so that a busy queue cannot stall the check) and
// goes on from where it stopped on the next tick. The main window sets it; without one (tools,
// benchmarks) slices run their whole budget.
using TSpellingYieldProbe = bool (*)();
// Returns the probe it replaces.
TSpellingYieldProbe SetSpellingYieldProbe(TSpellingYieldProbe probe);
// The work a slice does at least before it asks, and how often it asks then.
inline constexpr int64_t kSliceLeastUs = 250;
inline constexpr int64_t kSliceProbeEveryUs = 100;
// Whether the last background slice ended early to give way to waiting input.
bool LastSpellingSliceGaveWay();
// Runs the background check to its end (tools and tests).
void SpellcheckWholeDocument(TDoc& doc);

// The word under the caret as the spelling menu sees it.
struct TMisspeltWordAtCaret {
    TSpellWord Word;
    std::u16string Text;
    bool Misspelt = false;
    bool Doubled = false;
    bool NoSpellchecker = false;
    int32_t DoubledStart = 0; // the pair's start (the previous word) for a doubled word
    std::vector<std::u16string> Suggestions;
};
TMisspeltWordAtCaret CheckWordAtPos(TDoc& doc, TTextPos pos);
// The word the spelling menu was last opened over: its commands act on it.
TMisspeltWordAtCaret& SpellingMenuWord();
// The spelling options changed (SCFlags): the checkers follow, results are checked again and the
// marks follow the underline option.
void ApplySpellingOptions(uint32_t options);
// The name of the spelling menu for the word: "DBLDWRD", "NOSPELLCHECKER", "MSPLTWRD_NOSUGG",
// "MSPLTWRD"; empty when the word is correct (the ordinary menus then show).
std::string SpellingMenuName(const TMisspeltWordAtCaret& word);
// Replaces the word (a doubled pair: the pair) with the text as one undoable step.
void ReplaceMisspeltWord(TDoc& doc, const TMisspeltWordAtCaret& word, std::u16string_view replacement);
// Moves the caret to the end of the next misspelt word after the caret (wrapping round once);
// false when there is none.
bool GoToNextMisspelling(TDoc& doc);

} // namespace vel
