// Paragraph properties as an exchanging step: the step holds, per paragraph, property values that
// it exchanges with the paragraph's; the first application puts the new values in, the next one the
// old ones back.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/ParFormat.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

struct TParPropValue {
    uint8_t Prop = 0;
    int32_t Value = 0;
};
struct TParValues {
    int32_t Par = 0;
    std::vector<TParPropValue> Values;
};

class TFormatParsOperation final : public TSubOperation {
public:
    explicit TFormatParsOperation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Undo() override;
    size_t MemoryUse() const override;

    std::vector<TParValues> Values;
};

// The worker of dcFormatParagraphs in its basic form: the set properties of `format` given to every
// paragraph of the ranges (the range list, else the one range, else the selection or the caret's
// paragraph); one step holds what changed.
void FormatParagraphs(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TParFormat& format);

// The record of dcFormatParagraphs: the paragraphs (a range list, else a range, else the selection)
// and the change (only its set properties are given).
struct TFormatParagraphsArgs {
    const TCompoundFragment* Ranges = nullptr;
    const TTextRange* Range = nullptr;
    const TParFormat* Format = nullptr;
};
template <> struct TCommandArgsOf<dcFormatParagraphs> {
    using Type = TFormatParagraphsArgs;
};

void RegisterFormatParsCommands();

} // namespace vel
