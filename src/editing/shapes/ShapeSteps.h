// Steps of the shape commands: a shape's properties exchanged, a shape taken out of the stacking
// order (or put back), a shape moved to another place in it.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/pictures/ShapeProps.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>

namespace vel {

class TDoc;

class TFormatShapeOperation final : public TSubOperation {
public:
    TFormatShapeOperation(TDoc& doc, THandle shape, int32_t par, TShapeProps props)
        : TSubOperation(doc)
        , Shape(shape)
        , Par(par)
        , Props(std::move(props))
    {
    }
    void Undo() override;

    THandle Shape;
    int32_t Par;
    TShapeProps Props;
};

// While the document is undoing, the other shapes make room again at the removed shape's place;
// otherwise they close the gap it leaves.
class TRemoveShapeFromZOrderOperation final : public TSubOperation {
public:
    TRemoveShapeFromZOrderOperation(TDoc& doc, THandle shape)
        : TSubOperation(doc)
        , Shape(shape)
    {
    }
    void Undo() override;

    THandle Shape;
};

// Exchanges the shape's z-order with the stored one; the shapes of its layer between the two places
// shift by one.
class TChangeShapeZOrderOperation final : public TSubOperation {
public:
    TChangeShapeZOrderOperation(TDoc& doc, THandle shape, int32_t zOrder)
        : TSubOperation(doc)
        , Shape(shape)
        , ZOrder(zOrder)
    {
    }
    void Undo() override;

    THandle Shape;
    int32_t ZOrder;
};

} // namespace vel
