// Sorting paragraphs as a step: the first application sorts them by the locale's collation and
// records every exchange; later ones replay the exchanges, whose order is reversed each time so that
// the next application undoes the permutation. Cell boundaries stay where they are.
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vel {

class TDoc;

class TSortParsOperation final : public TSubOperation {
public:
    TSortParsOperation(TDoc& doc, int32_t firstPar, int32_t lastPar, int32_t order)
        : TSubOperation(doc)
        , FirstPar(firstPar)
        , LastPar(lastPar)
        , Order(order)
    {
    }
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Swaps.size() * sizeof(Swaps[0]); }

    int32_t RedoCount = 0;
    std::vector<std::pair<int32_t, int32_t>> Swaps;
    int32_t FirstPar;
    int32_t LastPar;
    int32_t Order; // 1 descending

private:
    void Exchange(int32_t a, int32_t b);
};

} // namespace vel
