/*
 * Exchanges stretches of plain text inside one paragraph and takes the exchange back. The two
 * checks work on the paragraph's raw content, where text units of two bytes stand between code
 * entries of fixed size. The step swaps its edits for their inverse each time it runs, so the same
 * method serves both directions. The bytes change first, then the kept positions and the character
 * count, and marks, proofing, tables and layout follow from the finished text.
 */
#include "find/ParTextEditStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/services/ProofingServices.h"
#include "editing/insertion/InsDelOperation.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/undo/PostEdit.h"
#include "services/EngineServices.h"

#include <cstring>

namespace vel {

bool IsPlainTextStretch(const TPar& par, int32_t start, int32_t end)
{
    // An end equal to CharCount is refused, so the paragraph's last position never counts as plain
    // text.
    if (start < 0 || end <= start || end >= par.CharCount)
        return false;
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    const size_t at = par.CharByteOffset(start);
    if (at + 2 > size || ReadUnit(data + at) == 0)
        return false;
    return TextRunEnd(data, size, at) >= at + size_t(end - start) * 2;
}

bool MarkAroundExactly(const TPar& par, int32_t start, int32_t end)
{
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    const size_t first = par.CharByteOffset(start);
    // Two bytes per position holds only without code entries inside, so the range must already be
    // a plain stretch.
    const size_t last = first + size_t(end - start) * 2;
    // Walks outward over the adjoining code entries on both sides; a start and an end pair up only
    // when their values are equal.
    for (size_t before = first; CodeEntryEndsAt(data, before); before -= kCodeEntrySize) {
        const TCodeEntry opening = ReadCodeEntry(data + before - kCodeEntrySize);
        if (opening.Code != pcMarkStart)
            continue;
        for (size_t after = last; IsCodeEntryAt(data, size, after); after += kCodeEntrySize) {
            const TCodeEntry closing = ReadCodeEntry(data + after);
            if (closing.Code == pcMarkEnd && closing.Value == opening.Value)
                return true;
        }
    }
    return false;
}

size_t TParTextEditStep::MemoryUse() const
{
    size_t bytes = kBaseMemoryUse + Edits.size() * sizeof(TParTextEdit);
    for (const TParTextEdit& edit : Edits)
        bytes += edit.Text.size() * sizeof(char16_t);
    return bytes;
}

void TParTextEditStep::Undo()
{
    TPar* par = Doc.ParAt(Par);
    if (!par || Edits.empty())
        return;
    // From the last edit to the first, so that the offsets of those before stay valid.
    std::vector<TParTextEdit> back(Edits.size());
    for (size_t i = Edits.size(); i-- > 0;) {
        const TParTextEdit& edit = Edits[i];
        const size_t at = par->CharByteOffset(edit.Offset);
        const size_t length = size_t(edit.Length) * 2;
        std::u16string taken(size_t(edit.Length), u'\0');
        std::memcpy(taken.data(), par->Content.Data() + at, length);
        par->Content.Erase(at, length);
        par->Content.Insert(at, edit.Text.data(), edit.Text.size() * 2);
        // The inverse has the new text's length and holds the text taken out; its offset is still
        // the old one until the next loop.
        back[i] = TParTextEdit { edit.Offset, int32_t(edit.Text.size()), std::move(taken) };
    }
    par->Content.Seek(par->Content.Size());
    // The edits that take this back stand where the new texts now are; the positions the program
    // keeps follow each change in turn.
    int32_t delta = 0;
    TTextPos caret {};
    for (size_t i = 0; i < back.size(); ++i) {
        // Earlier edits shift later ones: if 3 units at 2 become 5, delta is 2 and an edit at 10
        // now stands at 12.
        back[i].Offset = Edits[i].Offset + delta;
        const int32_t at = back[i].Offset;
        const TTextRange removed { { Par, at, 0, 0 }, { Par, at + Edits[i].Length, 0, 0 } };
        const TTextRange inserted { { Par, at, 0, 0 }, { Par, at + back[i].Length, 0, 0 } };
        AdjustPositionsForReplace(Doc, removed, inserted);
        delta += back[i].Length - Edits[i].Length;
        caret = inserted.End;
    }
    par->CharCount += delta;
    par->ContentChanged();
    // From here a second run restores what this one removed.
    Edits = std::move(back);

    if (!Doc.Flag(TModeFlag::MarksStale)) {
        UpdateMarksOfPar(Doc, Par);
    }
    const int32_t level = par->Format.Get(ppOutlineLevel);
    if (level != 9 && level != kUnset32)
        Doc.SetFlag(TModeFlag::OutlineChanged, true);
    EngineService<IProofingService>().RestartSpellcheck(Doc);
    if (Doc.IsParInTable(Par))
        Doc.ResetTableCaches();
    RelayoutParInPlace(Doc, Par);
    CurrentPostActions(Doc).NewCaret = caret;
}

} // namespace vel
