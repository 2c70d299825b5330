// The picture layout commands of the PIC menu: the wrap kinds (in line, square, top and bottom,
// behind, in front, tight, through) and the nine positions on the page. Each applies to the selected
// pictures as one dcFormatShapes step; pictures whose properties would not change are left out.
#pragma once

namespace vel {

class TCommandManager;
class TDoc;

// The new wrap kind or position of command `id` for the selected pictures; false when nothing changed.
bool ApplyPictureLayout(TDoc& doc, int id);

// Select picture: the floating pictures of the selection become the selected shapes, the inline ones
// the selected text. False when the selection holds no picture.
bool SelectPictures(TDoc& doc);
// Move with Text (the picture's place counts from its paragraph) or Fix Position on Page (from the
// margin) for the selected floating pictures, keeping each where it stands; one step.
bool MovePicturesWithText(TDoc& doc, bool withText);

void RegisterPictureHandlers(TCommandManager& commands);

} // namespace vel
