// Positions and ranges of a document as commands use them: a paragraph, a story, the whole text, the
// text that can be edited (the header or footer being edited, else the main text and the notes).
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;

// Offset 0 of paragraph `par` to its end.
void GetParRange(const TDoc& doc, TTextRange& range, int32_t par);
// From paragraph 0 to the end of the last paragraph.
void GetWholeRange(const TDoc& doc, TTextRange& range);
// The range of a story's paragraphs (empty at the story's place when it has none).
void GetStoryRange(const TDoc& doc, int story, TTextRange& range);
void GetMainTextRange(const TDoc& doc, TTextRange& range);
// The range of the header or footer being edited; false when none is.
bool GetEditedHeaderRange(const TDoc& doc, TTextRange& range);
// The edited header or footer, else the caret's story.
void GetCaretStoryRange(const TDoc& doc, TTextRange& range);
// The edited header or footer, else from paragraph 0 to the end of the endnotes (stories 0-2).
void GetEditableTextRange(const TDoc& doc, TTextRange& range);
// The position becomes the end of paragraph `par` (after its paragraph mark), or of the paragraph
// before its own when par < 0; SetPosBeforeParMark one character earlier.
void SetPosToParEnd(const TDoc& doc, TTextPos& pos, int32_t par);
void SetPosBeforeParMark(const TDoc& doc, TTextPos& pos, int32_t par);

} // namespace vel
