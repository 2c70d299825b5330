// Character formatting of a range as a step: the codes of the applied slots that stood inside the
// range (and right after it) are recorded and removed, the new values are written at the range's
// start and the values the text after it had at its end; Undo takes out what the step wrote and puts
// the recorded codes back, each at its place among the codes standing there.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"
#include "platform/Memory.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TPar;

class TFormatFontOperation final : public TSubOperation {
public:
    // A code the step took out of the text: its paragraph, the character it stood before, its place
    // among the codes standing there, its slot and value.
    struct TSavedCode {
        int32_t Par;
        int32_t Offset;
        int32_t Index;
        uint8_t Slot;
        int32_t Value;
    };

    // Applies the set slots of `format` to the range (a range within one story).
    TFormatFontOperation(TDoc& doc, const TTextRange& range, const TCharFormat& format);
    void Undo() override;
    void Redo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Saved.size() * sizeof(TSavedCode); }

    // The codes of the applied slots that stood inside the range and right after it, in text order.
    std::vector<TSavedCode> Saved;
    int32_t StartPar = 0;
    int32_t StartOffset = 0;
    int32_t EndPar = 0;
    int32_t EndOffset = 0;
    // The format applied (unset slots untouched).
    TCharFormat NewFormat {};

private:
    void RelayoutRange();
    // The part of a paragraph the step covers: [from, to), and whether the text goes on after it.
    void PartOf(const TPar& par, int32_t index, int32_t& from, int32_t& to) const;
};

// The worker of dcFormatCharacters in its basic form: the set slots of the format applied to every
// range (the range list, else the one range, else the selection), one step per range. With only a
// caret nothing is recorded: the format goes into the typing format.
void FormatCharacters(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TCharFormat& format);

// dcFormatCharacters flag: the post-edit selection is emptied.
inline constexpr uint8_t kFormatEmptiesSelection = 1;

// The record of dcFormatCharacters: the text (a range list, else a range, else the selection), the
// change (only its set slots are applied) and flags (kFormatEmptiesSelection).
struct TFormatCharactersArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    const TCharFormat* Format = nullptr;
    uint8_t Flags = 0;
};
template <> struct TCommandArgsOf<dcFormatCharacters> {
    using Type = TFormatCharactersArgs;
};

// Of the pairs that exclude each other (strikethrough and double strikethrough, small and all
// capitals, shadow or outline and emboss or engrave) only the higher slot switched on stays on.
void ApplyExclusivePairs(TCharFormat& format);

void RegisterFormatFontCommands();

} // namespace vel
