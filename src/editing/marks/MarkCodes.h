// Keeping marks whole around edits. Deleting or replacing text would delete the zero-width mark codes
// inside it with it; DetachMarksForDelete decides for each code in the range whether it goes with the
// text, is taken out and put back afterwards (ReattachMarks), or whether its whole mark goes. The two
// always come in pairs and nest. Every code moved is one undoable step.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vel {

class TDoc;
class TField;

// Before text from `start` to `end` is deleted or replaced (`insertion` false), or before content is
// inserted at `start` (`insertion` true, `end` equal to `start`).
void DetachMarksForDelete(TDoc& doc, TTextPos start, TTextPos end, bool insertion);
// After the text changed: each code taken out goes back at `start` when it stood there, else at
// `newEnd` (where the changed text now ends).
void ReattachMarks(TDoc& doc, const TTextPos& start, const TTextPos& newEnd);
// Whether marks are detached (between the two calls).
bool MarksDetached(TDoc& doc);

// One step that puts a code of a mark into the text at a position (after the mark codes standing
// there) or takes it out of the text (the code is looked for in the position's paragraph).
void MoveMarkCode(TDoc& doc, TField& mark, const TTextPos& at, bool insert, bool end);

// Calls `visit` for every mark start and end code of the paragraphs `firstPar` to `lastPar`, in text
// order, with its position (codes count no characters) and whether it ends its mark.
void ForEachMarkCode(TDoc& doc, int32_t firstPar, int32_t lastPar,
    const std::function<void(const TTextPos& at, uint32_t handle, bool isEnd)>& visit);

// Where a new mark's codes go among the mark codes already standing at their places.
enum class TCodePlace : uint8_t { BeforeOthers, AfterOthers };
// One step that puts both codes of a mark around a range; the document takes an owned mark.
TField* InsertMarkCodes(
    TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range, TCodePlace start, TCodePlace end);
// The start code before and the end code after the other mark codes at their places.
TField* InsertMarkOverRange(TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range);

} // namespace vel
