// What a left-button click, double click, triple click and a drag with the button held do to the
// caret and the selection: placing the caret, selecting a word, a sentence, a line or a paragraph,
// extending by the unit the click chose while the button is held, Shift-extension from the anchor,
// Ctrl adding ranges, and a click inside the selection that collapses it only at button-up (it may
// start a drag of the selection instead).
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;
class TField;
struct THitRecord;

// The unit a mouse selection extends by.
enum TSelectionUnit : uint8_t {
    suCharacter = 0,
    suSentence = 1,
    suLine = 2,
    suParagraph = 3,
    suWord = 4,
    suCell = 5,
    suColumn = 6,
    suRow = 7,
};

// What the press asks of the window besides the selection.
enum class TClickAction { None, FollowLink, Capture };

struct TMouseSelection {
    bool Selecting = false; // the button is held and the selection follows the pointer
    bool MayDragSelection = false; // a press inside the selection: a drag moves it, a release collapses it
    bool AddRanges = false; // Ctrl held: ranges join the selection
    TSelectionUnit Unit = suCharacter;
    TTextRange AnchorRange {}; // the word, sentence, line or paragraph the selection grows from
    TTextPos PressPos {};
    // The HYPERLINK field a press landed on, followed when the button goes up where it went down.
    TField* Link = nullptr;
    // Alt+press: a block (column) selection between the anchor's and the pointer's pixel columns.
    bool Block = false;
    TTextPos BlockAnchor {};
    int32_t BlockAnchorX = 0;
};

// The modifiers of a mouse event: bit 0 Shift, bit 1 Alt, bit 2 Ctrl (as the keys).
// A left-button press (a triple click when `triple`).
TClickAction MouseDown(TDoc& doc, const THitRecord& hit, uint8_t shift, bool triple, TMouseSelection& state);
// A left-button double click.
TClickAction MouseDoubleClick(TDoc& doc, const THitRecord& hit, uint8_t shift, TMouseSelection& state);
// The pointer moved with the button held, past the drag threshold.
void MouseSelectTo(TDoc& doc, const THitRecord& hit, TMouseSelection& state);
// The button went up.
void MouseUp(TDoc& doc, const THitRecord& hit, TMouseSelection& state);

// Extends the selection from the anchor to a position (Shift+click), by whole words when the anchor
// range is a word.
void ExtendSelectionTo(TDoc& doc, const TTextPos& pos, const TMouseSelection& state);

} // namespace vel
