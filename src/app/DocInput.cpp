#include "app/DocInput.h"

#include "app/DocForm.h"
#include "commands/ui/FormBases.h"
#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vel {

namespace {

// One notch of the wheel scrolls three lines of this many pixels.
constexpr int32_t kWheelLinePixels = 16;
constexpr int32_t kWheelLinesPerNotch = 3;
// Qt's angle of one wheel notch.
constexpr int kDegreesPerNotch = 120;

bool Wheel(TDocForm& form, const QWheelEvent& wheel)
{
    TDoc* doc = form.Doc();
    const QPoint angle = wheel.angleDelta();
    const bool sideways = (wheel.modifiers() & Qt::ShiftModifier) || angle.y() == 0;
    const int delta = sideways ? (angle.x() ? angle.x() : angle.y()) : angle.y();
    const int32_t pixels = -delta * kWheelLinesPerNotch * kWheelLinePixels / kDegreesPerNotch;
    if (sideways)
        ScrollTo(*doc, doc->ScrollPos[0] + pixels, doc->ScrollPos[1]);
    else
        ScrollTo(*doc, doc->ScrollPos[0], doc->ScrollPos[1] + pixels);
    return true;
}

} // namespace

bool TranslateDocInput(TDocForm& form, QEvent& event)
{
    if (!form.IsReady())
        return false;
    switch (event.type()) {
    case QEvent::Wheel:
        return Wheel(form, static_cast<QWheelEvent&>(event));
    case QEvent::KeyPress:
        // The clipboard keys of a command form; typing and the editing keys come with the keyboard
        // handling of the document window.
        return RouteClipboardKey(static_cast<QKeyEvent&>(event));
    case QEvent::MouseButtonPress:
        form.View().setFocus(Qt::MouseFocusReason);
        return false;
    default:
        return false;
    }
}

} // namespace vel
