// The shape commands: the stacking order of floating shapes in their layers (the header and footer
// layer always behind the body's), and the format-shapes command (executor code 85) that changes
// shapes' properties, turns inline pictures into floating ones and back, and moves shapes in the
// stacking order.
#pragma once

#include "document/model/TextPos.h"

#include "document/model/HandleRegistry.h"
#include "document/pictures/ShapeProps.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// Layers of floating shapes: shapes of headers and footers form layer 3, all others the layer of their
// story.
inline constexpr int kHeaderShapeLayer = 3;
int ShapeLayer(const TShape& shape);

// The z value for a new shape on top of its layer: body shapes go on top of everything, header shapes
// on top of the header layer only.
int32_t NextZOrder(const TDoc& doc, int layer);
// Gives a shape becoming floating (with the new properties `props`) its place on top of its layer: the
// layer of its story, or the header layer for a shape made while a header or footer is edited.
void AssignZOrder(TDoc& doc, TShape& shape, TShapeProps& props);
// Takes a floating shape out of the stacking order (an undoable step).
void RemoveShapeFromZOrder(TDoc& doc, TShape& shape);

// Modes of the format-shapes command.
enum TFormatShapesMode : uint8_t { fsmProperties = 0, fsmAnchor = 3, fsmZOrder = 4 };
// Directions of moves in the stacking order.
enum TZOrderMove : uint8_t { zmForward = 0, zmBackward = 1, zmToFront = 2, zmToBack = 3 };

// The arguments of executor code 85: the shapes, and with fsmProperties one set of new properties
// per shape, with fsmZOrder the direction, with fsmAnchor the place the shapes' anchors move to (and,
// when given, new properties for them).
struct TFormatShapesRequest {
    std::vector<THandle> Shapes;
    uint8_t Mode = fsmProperties;
    std::vector<TShapeProps> Props;
    uint8_t Direction = zmForward;
    TTextPos Target {};
};

// The worker of code 85.
void FormatShapes(TDoc& doc, const TFormatShapesRequest& request);
// The record of dcFormatShapes.
struct TFormatShapesArgs {
    const TFormatShapesRequest* Request = nullptr;
};
template <> struct TCommandArgsOf<dcFormatShapes> {
    using Type = TFormatShapesArgs;
};

void RegisterShapeCommands();

} // namespace vel
