/*
 * Swaps the stored text with the paragraph's, so running the same step again reverses it.
 */
#include "editing/fields/FastReplaceStep.h"

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "editing/undo/PostEdit.h"

#include <cstring>

namespace vel {

void TFastReplaceOperation::Undo()
{
    TPar* par = Doc.ParAt(Par);
    if (!par)
        return;
    uint8_t* data = par->Content.Data();
    const size_t size = par->Content.Size();
    // For Offset 3 this is where character 2 ends, before any codes preceding character 3.
    size_t at = Offset <= 0 ? 0 : par->CharEndByteOffset(Offset - 1);
    size_t k = 0;
    while (k < Text.size() && at + 2 <= size) {
        // A zero unit opens a code entry; k stays put, so no stored character is used up.
        if (ReadUnit(data + at) == 0) {
            at += kCodeEntrySize;
            continue;
        }
        const char16_t unit = char16_t(ReadUnit(data + at));
        const char16_t stored = Text[k];
        std::memcpy(data + at, &stored, 2);
        Text[k++] = unit;
        at += 2;
    }
    par->ContentChanged();
    RelayoutParInPlace(Doc, Par);
}

} // namespace vel
