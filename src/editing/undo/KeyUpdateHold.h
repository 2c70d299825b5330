// A typed key that AutoCorrect looks at next. The key and the correction that may follow are two
// commands and two undo steps, but they change the same paragraph one right after the other: while a
// TKeyUpdateHold lives, the paragraph the key changed is laid out again once, when AutoCorrect has
// replaced the word or found nothing to replace, and the key's post-edit update (caret, scrolling,
// repaint) is made together with the correction's. A key whose word is corrected then costs what a
// key without a correction costs, plus the look-up.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TPar;

class TKeyUpdateHold {
public:
    // Nothing is held when another hold is already in force.
    explicit TKeyUpdateHold(TDoc& doc);
    // Lays out the held paragraph and makes the key's update when no command has made it yet.
    ~TKeyUpdateHold();
    TKeyUpdateHold(const TKeyUpdateHold&) = delete;
    TKeyUpdateHold& operator=(const TKeyUpdateHold&) = delete;

private:
    TDoc* doc_ = nullptr;
};

// Lays out the paragraph whose layout waits and stops holding layouts: from here on every change is
// laid out as it is made, so that whatever reads the layout next finds it current.
void FlushHeldLayout(TDoc& doc);

// For RelayoutParInPlace: whether the paragraph's layout waits (the first paragraph changed during
// the hold, and changes to it after that).
bool HoldParLayout(TDoc& doc, TPar& par, int32_t index);

// Whether the paragraph's layout waits for a typed key and the paragraph was analysed before the key:
// the key only added its text, so the paragraph's flags and codes are as sound as the analysis left
// them, and a question about them needs no new analysis before the paragraph is laid out.
bool HeldParKeepsAnalysis(const TDoc& doc, const TPar& par);

// For the executor: whether the post-edit update of the outermost command just recorded waits for
// the next command (the first such command of a hold only).
bool HoldPostEditUpdate(TDoc& doc);
// Whether an update waits: the next outermost command makes it even when it records nothing.
bool PostEditUpdateOwed(const TDoc& doc);
// Called when the post-edit update starts: the held layout is made, and no update is owed any more.
void PayHeldUpdate(TDoc& doc);

} // namespace vel
