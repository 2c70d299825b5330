#include "ui/shell/docwindow/DocDragDrop.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/paint/hit/HitTest.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/clips/SelectionCopy.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/clipboard/ClipContent.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"
#include "shell/docwindow/DropRules.h"
#include "shell/mainwin/ShellFlags.h"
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
constexpr uint32_t kPasteFromDrop = 1u << 1; // EditRunFlags bit 1: the paste comes from a drop
constexpr int kDropEvent = 10020; // "Drop after a dragging operation"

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

// The dragged data pasted at the caret, as one undoable edit: what the paste takes, and dropped files
// each inserted in turn.
void PasteDropped(TDoc& doc, const QMimeData& data)
{
    TQtClipOffer offer(&data, TClipOrigin::Drag);
    TPasteData paste;
    paste.Source = psClipboard;
    paste.CommandId = pmPaste;
    paste.Offer = &offer;
    ExecuteCommand<dcPaste>(doc, { .Data = &paste });
}

// Ctrl held over dropped files: a link to each file at the caret, the links separated by blanks.
void InsertFileLinks(TDoc& doc, const std::vector<std::filesystem::path>& files)
{
    bool first = true;
    for (const std::filesystem::path& file : files) {
        if (!first) {
            const std::u16string blank = u" ";
            TMemory block;
            block.Append(blank.data(), blank.size() * sizeof(char16_t));
            ExecuteCommand<dcTypeText>(doc, { .Text = &block });
        }
        first = false;
        const std::u16string address = Utf8ToUtf16(file.string());
        const std::u16string instruction = BuildHyperlinkInstruction(address, u"", u"");
        ExecuteCommand<dcInsertHyperlink>(doc, { .Instruction = &instruction, .Display = &address });
    }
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
    if (situation.clipLibrary) {
        // A clip from the library panel goes where it was dropped, inserted as the panel inserts it.
        THitRecord hit;
        const QPoint p = event.position().toPoint();
        HitTestDoc(*doc, { p.x() + doc->ScrollPos[0], p.y() + doc->ScrollPos[1] }, hit);
        if (hit.Position.Par >= 0 && hit.Position.Par < doc->ParCount() && !doc->EditedHeaderFooter) {
            // The caret goes there too: an empty selection does not move it.
            doc->Caret = hit.Position;
            SetSelection(*doc, hit.Position.Par, hit.Position.Offset, hit.Position.Par, hit.Position.Offset,
                ssReplace);
        }
        SetRecentClip(DraggedClip(data));
        RunCommand(cmInsertClip);
        PlayEventSound(kDropEvent);
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return;
    }
    SuspendSounds();
    if (situation.pasteable || DroppedFilesMode(ctrl) == 1) {
        // Text, pictures and links are pasted; files are inserted one after the other.
        EditRunFlags() |= kPasteFromDrop;
        try {
            PasteDropped(*doc, data);
        } catch (...) {
            EditRunFlags() &= ~kPasteFromDrop;
            ResumeSounds();
            throw;
        }
        EditRunFlags() &= ~kPasteFromDrop;
    } else {
        InsertFileLinks(*doc, LocalFiles(data));
    }
    ResumeSounds();
    PlayEventSound(kDropEvent);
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
    if (result == Qt::MoveAction && !doc->IsReadOnly())
        if (TCommandManager* commands = GetCommandManager()) {
            commands->PushTargetDoc(doc);
            commands->Execute(cmDelete);
            commands->PopTargetDoc();
        }
    return result;
}

} // namespace vel
