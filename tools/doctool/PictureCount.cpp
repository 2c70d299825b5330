/*
 * Walks each paragraph's content once and sorts the shapes it meets by how the text refers to
 * them: directly through a shape code, or through the data value of an anchor mark.
 */
#include "PictureCount.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"

namespace vel {

namespace {

bool Counts(const TShape* shape)
{
    return shape && !(shape->WorkFlags & kShapeDeletedFlag);
}

} // namespace

TPictureCount CountPictures(const TDoc& doc)
{
    TPictureCount count;
    for (const auto& par : doc.Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode)
                continue;
            if (item.Entry.Code == pcShape) {
                count.Inline += Counts(ShapeOfHandle(item.Entry.Value));
            } else if (item.Entry.Code == pcMarkStart) {
                // Only the start code is examined, so an anchor with both a start and an end code
                // adds one.
                const TField* mark = MarkOfHandle(item.Entry.Value);
                if (mark && mark->Kind == mkShapeAnchor)
                    count.Floating += Counts(ShapeOfHandle(mark->DataValue));
            }
        }
    }
    return count;
}

} // namespace vel
