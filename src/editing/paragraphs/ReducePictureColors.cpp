#include "editing/paragraphs/ReducePictureColors.h"

#include "containers/pictures/ColorReduction.h"
#include "containers/pictures/PngImage.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/EditFlags.h"
#include "editing/executor/CommandTable.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace vel {

namespace {

void RecordShapeSelection(TDoc& doc)
{
    AddStep(doc, std::make_unique<TSelShapesOperation>(doc, doc.SelectedShapes));
}

// The paragraph that holds the shape: its inline character, else its anchor.
int32_t ParOfShape(
    const TShape& shape, const std::vector<THandle>& handles, const TCompoundFragment& ranges, THandle handle)
{
    const auto it = std::find(handles.begin(), handles.end(), handle);
    const auto index = int32_t(it - handles.begin());
    if (index < ranges.Count())
        return ranges[index].Start.Par;
    return shape.AnchorPar ? shape.AnchorPar->GetIndex() : 0;
}

} // namespace

bool ReducePictureColors(TDoc& doc, uint8_t level)
{
    level = std::min<uint8_t>(level, 7);
    const int32_t colors = 1 << (level + 1);
    RecordShapeSelection(doc);
    std::vector<THandle> handles;
    TFragmentPtr ranges = AcquireFragment();
    CollectSelectedShapes(doc, &handles, ranges.get(), csInlineShapes);
    bool changed = false;
    for (const THandle handle : handles) {
        TShape* shape = ShapeOfHandle(handle);
        if (!shape || !shape->Graphic || shape->Graphic->GetColorCount() <= colors)
            continue;
        TRaster bitmap = shape->Graphic->CreateBitmap();
        if (bitmap.Empty())
            continue;
        TPNGImage reduced(QuantizeBitmap(bitmap, level));
        ConvertToPaletteBitmap(reduced);
        TMemory png;
        reduced.SaveToStream(png);
        auto graphic = std::make_unique<TDocGraphic>(shape);
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(png.Data()), png.Size());
        if (!graphic->SetDataFile(nullptr, bytes, false))
            continue;
        graphic->SetPictureKind(pkPng);
        graphic->SetUnloaded(false);
        graphic->ColorCount = colors;
        if (IsPictureMemoryHigh())
            graphic->SetUnloaded(true);
        ExecuteStep(std::make_unique<TChangeShapeGraphicOperation>(
            doc, handle, std::move(graphic), ParOfShape(*shape, handles, *ranges, handle)));
        changed = true;
    }
    KeepSelectionAfterEdit(doc);
    RecordShapeSelection(doc);
    doc.SetFlag(efKeepSelectedShapes, true);
    return changed;
}

void RegisterPictureColorCommands()
{
    RegisterCommandWorker(dcReducePictureColors, [](TDoc& doc, TCommandCall& call) {
        ReducePictureColors(doc, ArgByte(call.Args.Data));
        return true;
    });
}

} // namespace vel
