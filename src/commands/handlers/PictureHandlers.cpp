#include "commands/handlers/PictureHandlers.h"

#include "commands/enabling/SelectionQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/shapes/ShapeCommands.h"
#include "services/CommandIds.h"

namespace vel {

namespace {

constexpr int kFirstPosition = cmPictureMoveWithText + 2; // 15097: top left .. 15105: bottom right
constexpr int kLastPosition = kFirstPosition + 8;

bool WrapsByPoints(int32_t kind)
{
    return kind == wkTight || kind == wkThrough;
}

// The wrap of a layout command on a copy of a picture's properties.
void ApplyWrap(TShape& shape, TShapeProps& props, int id)
{
    switch (id) {
    case cmPictureInLineWithText:
        props.WrapKind = wkInline;
        props.RemoveProp(spBehindDocument);
        break;
    case cmPictureSquare:
        props.WrapKind = wkSquare;
        props.RemoveProp(spBehindDocument);
        break;
    case cmPictureTopAndBottom:
        props.WrapKind = wkTopBottom;
        props.RemoveProp(spBehindDocument);
        break;
    case cmPictureBehindText:
        props.WrapKind = wkNone;
        props.SetProp(spBehindDocument, 1);
        break;
    case cmPictureInFrontOfText:
        props.WrapKind = wkNone;
        props.RemoveProp(spBehindDocument);
        break;
    case cmPictureTight:
    case cmPictureThrough: {
        // A picture that did not wrap by points yet takes its outline as the polygon.
        if (!WrapsByPoints(props.WrapKind) && !props.HasWrapPolygon() && shape.Graphic)
            props.WrapPolygon = shape.Graphic->ComputeWrapPolygon();
        props.WrapKind = id == cmPictureTight ? wkTight : wkThrough;
        props.SetProp(spBehindDocument, 1);
        break;
    }
    default:
        if (id >= kFirstPosition && id <= kLastPosition) {
            const int n = id - kFirstPosition;
            if (!WrapsByPoints(props.WrapKind)) {
                props.WrapKind = wkSquare;
                props.RemoveProp(spBehindDocument);
            }
            props.SetProp(spPosH, n / 3 + 1);
            props.SetProp(spPosV, n % 3 + 1);
            props.SetProp(spPosRelH, 0);
            props.SetProp(spPosRelV, 0);
        }
        break;
    }
}

} // namespace

bool ApplyPictureLayout(TDoc& doc, int id)
{
    TFormatShapesRequest request;
    request.Mode = fsmProperties;
    for (TShape* shape : cmdq::SelectedPictures(doc)) {
        TShapeProps props = shape->Props;
        ApplyWrap(*shape, props, id);
        if (props == shape->Props)
            continue;
        request.Shapes.push_back(shape->Handle());
        request.Props.push_back(std::move(props));
    }
    if (request.Shapes.empty())
        return false;
    doc.ExecuteCommand(dcFormatShapes, PtrArg(&request));
    return true;
}

void RegisterPictureHandlers(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    auto run = [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            ApplyPictureLayout(*doc, id);
    };
    commands.RegisterHandler(cmPictureInLineWithText, cmPictureThrough, run);
    commands.RegisterHandler(kFirstPosition, kLastPosition, run);
}

} // namespace vel
