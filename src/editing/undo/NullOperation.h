// TNullOperation: a step that changes nothing in the document. It keeps an operation that would
// otherwise be empty in the undo history (a replacement with search patterns that found nothing to
// change still counts as the user's action) and asks for the layout from a page again.
#pragma once

#include "editing/undo/SubOperation.h"

#include <cstdint>

namespace vel {

class TNullOperation final : public TSubOperation {
public:
    TNullOperation(TDoc& doc, int32_t page)
        : TSubOperation(doc)
        , Page(page)
    {
    }
    void Undo() override;

    int32_t Page;
};

} // namespace vel
