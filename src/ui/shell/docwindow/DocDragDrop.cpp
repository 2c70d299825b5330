#include "ui/shell/docwindow/DocDragDrop.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/paint/hit/HitTest.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/clips/SelectionCopy.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/clipboard/ClipContent.h"
#include "services/settings/ConfigMan.h"
#include "shell/docwindow/DocDrop.h"
#include "shell/docwindow/DropRules.h"
#include "ui/services/clipboard/QtClipboard.h"
#include "ui/shell/cliplib/ClipLibPanel.h"
#include "ui/shell/docwindow/DocForm.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace vel {

namespace {

constexpr int32_t kEditDragAndDrop = 1 << 0; // Edit "Flags" bit 0

std::vector<std::filesystem::path> LocalFiles(const QMimeData& data)
{
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

TDropSituation SituationOf(const TDoc& doc, const QDropEvent& event)
{
    const QMimeData& data = *event.mimeData();
    const TClipContentKind kind = ClassifyClipFormats(EngineFormatsOf(data));
    TDropSituation s;
    s.dragDropEnabled = (GetConfigMan().Edit().flags & kEditDragAndDrop) != 0;
    s.files = !LocalFiles(data).empty();
    s.clipLibrary = !DraggedClip(data).empty();
    s.pasteable = kind != TClipContentKind::Nothing && kind != TClipContentKind::Files;
    s.sourceAllowsCopy = (event.possibleActions() & Qt::CopyAction) != 0;
    s.sourceAllowsMove = (event.possibleActions() & Qt::MoveAction) != 0;
    s.readOnly = doc.IsReadOnly();
    return s;
}

Qt::DropAction ToQt(TDropEffect effect)
{
    switch (effect) {
    case TDropEffect::Copy:
        return Qt::CopyAction;
    case TDropEffect::Move:
        return Qt::MoveAction;
    case TDropEffect::None:
        break;
    }
    return Qt::IgnoreAction;
}

// Answers a drag entering or moving over the window: the effect it would have.
void AnswerDrag(TDocForm& form, QDropEvent& event)
{
    TDoc* doc = form.Doc();
    if (!doc || !form.IsReady()) {
        event.ignore();
        return;
    }
    const TDropSituation situation = SituationOf(*doc, event);
    const bool accepting = AcceptsDrop(situation);
    const Qt::KeyboardModifiers keys = event.modifiers();
    const TDropEffect effect = DropEffectFor(
        accepting, keys & Qt::ControlModifier, keys & Qt::ShiftModifier, situation.sourceAllowsMove);
    if (effect == TDropEffect::None) {
        event.ignore();
        return;
    }
    event.setDropAction(ToQt(effect));
    event.accept();
}

void Drop(TDocForm& form, QDropEvent& event)
{
    TDoc* doc = form.Doc();
    if (!doc || !form.IsReady()) {
        event.ignore();
        return;
    }
    const TDropSituation situation = SituationOf(*doc, event);
    const Qt::KeyboardModifiers keys = event.modifiers();
    const bool ctrl = keys & Qt::ControlModifier;
    const TDropEffect effect
        = DropEffectFor(AcceptsDrop(situation), ctrl, keys & Qt::ShiftModifier, situation.sourceAllowsMove);
    if (effect == TDropEffect::None) {
        event.ignore();
        return;
    }
    const QMimeData& data = *event.mimeData();
    TQtClipOffer offer(&data, TClipOrigin::Drag);
    TDocDrop drop;
    drop.Offer = &offer;
    drop.Pasteable = situation.pasteable;
    drop.Ctrl = ctrl;
    drop.Files = LocalFiles(data);
    if (situation.clipLibrary) {
        drop.Clip = DraggedClip(data);
        THitRecord hit;
        const QPoint p = event.position().toPoint();
        HitTestDoc(*doc, { p.x() + doc->ScrollPos[0], p.y() + doc->ScrollPos[1] }, hit);
        drop.ClipPlace = hit.Position;
        DropOnDocument(*doc, drop);
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return;
    }
    DropOnDocument(*doc, drop);
    event.setDropAction(ToQt(effect));
    event.accept();
}

} // namespace

bool HandleDocDragEvent(TDocForm& form, QEvent& event)
{
    switch (event.type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        AnswerDrag(form, static_cast<QDropEvent&>(event));
        return true;
    case QEvent::DragLeave:
        event.accept();
        return true;
    case QEvent::Drop:
        Drop(form, static_cast<QDropEvent&>(event));
        return true;
    default:
        return false;
    }
}

QMimeData* MakeSelectionDragData(TDoc& doc)
{
    // A drag offers RTF and either the text or the picture; HTML and the program's word are the
    // clipboard's.
    std::shared_ptr<TSelectionCopy> copy = TSelectionCopy::Make(doc, cfoHtml);
    if (!copy)
        return nullptr;
    return new TRenderedMimeData(std::move(copy));
}

Qt::DropAction StartSelectionDrag(TDocForm& form)
{
    TDoc* doc = form.Doc();
    if (!doc || !form.IsReady())
        return Qt::IgnoreAction;
    QMimeData* data = MakeSelectionDragData(*doc);
    if (!data)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(&form);
    drag->setMimeData(data);
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // A move takes the selection away here once the target has it.
    if (result == Qt::MoveAction)
        RemoveMovedSelection(*doc);
    return result;
}

} // namespace vel
