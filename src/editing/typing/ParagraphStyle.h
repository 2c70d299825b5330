// The paragraph formatting that typing and deleting apply on their own: a paragraph taking a style
// (Enter after a heading gives the paragraph the heading's next style; a story emptied entirely goes
// back to the normal style), a paragraph reset to its style, and a list switched off. Each change is
// a formatting step of the open operation.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// The paragraphs first..last take the style with its paragraph format; their characters take the
// style's character format where the style sets a slot.
void ApplyParagraphStyle(TDoc& doc, int32_t first, int32_t last, int32_t style);
// The paragraph's direct paragraph formatting goes: it takes its style's paragraph format.
void ResetParagraphToStyle(TDoc& doc, int32_t par);
// The paragraphs first..last leave their list.
void RemoveListFrom(TDoc& doc, int32_t first, int32_t last);

} // namespace vel
