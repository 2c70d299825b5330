// The step that ends the overtyping of a multi-range selection: taking back the command that began
// it leaves the mode.
#pragma once

#include "editing/undo/SubOperation.h"

namespace vel {

class TDoc;

// Clears TModeFlag::OvertypeMultiSelection.
class TDeactivate_OvertypeMulSelection_Operation final : public TSubOperation {
public:
    explicit TDeactivate_OvertypeMulSelection_Operation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Undo() override;
};

} // namespace vel
