// AutoCorrect over existing text (the AutoCorrect command): the rules run word by word over the
// selected paragraphs, or over the story from the caret's paragraph round to it, and the user is
// asked about each change in the AutoCorrect prompt unless an earlier answer decided it. Accepted
// changes stay in the document as one undo step.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

// The prompt's answers.
enum TAutocorrectAnswer : int {
    aaAccept = 1,
    aaAcceptAll = 2,
    aaAutocorrectAll = 3,
    aaReject = 4,
    aaRejectAll = 5,
    aaCancel = 6,
};

// The prompt window as the pass reaches it (the program's window installs it; tests script it).
class IAutocorrectPrompt {
public:
    virtual ~IAutocorrectPrompt() = default;
    // The pass begins: the program's other windows stop taking input until EndPass.
    virtual void BeginPass() = 0;
    virtual void EndPass() = 0;
    // Shows the change and waits for an answer; a modeless call only lets pending input run and
    // answers Cancel when Cancel was pressed, else 0.
    virtual int Ask(
        const std::u16string& message, const std::u16string& word, int32_t language, bool modeless)
        = 0;
};
void SetAutocorrectPrompt(IAutocorrectPrompt* prompt);

// While the prompt asks about a change, shows the change (true) or the text as it was before it
// (false) by taking the change back and putting it in again; the prompt blinks the change with it.
// Nothing happens when no change is being asked about; the change is in again once the prompt answers.
void ShowAutocorrectChange(bool shown);

// Asks about a change; without a prompt the change is refused (answer Cancel).
int AskAutocorrectChange(
    const std::u16string& message, const std::u16string& word, int32_t language, bool modeless);

// The question the prompt shows for a change that a rule just made (from the last report).
std::u16string AutocorrectChangeMessage(int rule, int32_t language);

struct TAutocorrectPassResult {
    bool Cancelled = false;
    int32_t Changes = 0;
    // The places the rules ran at (both sweeps).
    int64_t Stops = 0;
};
// The pass over the selection or the story (command 850). Tells the user how many changes were
// made unless it was cancelled.
TAutocorrectPassResult AutocorrectSelection(TDoc& doc);

} // namespace vel
