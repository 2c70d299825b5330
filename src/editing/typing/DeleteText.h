// Deleting text: the one routine through which every deletion of text passes. It keeps tables whole
// (a paragraph is never joined into a following table, cell ends stay unless table structure is being
// edited, ranges of whole cells empty them), keeps the last paragraph mark of a story, deletes the
// texts of notes whose references go, moves header and footer slots across deleted section breaks,
// keeps marks whole around the change, lets hyperlinks that show their address follow edits of it,
// and tidies the spaces at the seam when asked.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;

// Flags of DeleteText.
enum TDeleteFlag : uint32_t {
    dfKeepSelection = 0x2, // replace routines: the post-edit selection stays
    dfNoObjectTracking = 0x4, // embedded objects are neither unregistered nor freed by the step
    dfNoJoinFormats = 0x8, // the joined paragraph does not take the first paragraph's formats
    dfKeepNoteTexts = 0x10, // the texts of notes whose references go stay
    dfDetachFromEnd = 0x20,
    dfSmartSpace = 0x40, // smart spacing at the deletion point
    dfSmartSpaceWholeWords = 0x80, // 0x40 decided per range: set when it covers whole words
    dfByUser = 0x100, // keyboard or cut: whole trailing paragraphs of the main text may go
    dfWithinParagraph = 0x200, // the range end never moves over a paragraph end
    dfJoinListItem = 0x800, // harmonise the join also at a paragraph start, for a list item
    dfLeaveSections = 0x1000, // no moving of header and footer slots, no section settings re-applied
    dfWithShapes = 0x8000, // the selected shapes go too
};

// Deletes every non-empty range of the list (the last first), or the one range from `start` to
// `end` when the list is null; true when something was deleted. The worker of dcDeleteText.
bool DeleteText(TDoc& doc, const TCompoundFragment* ranges, TTextPos start, TTextPos end, uint32_t flags);
// Whether the editing option "smart cut and paste" is on.
bool SmartCutAndPaste();
// The flags of a selection the user deletes (Delete, Backspace, Cut): the rules for the last
// paragraphs of the main text, and spaces tidied per range when the smart cut-and-paste option is on.
uint32_t UserDeletionFlags();

// Keeps the last paragraph end of a story out of a range that is about to be replaced.
void AdjustReplaceEnd(TDoc& doc, const TTextPos& start, TTextPos& end, uint32_t flags);
// The first and last paragraph of the story (or edited header or footer) that holds the position.
void StoryRangeOf(const TDoc& doc, const TTextPos& pos, int32_t& first, int32_t& last);

} // namespace vel
