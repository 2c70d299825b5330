// TFastReplaceOperation: a field result rewritten in place. The stored text is exchanged unit by unit
// with the paragraph's text units from an offset on (code entries are passed over), so the paragraph
// keeps its length and is laid out again in place.
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

class TFastReplaceOperation final : public TSubOperation {
public:
    TFastReplaceOperation(TDoc& doc, int32_t par, int32_t offset, std::u16string text)
        : TSubOperation(doc)
        , Par(par)
        , Offset(offset)
        , Text(std::move(text))
    {
    }
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Text.size() * sizeof(char16_t); }

    int32_t Par;
    int32_t Offset;
    std::u16string Text;
};

} // namespace vel
