/*
 * Manages the life of shapes inside a document's Shapes vector, whose entries own them. Copying
 * builds a complete shape first and hands it over through AddShape; freeing erases the owning
 * entry, which destroys the shape and its picture. The selection lists shapes by handle, so
 * freeing has to clean that list as well.
 */
#include "document/pictures/DocShapes.h"

#include "document/doc/Doc.h"

#include <algorithm>

namespace vel {

// The copy gets its own handle from the constructor; anchor, page rectangle and work flags are not
// taken over, so the caller has to place it.
TShape* DuplicateShape(TDoc& doc, TShape& source)
{
    auto copy = std::make_unique<TShape>(&doc);
    copy->Props = source.Props;
    copy->Rect = source.Rect;
    copy->PlacedStory = source.PlacedStory;
    if (source.Graphic) {
        TDocGraphic& from = *source.Graphic;
        TDocGraphic& to = *copy->Graphic;
        from.SetUnloaded(true);
        // A copy that cannot get its data shows the missing-picture placeholder, as a picture whose
        // file went away does; the source stays as it was.
        if (!from.FileName.empty())
            to.SetDataFile(&from.FileName, {}, !from.OwnsDataFile());
        to.PictureKind = from.PictureKind;
        to.MapMode = from.MapMode;
        to.SourceWidth = from.SourceWidth;
        to.SourceHeight = from.SourceHeight;
        to.WasWmf = from.WasWmf;
        to.ColorCount = from.ColorCount;
    }
    return doc.AddShape(std::move(copy));
}

void FreeShape(TDoc& doc, TShape* shape)
{
    if (!shape)
        return;
    auto& selected = doc.SelectedShapes;
    // Must come before the erase below, which may destroy the shape whose handle is read here.
    selected.erase(std::remove(selected.begin(), selected.end(), shape->Handle()), selected.end());
    auto& shapes = doc.Shapes;
    const auto it = std::find_if(shapes.begin(), shapes.end(),
        [shape](const std::unique_ptr<TShape>& own) { return own.get() == shape; });
    if (it != shapes.end())
        shapes.erase(it);
}

TShape* OldestPictureShape(const TDoc& doc, const TShape* skip)
{
    TShape* oldest = nullptr;
    for (const auto& shape : doc.Shapes) {
        if (!shape || shape.get() == skip || !shape->Graphic || shape->Graphic->IsUnloaded())
            continue;
        // Strict comparison keeps the earlier shape: paint counts 5, 2, 2 choose the second.
        if (!oldest || shape->Graphic->PaintCount < oldest->Graphic->PaintCount)
            oldest = shape.get();
    }
    return oldest;
}

} // namespace vel
