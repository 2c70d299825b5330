// Steps of the paragraph and case-change work: a paragraph-end character replaced in place, a
// shape's picture exchanged, the selected shapes set.
#pragma once

#include "document/model/HandleRegistry.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TDoc;
class TDocGraphic;

// Replaces the character entry at an offset by another special character (2, 6, 7, 8 as code 23,
// 4 as the cell end code 25); the character found there is kept in its place for the next
// application. The paragraph keeps its length and is laid out again in place.
class TFastReplaceOperation2 final : public TSubOperation {
public:
    TFastReplaceOperation2(TDoc& doc, int32_t par, int32_t offset, char16_t character)
        : TSubOperation(doc)
        , Par(par)
        , Offset(offset)
        , Character(character)
    {
    }
    void Undo() override;

    int32_t Par;
    int32_t Offset;
    char16_t Character;
};

// Exchanges a shape's picture with the stored one.
class TChangeShapeGraphicOperation final : public TSubOperation {
public:
    TChangeShapeGraphicOperation(TDoc& doc, THandle shape, std::unique_ptr<TDocGraphic> graphic, int32_t par);
    ~TChangeShapeGraphicOperation() override;
    void Undo() override;

    THandle Shape;
    std::unique_ptr<TDocGraphic> Graphic;
    int32_t Par;
};

// The selected shapes become the stored list (a pair of these steps brackets a change of them).
class TSelShapesOperation final : public TSubOperation {
public:
    TSelShapesOperation(TDoc& doc, std::vector<THandle> shapes)
        : TSubOperation(doc)
        , Shapes(std::move(shapes))
    {
    }
    void Undo() override;

    std::vector<THandle> Shapes;
};

} // namespace vel
