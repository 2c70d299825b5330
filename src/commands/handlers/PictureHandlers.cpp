/*
 * The layout commands change copies of the selected pictures' properties and send only the copies
 * that differ to the executor, together in one request. The commands that act on the pictures
 * themselves first turn them into the selection: Copy and Delete call SelectPictures and then run
 * the ordinary text command over the result. Moving with the text goes another way, through
 * TPictureFormat, because the picture's offset has to be recalculated along with its reference.
 */
#include "commands/handlers/PictureHandlers.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/ShapeDialogHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/shapes/PictureFormatState.h"
#include "editing/shapes/ShapeCommands.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "services/CommandIds.h"

namespace vel {

namespace {

constexpr int kFirstPosition = cmPictureMoveWithText + 2; // 15097: top left .. 15105: bottom right
constexpr int kLastPosition = kFirstPosition + 8;

bool PictureHandlersWrapsByPoints(int32_t kind)
{
    return kind == wkTight || kind == wkThrough;
}

// The wrap of a layout command on a copy of a picture's properties.
void ApplyWrap(TShape& shape, TShapeProps& props, int id)
{
    // Only `props`, the caller's copy, is written here; `shape` is read for its graphic. An id
    // outside the layout commands leaves the copy as it was, so the caller then finds nothing to
    // change.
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
        if (!PictureHandlersWrapsByPoints(props.WrapKind) && !props.HasWrapPolygon() && shape.Graphic)
            props.WrapPolygon = shape.Graphic->ComputeWrapPolygon();
        // This has to follow the polygon test above, which looks at the wrap kind the picture had
        // before.
        props.WrapKind = id == cmPictureTight ? wkTight : wkThrough;
        props.SetProp(spBehindDocument, 1);
        break;
    }
    default:
        if (id >= kFirstPosition && id <= kLastPosition) {
            const int n = id - kFirstPosition;
            // A picture that wraps by points keeps its wrap when it is positioned. The others,
            // inline ones included, become square, since an inline picture has no place of its own
            // on the page.
            if (!PictureHandlersWrapsByPoints(props.WrapKind)) {
                props.WrapKind = wkSquare;
                props.RemoveProp(spBehindDocument);
            }
            // The ids run down the columns: the quotient picks the column and the remainder the
            // row, both counted from 1. For 15098, n is 1, which gives horizontal 1 and vertical
            // 2; for 15103, n is 6, which gives 3 and 1.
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
        // Choosing the layout a picture already has gives equal properties, and such a picture
        // must not cause an empty undo step.
        if (props == shape->Props)
            continue;
        // The two lists run in parallel: Props[i] belongs to Shapes[i], so both are always
        // extended together.
        request.Shapes.push_back(shape->Handle());
        request.Props.push_back(std::move(props));
    }
    if (request.Shapes.empty())
        return false;
    ExecuteCommand<dcFormatShapes>(doc, { .Request = &request });
    return true;
}

// Nothing is touched before the check for an empty list, so a false result means that selection,
// caret and selected shapes are as they were. Callers rely on this to return without restoring
// anything.
bool SelectPictures(TDoc& doc)
{
    const std::vector<TShape*> pictures = cmdq::SelectedPictures(doc);
    if (pictures.empty())
        return false;
    std::vector<THandle> floating;
    for (const TShape* shape : pictures)
        if (shape->Props.WrapKind != wkInline)
            floating.push_back(shape->Handle());
    // An inline picture is its own character.
    std::vector<TTextRange> inlines;
    // The range covers just that character: a picture at offset 5 gives the range from 5 to 6.
    for (const TTextPos& at : cmdq::SelectedInlinePictures(doc))
        inlines.push_back({ at, { at.Par, at.Offset + 1, 0, 0 } });
    // The selection passes through several states below; the flag holds back drawing until the
    // single RepaintView at the end. Each push needs its PopFlag.
    doc.PushFlagSet(TModeFlag::NoRepaint);
    SelectRanges(doc, inlines);
    if (inlines.empty() && !floating.empty()) {
        // Only floating pictures: the caret goes to the paragraph of the last one.
        Deselect(doc, 0);
        const TShape* last = ShapeOfHandle(TShapeHandle(floating.back()));
        if (last && last->AnchorPar)
            SetCaret(doc, last->AnchorPar->GetIndex(), 0, mcDropSelection, 0);
    }
    FollowObjectSelection(doc);
    doc.PopFlag();
    // The shapes are assigned last, so the list stands whatever the selection and caret calls
    // above did to it.
    doc.SelectedShapes = std::move(floating);
    RepaintView(doc);
    return true;
}

bool MovePicturesWithText(TDoc& doc, bool withText)
{
    std::vector<TShape*> floating;
    for (TShape* shape : cmdq::SelectedPictures(doc))
        if (shape->Props.WrapKind != wkInline)
            floating.push_back(shape);
    if (floating.empty())
        return false;
    // Paragraph (moves with the text) or margin (a fixed place on the page); the picture stays
    // where it stands.
    const int32_t relation = withText ? 2 : 0;
    // Relations 2 and 3 both count as moving with the text. With `withText` true, a picture at 3
    // is dropped and keeps its 3, while one at 0 stays in the list and goes to 2; with it false,
    // the one at 0 is dropped instead.
    std::erase_if(floating, [&](const TShape* shape) {
        const int32_t old = shape->Props.GetProp(spPosRelV);
        const bool moves = old == 2 || old == 3;
        return moves == withText;
    });
    if (floating.empty())
        return false;
    TPictureFormat format(doc, std::move(floating));
    // Here the relation is only changed in `format`; the document gets it from Apply, whose result
    // tells the caller whether anything happened.
    format.MoveVerticalReference(relation);
    return format.Apply();
}

void RegisterPictureHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Pictures);
    TCommandManager* manager = &commands;
    auto run = [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            ApplyPictureLayout(*doc, id);
    };
    commands.RegisterHandler(cmPictureInLineWithText, cmPictureThrough, run);
    commands.RegisterHandler(kFirstPosition, kLastPosition, run);
    commands.RegisterHandler(cmSelectPicture, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            SelectPictures(*doc);
    });
    commands.RegisterHandler(cmCopyPicture, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // The pictures alone go to the clipboard; the user's selection comes back afterwards.
        const TCompoundFragment saved = *doc->Selection;
        // Caret and shapes are copied before SelectPictures, which overwrites both. They must be
        // values, not references into the document.
        const TTextPos caret = doc->Caret;
        const std::vector<THandle> shapes = doc->SelectedShapes;
        if (!SelectPictures(*doc))
            return;
        // The copy has to run between the two selection changes, while the pictures are still what
        // is selected.
        manager->Execute(cmCopy);
        doc->PushFlagSet(TModeFlag::NoRepaint);
        SelectRanges(*doc, saved);
        // The caret is written after SelectRanges, so that the saved position is the one that
        // remains.
        doc->Caret = caret;
        doc->PopFlag();
        doc->SelectedShapes = shapes;
        RepaintView(*doc);
    });
    commands.RegisterHandler(cmDeletePicture, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        // The pictures' selection is not undone here as it is for Copy, because the command
        // deletes exactly what was selected. The flag extends the deletion to the selected shapes,
        // which the text ranges do not cover.
        if (doc && SelectPictures(*doc))
            ExecuteCommand<dcDeleteText>(*doc, { .Flags = uint32_t(dfWithShapes) });
    });
    commands.RegisterHandler(cmPictureMoveWithText, cmPictureFixPositionOnPage, [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            MovePicturesWithText(*doc, id == cmPictureMoveWithText);
    });
}

} // namespace vel
