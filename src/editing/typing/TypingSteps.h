// Steps of the typing and deleting work: ending the overtyping of a multi-range selection, and
// sorting paragraphs (command dcSortParagraphs).
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vel {

class TDoc;

// Clears efOvertypeMultiSelection.
class TDeactivate_OvertypeMulSelection_Operation final : public TSubOperation {
public:
    explicit TDeactivate_OvertypeMulSelection_Operation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Undo() override;
};

// Sorts paragraphs by their text (the locale's order): the first application sorts and records every
// exchange; later ones replay the exchanges, whose order is reversed each time so that the next
// application undoes the permutation. Cell boundaries stay where they are.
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

// The worker of dcSortParagraphs in its basic form: sorts the paragraphs from `first` to `last`
// (option bit 1: descending); true when it sorted.
bool SortParagraphs(TDoc& doc, int32_t first, int32_t last, uint8_t options);

void RegisterTypingCommands();

} // namespace vel
