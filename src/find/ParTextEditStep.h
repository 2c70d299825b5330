// The undo step of a Replace All in one paragraph: every replacement the command makes there is one
// exchange of plain text for plain text, applied together, so that a paragraph with many occurrences
// costs one change, one layout and one entry in the operation.
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TPar;

// Positions [Offset, Offset + Length) of the paragraph as it stands become Text.
struct TParTextEdit {
    int32_t Offset = 0;
    int32_t Length = 0;
    std::u16string Text;
};

// Exchanges the ranges of its edits (in order, not overlapping, each a stretch of text units with no
// code entry inside) with their texts; the text it takes out is kept as the edits that put it back.
class TParTextEditStep final : public TSubOperation {
public:
    TParTextEditStep(TDoc& doc, int32_t par, std::vector<TParTextEdit> edits)
        : TSubOperation(doc)
        , Par(par)
        , Edits(std::move(edits))
    {
    }
    void Undo() override;
    size_t MemoryUse() const override;

    int32_t Par;
    std::vector<TParTextEdit> Edits;
};

// Whether positions [start, end) of the paragraph are text units only (no format change, mark,
// special character or object inside), and so can be exchanged by the step.
bool IsPlainTextStretch(const TPar& par, int32_t start, int32_t end);

// Whether a mark begins right before positions [start, end) of a plain stretch and ends right after
// them (only format changes may stand between): replacing its whole text takes the mark away.
bool MarkAroundExactly(const TPar& par, int32_t start, int32_t end);

} // namespace vel
