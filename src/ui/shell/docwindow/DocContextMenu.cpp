#include "ui/shell/docwindow/DocContextMenu.h"

#include "commands/menus/ContextMenus.h"
#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "editing/input/ShapeMouse.h"
#include "editing/language/GoBack.h"
#include "editing/selection/SelectionQueries.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/spelling/SpellingPopup.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>

namespace vel {

namespace {

// Keeps a pop-up clear of a band of the screen (the caret's line): a menu that the style placed over
// the band when it showed moves above it. The menu decides its size only as it shows (its items are
// brought up to date then), so the place is checked at that moment.
class TBandKeeper final : public QObject {
public:
    TBandKeeper(const QRect& band, QObject* parent)
        : QObject(parent)
        , band_(band)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* popup = qobject_cast<QWidget*>(watched)) {
                const QRect shown = popup->geometry();
                const QScreen* screen = popup->screen();
                const int top = band_.top() - shown.height();
                if (shown.intersects(band_) && screen && top >= screen->availableGeometry().top())
                    popup->move(shown.left(), top);
            }
        return false;
    }

private:
    QRect band_;
};

// Shows the merged menu of the mask at a screen point and runs the chosen item's command; a menu
// opened from the keyboard keeps clear of the caret's line (`band`).
void PopupContextMenu(TDocForm& form, uint32_t mask, QPoint globalPos, const QRect& band)
{
    TMenu model;
    BuildContextMenu(model, mask);
    // The menu lives for this one showing; its items run their commands when chosen.
    TQtMenu menu(std::move(model), &form.View());
    if (QMenu* popup = menu.MenuOf(menu.Model().root); popup && band.isValid())
        popup->installEventFilter(new TBandKeeper(band, popup));
    menu.Popup(globalPos);
    // The pop-up's widgets (its submenus are its children) go after this showing, once the menu's
    // actions (which know the widgets they are shown in) have gone with it.
    if (QMenu* popup = menu.MenuOf(menu.Model().root))
        popup->deleteLater();
}

// What follows the choice: the caret shows again, the bars catch up, the menu shows.
bool ShowChoice(TDocForm& form, const TContextChoice& choice, QPoint globalPos, const QRect& band = QRect())
{
    TDoc& doc = *form.Doc();
    form.View().update();
    form.UpdateCaret();
    // A marked word: the spelling menu with its suggestions instead.
    if (choice.Spelling) {
        ShowSpellingPopup(form, doc.Caret, globalPos);
        return true;
    }
    if (!choice.Mask)
        return true;
    if (!HasSelection(doc))
        form.ShowCaret();
    form.MainForm().UpdateBarsIfRequested();
    PopupContextMenu(form, choice.Mask, globalPos, band);
    if (form.IsReady())
        RememberEditPosition(doc, doc.Caret);
    return true;
}

} // namespace

bool ShowDocContextMenuAt(TDocForm& form, QPoint viewPoint)
{
    if (!form.IsReady())
        return false;
    TDoc& doc = *form.Doc();
    const TPoint docPoint { viewPoint.x() + doc.ScrollPos[0], viewPoint.y() + doc.ScrollPos[1] };
    TContextSpot spot;
    if (const TShapeHit shape = HitShape(doc, docPoint); shape.Shape) {
        spot.FloatingShape = shape.Shape;
    } else {
        THitRecord hit;
        const TStorySet stories = doc.EditedHeaderFooter ? StoryBit(stHeadersFooters) : 0;
        HitTestDoc(doc, docPoint, hit, stories);
        if (!hit.HasPosition())
            return true;
        spot.Position = hit.Position;
        if (hit.Character.Par != kNoHitPar)
            spot.Character = hit.Character;
    }
    form.View().setFocus(Qt::MouseFocusReason);
    const TContextChoice choice
        = ChooseContextMenu(doc, spot, [](TDoc& d) { return SpellingMenuAt(d, d.Caret); });
    return ShowChoice(form, choice, form.View().mapToGlobal(viewPoint));
}

bool ShowDocContextMenuAtCaret(TDocForm& form)
{
    if (!form.IsReady())
        return false;
    TDoc& doc = *form.Doc();
    // A caret outside the selection goes to the selection's last character.
    if (HasSelection(doc) && !SelectionContainsPos(doc, doc.Caret)) {
        const TCompoundFragment& selection = *doc.Selection;
        TTextPos last = selection[selection.Count() - 1].End;
        if (last.Offset > 0)
            --last.Offset;
        SetCaret(doc, last.Par, last.Offset, 0, 0);
    }
    form.UpdateCaret();
    TContextSpot spot;
    spot.FromKeyboard = true;
    spot.Position = spot.Character = doc.Caret;
    const TContextChoice choice
        = ChooseContextMenu(doc, spot, [](TDoc& d) { return SpellingMenuAt(d, d.Caret); });
    // Below the caret's line, so that the menu does not cover it.
    const QRect caret = form.View().CaretRect();
    const QPoint at(caret.left() + 1, caret.bottom() + 1);
    // The caret's line across the window: a menu with no room below goes above it.
    const QRect band(
        form.View().mapToGlobal(QPoint(0, caret.top())), QSize(form.View().width(), caret.height()));
    return ShowChoice(form, choice, form.View().mapToGlobal(at), band);
}

} // namespace vel
