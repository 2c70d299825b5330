/*
 * Steps that work on the live document and exchange their stored value with the one found there.
 * Running the character step or the picture step a second time therefore restores the first state.
 * The selection step only writes its stored list and keeps nothing of what it replaces.
 */
#include "editing/paragraphs/ReplaceSteps.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/undo/PostEdit.h"

namespace vel {

void TFastReplaceOperation2::Undo()
{
    TPar* par = Doc.ParAt(Par);
    if (!par || Offset < 0 || Offset >= par->CharCount)
        return;
    const size_t at = par->CharByteOffset(Offset);
    // The offset must point at a code entry; erasing kCodeEntrySize bytes from ordinary text would
    // cut into its characters.
    if (!IsCodeEntryAt(par->Content.Data(), par->Content.Size(), at))
        return;
    const TCodeEntry old = ReadCodeEntry(par->Content.Data() + at);
    const char16_t found = CharOfCode(old.Code, old.Value);
    const uint8_t code = Character == scCellEnd ? uint8_t(pcCellEnd) : uint8_t(pcSpecialChar);
    const uint32_t value = Character == scCellEnd ? 0 : uint32_t(Character);
    par->Content.Erase(at, kCodeEntrySize);
    InsertContentCode(par->Content, at, code, value);
    par->ContentChanged();
    // Stored only after the new entry is written, so the next Undo puts the found character back.
    Character = found;
    RelayoutParInPlace(Doc, Par);
    Doc.ResetTableCaches();
}

TChangeShapeGraphicOperation::TChangeShapeGraphicOperation(
    TDoc& doc, THandle shape, std::unique_ptr<TDocGraphic> graphic, int32_t par)
    : TSubOperation(doc)
    , Shape(shape)
    , Graphic(std::move(graphic))
    , Par(par)
{
}

TChangeShapeGraphicOperation::~TChangeShapeGraphicOperation() = default;

void TChangeShapeGraphicOperation::Undo()
{
    TShape* shape = ShapeOfHandle(Shape);
    if (!shape)
        return;
    std::swap(shape->Graphic, Graphic);
    RelayoutParInPlace(Doc, Par);
}

void TSelShapesOperation::Undo()
{
    Doc.SelectedShapes = Shapes;
    Doc.SetFlag(TModeFlag::KeepSelectedShapes, true);
}

} // namespace vel
