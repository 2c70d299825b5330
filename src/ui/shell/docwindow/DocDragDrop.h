// Drag and drop between a document window and the rest of the desktop. As a drop target the window
// takes what the paste can take (text, RTF, HTML, pictures, links) and lists of files, from other
// programs and from the program's other windows; as a drag source it offers its selection as RTF and
// text, or as a picture when the selection is one, rendered only when the target reads it. A drag
// inside one window is the window's own mouse handling.
#pragma once

#include <Qt>

class QEvent;
class QMimeData;

namespace vel {

class TDoc;
class TDocForm;

// Handles the drag events that reach the document view; true when the event was one of them.
bool HandleDocDragEvent(TDocForm& form, QEvent& event);

// The data object of a drag of the document's selection; null when nothing is selected. Its
// formats are rendered when the target reads them; a format that cannot be rendered gives no data.
QMimeData* MakeSelectionDragData(TDoc& doc);

// Drags the document's selection out of its window (the window starts it once the mouse leaves it
// with the button down). A move into another document deletes the selection here afterwards.
Qt::DropAction StartSelectionDrag(TDocForm& form);

} // namespace vel
