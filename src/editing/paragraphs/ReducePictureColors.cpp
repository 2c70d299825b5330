/*
 * Redraws the selected pictures with fewer colours and swaps each for a palette PNG.
 * ReducePictureColors first gathers the pictures that have too many colours, then takes each
 * through bitmap, quantizing, PNG bytes and a new graphic, which a step exchanges for the old one.
 * The shape selection is recorded before and after these steps. A picture that fails on the way is
 * passed over, and the others are still done.
 */
#include "editing/paragraphs/ReducePictureColors.h"

#include "containers/pictures/ColorReduction.h"
#include "containers/pictures/PngImage.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/Par.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace {

constexpr int kOnePictureText = 403;
constexpr int kPictureOfText = 404;

// "Processing image %d of %d ...", with the picture's number and the count.
std::string PictureOfText(size_t number, size_t count)
{
    std::string text = UiText(kPictureOfText);
    // The first "%d" is filled by hand because FormatTextInt gets only one number; the count then
    // goes into the one that is left.
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return FormatTextInt(text, static_cast<long long>(count));
}

void RecordShapeSelection(TDoc& doc)
{
    AddStep(doc, std::make_unique<TSelShapesOperation>(doc, doc.SelectedShapes));
}

// The paragraph that holds the shape: its inline character, else its anchor.
int32_t ParOfShape(
    const TShape& shape, const std::vector<THandle>& handles, const TCompoundFragment& ranges, THandle handle)
{
    // Relies on the inline shapes coming first in `handles`, in the order of `ranges`. With three
    // handles and two ranges, the first two take their paragraph from the ranges and the third
    // from its anchor, or 0 without one.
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
    // Level 3 gives 1 << 4, which is 16 colours; the cap at 7 holds this to 256.
    const int32_t colors = 1 << (level + 1);
    RecordShapeSelection(doc);
    std::vector<THandle> handles;
    TFragmentPtr ranges = AcquireFragment();
    CollectSelectedShapes(doc, &handles, ranges.get(), csInlineShapes);
    bool changed = false;
    // The pictures are gathered before the first one is changed, so that the captions can give
    // their number.
    std::vector<TShape*> pictures;
    for (const THandle handle : handles) {
        TShape* shape = ShapeOfHandle(handle);
        if (shape && shape->Graphic && shape->Graphic->GetColorCount() > colors)
            pictures.push_back(shape);
    }
    int number = 0;
    for (TShape* shape : pictures) {
        const THandle handle = shape->Handle();
        TRaster bitmap = shape->Graphic->CreateBitmap();
        if (bitmap.Empty())
            continue;
        // "Processing image ..." or "Processing image 2 of 3 ...", row by row.
        ++number;
        const std::string caption = pictures.size() == 1 ? std::string(UiText(kOnePictureText))
                                                         : PictureOfText(number, pictures.size());
        Progress().Begin(caption, bitmap.Height());
        TPNGImage reduced(QuantizeBitmap(bitmap, level, [](int32_t rows) { Progress().Step(rows); }));
        Progress().End();
        // Must come before the saving, so that the stream gets the palette form.
        ConvertToPaletteBitmap(reduced);
        TMemory png;
        reduced.SaveToStream(png);
        auto graphic = std::make_unique<TDocGraphic>(shape);
        // The span only borrows the buffer of `png`, which lives until the end of this pass.
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(png.Data()), png.Size());
        if (!graphic->SetDataFile(nullptr, bytes, false))
            continue;
        graphic->SetPictureKind(pkPng);
        graphic->SetUnloaded(false);
        // This is the limit of the level, not a count of the colours the result really uses.
        graphic->ColorCount = colors;
        if (IsPictureMemoryHigh())
            graphic->SetUnloaded(true);
        // The step takes over the new graphic, so everything has to be set on it before this call.
        ExecuteStep(std::make_unique<TChangeShapeGraphicOperation>(
            doc, handle, std::move(graphic), ParOfShape(*shape, handles, *ranges, handle)));
        changed = true;
    }
    // Runs even if no picture changed, so the selection is handled the same way in both cases.
    KeepSelectionAfterEdit(doc);
    RecordShapeSelection(doc);
    doc.SetFlag(TModeFlag::KeepSelectedShapes, true);
    return changed;
}

void RegisterPictureColorCommands()
{
    RegisterCommandWorker<dcReducePictureColors>([](TDoc& doc, const TReducePictureColorsArgs& args) {
        ReducePictureColors(doc, args.Level);
        return true;
    });
}

} // namespace vel
