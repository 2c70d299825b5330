// The proofing commands that ask the user: Hyphenation (options, then word by word when asked),
// Toggle automatic hyphenation, the Thesaurus, the word-completion list (Razed Arid) and adding the
// selection to it, the AutoCorrect options and their display switches, and the Overused words window
// with its two browse objects. The windows are asked through IProofingDialogs, which the program's
// windows install; the edits they lead to are made here, each one undo step.
#pragma once

#include "editing/hyphenation/HyphenateManually.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TSpellchecker;

// What the Hyphenation dialog answers: the options, and whether the user asked to hyphenate by hand.
struct THyphenationChoice {
    THyphenationOptions Options;
    bool Manual = false;
};

class IProofingDialogs {
public:
    virtual ~IProofingDialogs() = default;
    // The Hyphenation dialog over the document's options, its exceptions in the caret's language;
    // nullopt on Cancel (exception edits made meanwhile undone).
    virtual std::optional<THyphenationChoice> Hyphenation(
        const THyphenationOptions& options, int32_t language)
        = 0;
    // One word of a manual hyphenation pass.
    virtual TManualHyphAnswer ManualHyphenation(const TManualHyphQuestion& question) = 0;
    // The thesaurus for a word (empty: none at the caret) in its language: the replacement the user
    // inserts, nullopt when nothing is inserted.
    virtual std::optional<std::u16string> Thesaurus(const std::u16string& word, int32_t language) = 0;
    // The word-completion list of a spellchecker's language with the completion switches (which the
    // dialog puts back on Cancel): the words kept, nullopt on Cancel.
    virtual std::optional<std::vector<std::u16string>> WordCompletion(
        TSpellchecker& checker, const std::vector<std::u16string>& words)
        = 0;
    // The AutoCorrect options of a language; a non-empty `word` starts a new entry for it.
    virtual void AutocorrectOptions(int32_t language, const std::u16string& word) = 0;
    // The Overused words window, brought up and filled for the active document.
    virtual void OverusedWords() = 0;
    // Whether the Overused words window can still be brought up (the main window is there).
    virtual bool OverusedWordsAvailable() = 0;
    // The window's previous or next repetition (or overlong sentence), shown without taking the
    // keyboard from the document.
    virtual void BrowseOverused(bool sentences, bool next) = 0;
};

// Registers Hyphenation, Toggle automatic hyphenation, Thesaurus, Razed Arid and Add to Razed Arid,
// AutoCorrect options, Add to AutoCorrect More..., the AutoCorrect display and auto-bullet switches,
// Overused words and its two browse objects. The dialogs must outlive the manager's handlers.
void RegisterProofingHandlers(TCommandManager& commands, IProofingDialogs& dialogs);

} // namespace vel
