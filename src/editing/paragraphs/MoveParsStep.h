// Moving a block of paragraphs as a step (command dcMoveParagraphs and the note and paste work):
// applying it moves the block and sets its fields so that the next application moves it back.
#pragma once

#include "document/model/CompoundFragment.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>

namespace vel {

class TDoc;

class TMoveParsOperation final : public TSubOperation {
public:
    // Moves `count` paragraphs from `from` to before paragraph `to` (numbered before the move).
    TMoveParsOperation(TDoc& doc, int32_t from, int32_t count, int32_t to)
        : TSubOperation(doc)
        , From(from)
        , Count(count)
        , To(to)
    {
    }
    void Undo() override;

    int32_t From;
    int32_t Count;
    int32_t To;
    // The block moves from one story into another: the two stories' counts follow.
    uint8_t ChangesStory = 0;
    // The marks keep their positions in the text rather than moving with the block.
    uint8_t KeepMarks = 0;
    uint8_t FromStory = 0;
    uint8_t ToStory = 0;
};

// What moving paragraphs takes: the selection, or the caret's paragraph; in a table the caret's
// row, and a range that lies inside one row widened to that row.
TFragmentPtr GetMoveBlock(TDoc& doc);

// The worker of dcMoveParagraphs: the block moves above the visible paragraph before it (direction
// below 0) or below the one after it, within its story. Whole table rows move past whole rows; a
// collapsed heading moves with what it hides and is passed as a whole. Moves in notes, headers and
// footers and of several ranges are refused with a message; moves that would leave the story, split
// a section break from its text or leave a table at a story's end are refused silently.
void MoveParagraphsUpDown(TDoc& doc, int32_t direction);

// The record of dcMoveParagraphs: -1 moves the block up, 1 down.
struct TMoveParagraphsArgs {
    int32_t Direction = 0;
};
template <> struct TCommandArgsOf<dcMoveParagraphs> {
    using Type = TMoveParagraphsArgs;
};

void RegisterParagraphCommands();

} // namespace vel
