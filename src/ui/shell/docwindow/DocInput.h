// The one place where Qt's input events reach a document window. Every key, mouse, wheel and input
// method event of the document view comes through TranslateDocInput, which turns it into the key
// codes, hit records and mouse decisions of the engine (editing/input/) and carries them out: typed
// characters, the caret keys, clicks and drags that select, the wheel, auto-scroll while a drag
// leaves the window, the hand tool, middle-button panning and the magnifying glass.
#pragma once

#include "document/paint/hit/HitTest.h"
#include "editing/input/CtrlTapGesture.h"
#include "editing/input/KeyNavigation.h"
#include "editing/input/MouseSelection.h"
#include "editing/input/PictureMouse.h"
#include "editing/input/ShapeMouse.h"
#include "editing/input/TableMouse.h"

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <memory>
#include <string_view>
#include <vector>

class QEvent;
class QVariant;

namespace vel {

class TDocForm;

// What the window keeps between input events.
class TDocInputState final : public QObject {
public:
    explicit TDocInputState(TDocForm& form);

    TKeyNavState keys;
    TCtrlTapGesture ctrlTaps;
    TMouseSelection mouse;
    // The press position (view pixels) for the drag threshold; dropped once it is passed.
    QPoint pressPos;
    bool pressPending = false;
    bool leftDown = false;
    // A Ctrl+click on a web address is followed when the button goes up where it went down.
    bool linkPending = false;
    QPoint linkPos;
    // Triple-click detection: the time and place of the last double click.
    qint64 lastDoubleClick = -1;
    QPoint lastDoubleClickPos;
    // Auto-scroll: the pointer (view pixels), its key state and when it last really moved.
    QTimer autoScroll;
    QPoint autoPointer;
    qint64 lastRealMove = 0;
    // A floating shape moved (Handle 0) or resized by a handle while the button is held: the
    // shape, its rectangle (document pixels) at the press and whether the drag threshold was passed.
    TShapeHit shapeDrag;
    bool shapeDragging = false;
    QPoint shapePointer;
    bool shapeKeepAspect = false;
    // The drag goes to the ruler's grid (Alt held: not).
    bool shapeSnap = true;
    // A wrap point of the point-edited picture moved, or one inserted on an edge, while the button
    // is held (Shape null: none), and where the pointer is.
    TWrapPointHit wrapDrag;
    QPoint wrapPointer;
    // The selected shape whose anchor mark is dragged while the button is held (null: none).
    TShape* anchorDrag = nullptr;
    // A table border or handle dragged while the button is held (Hit.Part tpNone: none), and where
    // the pointer is.
    TTableDrag tableDrag;
    QPoint tablePointer;
    // A handle of the selected inline picture dragged while the button is held (Shape null: none),
    // and where the pointer is.
    TPictureResize pictureResize;
    QPoint picturePointer;
    bool pictureKeepAspect = false;
    // The selection is being dragged inside the window (a press in it and a move past the threshold),
    // and the drop caret (view pixels) where it would go; empty while there is no place.
    bool selectionDragging = false;
    QRect dropCaret;
    // Hand tool and middle-button panning.
    bool handPanning = false;
    QPoint handOrigin;
    int32_t handScrollX = 0, handScrollY = 0;
    bool middlePanning = false;
    QPoint panOrigin;
    QPoint panPointer;
    QTimer panTimer;

private:
    TDocForm& form_;
};

// True when the event was taken.
bool TranslateDocInput(TDocForm& form, QEvent& event);
// The outline (view pixels) of a shape being moved or resized, drawn over the page while the drag
// runs; empty when none runs.
QRect ShapeDragOutline(TDocForm& form);
// The frame (view pixels) of an inline picture being resized by a handle; empty when none is.
QRect PictureResizeFrame(TDocForm& form);
// The line (view pixels) a table border being dragged would move to, or the outline of the table being
// moved or resized by a handle; empty when no table drag runs. `line` tells which it is.
QRect TableDragFeedback(TDocForm& form, bool& line);
// The wrap outline of the point-edited picture (view pixels), with the vertex being dragged where
// the pointer is; empty when no picture's points are edited.
std::vector<QPoint> WrapPointsFeedback(TDocForm& form);
// The drop caret of a selection being dragged inside the window (view pixels); empty when none.
QRect DropCaretRect(TDocForm& form);
// The answers the view gives the input method (the caret rectangle, the text around it).
QVariant DocInputMethodQuery(TDocForm& form, Qt::InputMethodQuery query);
// A character typed by its code (Alt+numpad digits, or "X" for Alt+X); tells the user when no font
// draws it.
void InsertCharCodeInto(TDocForm& form, std::string_view code);

} // namespace vel
