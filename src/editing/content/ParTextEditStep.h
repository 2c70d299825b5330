// Exchanges of plain text for plain text inside one paragraph, made as one step: a Replace All makes
// all its replacements in a paragraph with one, so that a paragraph with many occurrences costs one
// change, one layout and one entry in the operation, and AutoCorrect makes its replacement of a word
// with one. Only where the full editing road would give the same result: the text stays inside one
// run of format and nothing but bookmarks in the paragraph keeps positions of its own.
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <string>
#include <string_view>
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

// Whether the paragraph's text may be exchanged in place: nothing in it but bookmarks keeps a position
// of its own (fields, links, notes, anchored shapes, a drop cap); bookmarks follow the text from their
// codes. (The paragraph is analysed first.)
bool ParTakesTextEdits(TDoc& doc, int32_t par);

// Whether positions [start, end) of the paragraph may be exchanged: text units only inside one run of
// format, reaching at least the position after start (typing takes its format from the first
// character and its highlight from the second position), and no mark around exactly them (replacing
// its whole text would take the mark away on the full road).
bool RangeTakesExchange(const TPar& par, int32_t start, int32_t end);

// Whether the text may go in place of the range starting at `start` by an exchange: ordinary
// characters the run's font draws, not empty (an emptied run would lose its format codes, and an
// Undo would not bring them back), in the document's language when it has one.
bool TextFitsExchange(TDoc& doc, const TPar& par, int32_t start, std::u16string_view text);

// Puts the text in place of positions [start, end) of the paragraph by one exchange step when all of
// the above allow it, the caret after the new text and no selection after the edit; false, and
// nothing changed, when it must go the full editing road.
bool ExchangeTextInPar(TDoc& doc, int32_t par, int32_t start, int32_t end, std::u16string_view text);

} // namespace vel
