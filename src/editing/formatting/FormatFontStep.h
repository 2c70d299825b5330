// Character formatting of a range as a step: the codes of the applied slots that stood inside the
// range are recorded and removed, the new values are written at the range's start and the old ones
// restored at its end; Undo puts the recorded codes back.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "editing/undo/SubOperation.h"
#include "platform/Memory.h"

#include <cstdint>

namespace vel {

class TDoc;

class TFormatFontOperation final : public TSubOperation {
public:
    // Applies the set slots of `format` to the range (a range within one story).
    TFormatFontOperation(TDoc& doc, const TTextRange& range, const TCharFormat& format);
    void Undo() override;
    void Redo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Saved.Size(); }

    // Per paragraph {index, byte length} followed by groups {offset, count, count × {slot, value}}.
    TMemory Saved;
    int32_t StartPar = 0;
    int32_t StartOffset = 0;
    int32_t EndPar = 0;
    int32_t EndOffset = 0;
    // The format applied (unset slots untouched) and the one in force at the range's end before.
    TCharFormat NewFormat {};
    TCharFormat EndFormat {};

private:
    void RelayoutRange();
};

// The worker of dcFormatCharacters in its basic form: the set slots of the format applied to every
// range (the range list, else the one range, else the selection), one step per range.
void FormatCharacters(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TCharFormat& format);

void RegisterFormatFontCommands();

} // namespace vel
