/*
 * Offers a pop-up list of clips or clip folders beside the caret and swaps the typed name for the
 * clip picked from it. ClipNamePopupAfterTyping runs the lookup in ShowClipNamePopup, which fills
 * a single lazily created form, or hides it when nothing matches. The form never takes the focus,
 * so an application-wide event filter catches Enter, Escape and the arrows on their way to the
 * document view and passes them to ClipNamePopupKey. That function moves the highlight, opens a
 * folder by calling ShowClipNamePopup again, or inserts the clip. A shared flag keeps the list
 * from being hidden while a preview or an insertion is running.
 */
#include "ui/shell/cliplib/ClipNamePopup.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/Selection.h"
#include "formats/cliplib/ClipLibrary.h"
#include "platform/graphics/Bitmap.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"
#include "ui/shell/cliplib/ClipLibPanel.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// A bit mask tested against the clip library flags: flags of 6 turn the pop-up on, flags of 3
// leave it off.
constexpr int32_t kClipNamesAsYouType = 0x4;
constexpr int32_t kMaxLookBack = 260;
// These four codes link TPopupKeyFilter, which maps Qt keys to them, with the switch in
// ClipNamePopupKey; a new key has to be added in both places.
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscapeKey = 27;
constexpr uint8_t kUpKey = 38;
constexpr uint8_t kDownKey = 40;

// The guarded pointer turns null if the form is ever destroyed, so ShowClipNamePopup then builds a
// new one instead of using a dangling pointer.
QPointer<TReplaceClipFileNameForm>& Instance()
{
    static QPointer<TReplaceClipFileNameForm> form;
    return form;
}
// The keys the list answers itself, taken from the application before anyone else sees them.
QPointer<QObject>& KeyFilter()
{
    static QPointer<QObject> filter;
    return filter;
}

// The pop-up's keys reach it before the hot keys: an application filter installed after the main
// window's hot-key filter runs first. Enter, Escape and the arrows typed in the document window go
// to the list while it shows.
class TPopupKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Both event types matter: the override claims the key before shortcuts are matched, and
        // the press does the work. While the list is hidden, all keys pass untouched.
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !IsClipNamePopupShown())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier and still counts; Shift+Enter or Ctrl+Up
        // goes on to the document.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        uint8_t code = 0;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = kEnterKey;
            break;
        case Qt::Key_Escape:
            code = kEscapeKey;
            break;
        case Qt::Key_Up:
            code = kUpKey;
            break;
        case Qt::Key_Down:
            code = kDownKey;
            break;
        default:
            return false;
        }
        TCommandManager* commands = GetCommandManager();
        TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
        TDocForm* form = doc ? DocFormOf(*doc) : nullptr;
        // An application filter sees the events of every object, so keys headed for a dialog or
        // another window are let through here.
        if (!form || watched != &form->View())
            return false;
        // The override is accepted so that no shortcut takes the key; the press that follows acts.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return ClipNamePopupKey(*doc, code);
    }
};

// While this is true HideClipNamePopup does nothing. Whoever sets it must clear it again, or the
// list could no longer be closed.
bool& Inserting()
{
    static bool inserting = false;
    return inserting;
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), qsizetype(text.size()));
}

// The library as the pop-up needs it: read when it never was, or when a rescan is due and no
// panel on show serves it (the panel then rebuilds when it next shows).
void EnsureLibrary()
{
    TClipLibrary& library = ClipLibrary();
    const bool panelServes = ClipLibPanel() && IsControlBoardPanelShown(bpClipLibrary);
    if (!library.Root() || (library.Requests().Update && !panelServes)) {
        library.Rescan();
        library.Requests().Update = true;
        library.Requests().Rebuild = true;
    }
}

// The folder handed to CollectClipMatches as the current one: the panel's choice while the panel
// is on show, otherwise the folder of the recent clip.
std::filesystem::path CurrentClipFolder()
{
    if (TClipLibPanel* panel = ClipLibPanel(); panel && IsControlBoardPanelShown(bpClipLibrary))
        return panel->CurrentFolderPath();
    return RecentClip().parent_path();
}

// Reads the form's width and height, so the form must have its final size before this is called.
void ClipNamePopupPlace(TReplaceClipFileNameForm& form, TDoc& doc)
{
    TDocForm* docForm = DocFormOf(doc);
    if (!docForm)
        return;
    const QRect caret = docForm->View().CaretRect();
    QPoint below = docForm->View().mapToGlobal(caret.bottomLeft() + QPoint(0, 2));
    const QScreen* screen = QApplication::screenAt(below);
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // With a work area from 0 to 1919 and a form 300 wide, a caret at x 1800 gives x 1619. A form
    // wider than the screen starts at the left edge, as max is applied last.
    if (below.x() + form.width() > work.right())
        below.setX(std::max(work.left(), work.right() - form.width()));
    // Near the bottom of the screen the list opens above the line.
    if (below.y() + form.height() > work.bottom())
        below.setY(docForm->View().mapToGlobal(caret.topLeft()).y() - form.height() - 2);
    form.move(below);
}

} // namespace

TReplaceClipFileNameForm::TReplaceClipFileNameForm()
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Together with the NoFocus policies below, this leaves the keyboard focus in the document
    // view, the one object whose keys TPopupKeyFilter accepts.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    mainLbl = new QLabel(this);
    top->addWidget(mainLbl);
    previewBtn = new QToolButton(this);
    previewBtn->setText(QStringLiteral("Preview"));
    previewBtn->setToolTip(QStringLiteral("Preview"));
    previewBtn->setFocusPolicy(Qt::NoFocus);
    top->addWidget(previewBtn);
    layout->addLayout(top);
    lstBx = new QListWidget(this);
    lstBx->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(lstBx);
    // A double click takes the same path as Enter, on the document that is the target at that
    // moment.
    connect(lstBx, &QListWidget::itemDoubleClicked, this, [] {
        TCommandManager* commands = GetCommandManager();
        if (TDoc* doc = commands ? commands->GetTargetDoc() : nullptr)
            ClipNamePopupKey(*doc, kEnterKey);
    });
    connect(previewBtn, &QToolButton::clicked, this, [this] {
        const int row = lstBx->currentRow();
        if (row < 0 || size_t(row) >= Items.size() || ItemIsFolder(row))
            return;
        // click() runs the panel's handler before it returns; the flag makes any HideClipNamePopup
        // call during that time a no-op, so the list stays open.
        Inserting() = true;
        SetRecentClip(Items[size_t(row)]);
        if (TClipLibPanel* panel = ClipLibPanel())
            panel->previewButton->click();
        Inserting() = false;
    });
}

// The error_code overload does not throw, so a path that has vanished from the disk, like a row
// out of range, simply answers false.
bool TReplaceClipFileNameForm::ItemIsFolder(int row) const
{
    std::error_code error;
    return row >= 0 && size_t(row) < Items.size() && std::filesystem::is_directory(Items[size_t(row)], error);
}

TReplaceClipFileNameForm* ClipNamePopup()
{
    return Instance().data();
}

bool IsClipNamePopupShown()
{
    return Instance() && Instance()->isVisible();
}

// The form is only hidden, not destroyed: its Items and current row stay for the next
// ShowClipNamePopup.
void HideClipNamePopup()
{
    if (Instance() && !Inserting())
        Instance()->hide();
}

// With a folder, lists that folder's clips; with null, looks for a clip name pattern in the text
// before the caret. Every path that finds nothing to list hides the pop-up, so it can be called
// after each change of the text.
void ShowClipNamePopup(TDoc& doc, TClipLibFolder* folder)
{
    std::vector<TClipMatch> matches;
    TClipNamePattern pattern;
    if (folder) {
        if (!folder->HasClips()) {
            HideClipNamePopup();
            ShowInfoBox("This folder is empty.");
            return;
        }
        for (size_t i = 0; i < folder->Files.size(); ++i)
            matches.push_back({ folder->ClipPath(i), folder, false });
    } else {
        const int32_t caret = doc.Caret.Offset;
        // The lookup stays inside the caret's paragraph: a caret at 300 reads offsets 40 to 300, a
        // caret at 100 reads from 0.
        const int32_t from = std::max(0, caret - kMaxLookBack);
        const std::u16string text
            = GetRangeTextInPar(doc, { { doc.Caret.Par, from, 0, 0 }, { doc.Caret.Par, caret, 0, 0 } }, 0);
        pattern = FindClipNamePattern(text, caret);
        // Tested before EnsureLibrary, so ordinary typing without a pattern never causes a rescan.
        if (pattern.Mode == 0) {
            HideClipNamePopup();
            return;
        }
        EnsureLibrary();
        if (TClipLibFolder* root = ClipLibrary().Root())
            CollectClipMatches(*root, pattern.Name, pattern.Mode, CurrentClipFolder(), matches);
    }
    if (matches.empty()) {
        HideClipNamePopup();
        return;
    }
    if (!Instance()) {
        Instance() = new TReplaceClipFileNameForm;
        // The form is the filter's parent, so the filter is deleted along with it and KeyFilter()
        // turns null too.
        KeyFilter() = new TPopupKeyFilter(Instance().data());
    }
    TReplaceClipFileNameForm& form = *Instance();
    // Its keys before the hot keys, whatever filters were installed since it showed last (the
    // application asks the filter installed last first).
    if (!form.isVisible())
        if (KeyFilter())
            qApp->installEventFilter(KeyFilter());
    std::sort(matches.begin(), matches.end(),
        [](const TClipMatch& a, const TClipMatch& b) { return a.Path < b.Path; });
    // The first match decides the heading, the Preview button and the thumbnail mode for the whole
    // list.
    const bool folders = matches.front().IsFolder;
    form.mainLbl->setText(folders ? QStringLiteral("Press Enter to open highlighted folder:")
                                  : QStringLiteral("Press Enter to insert highlighted clip:"));
    form.previewBtn->setVisible(!folders);
    // One clip from an images or symbols folder is enough to show every clip of the list as a
    // thumbnail.
    form.ThumbnailMode = !folders && std::any_of(matches.begin(), matches.end(), [](const TClipMatch& m) {
        return IsInImagesFolder(m.Folder) || IsInSymbolsFolder(m.Folder);
    });
    // The highlighted path is saved before Items is cleared, so typing another letter keeps the
    // same clip highlighted if it still matches; otherwise the first row is chosen.
    const std::filesystem::path highlighted
        = form.lstBx->currentRow() >= 0 && size_t(form.lstBx->currentRow()) < form.Items.size()
        ? form.Items[size_t(form.lstBx->currentRow())]
        : std::filesystem::path();
    form.Items.clear();
    form.lstBx->clear();
    form.lstBx->setIconSize(
        form.ThumbnailMode ? QSize(TInlinePreviewCache::kSize, TInlinePreviewCache::kSize) : QSize(16, 16));
    int keep = 0;
    for (const TClipMatch& match : matches) {
        auto* item = new QListWidgetItem(form.lstBx);
        if (match.IsFolder) {
            item->setText(Q(match.Folder->Name));
            item->setIcon(form.style()->standardIcon(QStyle::SP_DirIcon));
        } else {
            item->setText(Q(match.Path.stem().string()));
            if (form.ThumbnailMode) {
                const TBitmap& thumb = InlinePreviewCache().GetPreview(match.Path, match.Folder);
                // This QImage constructor only borrows the bitmap's rows; copy() gives the icon
                // pixels of its own, independent of the preview cache.
                item->setIcon(QIcon(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(thumb.Row(0)),
                    thumb.Width(), thumb.Height(), thumb.Stride(), QImage::Format_RGB32)
                                                           .copy())));
            }
        }
        // Items and the list rows grow in step, so the size before push_back is this item's row.
        // Everything that looks up Items by row relies on this.
        if (match.Path == highlighted)
            keep = int(form.Items.size());
        form.Items.push_back(match.Path);
    }
    form.lstBx->setCurrentRow(keep);
    const int rowHeight = std::max(form.lstBx->sizeHintForRow(0), 1);
    const QScreen* screen = QApplication::primaryScreen();
    const int maxHeight = screen ? screen->availableGeometry().height() * 2 / 5 : 400;
    // Five rows of 20 pixels give a height of 104; longer lists stop at two fifths of the screen's
    // available height and scroll.
    form.lstBx->setFixedHeight(std::min(maxHeight, rowHeight * int(matches.size()) + 4));
    form.adjustSize();
    form.resize(std::max(form.width(), form.mainLbl->sizeHint().width() + 40), form.height());
    // When a folder is opened from the list, the range of the typed pattern is kept, so a clip
    // chosen inside that folder still replaces the typed text.
    if (!folder)
        form.ReplaceRange
            = { { doc.Caret.Par, pattern.Start, 0, 0 }, { doc.Caret.Par, doc.Caret.Offset, 0, 0 } };
    ClipNamePopupPlace(form, doc);
    form.show();
    form.raise();
}

// Returns true when the key was used up, which stops it from reaching the document; false lets it
// through. The arrows stop at the first and last row instead of wrapping round.
bool ClipNamePopupKey(TDoc& doc, uint8_t key)
{
    if (!IsClipNamePopupShown())
        return false;
    TReplaceClipFileNameForm& form = *Instance();
    const int row = form.lstBx->currentRow();
    switch (key) {
    case kUpKey:
        form.lstBx->setCurrentRow(std::max(0, row - 1));
        return true;
    case kDownKey:
        form.lstBx->setCurrentRow(std::min(form.lstBx->count() - 1, row + 1));
        return true;
    case kEscapeKey:
        HideClipNamePopup();
        return true;
    case kEnterKey:
        break;
    default:
        return false;
    }
    if (row < 0 || size_t(row) >= form.Items.size()) {
        HideClipNamePopup();
        return true;
    }
    // A copy, not a reference, because ShowClipNamePopup clears Items while it refills the list.
    const std::filesystem::path item = form.Items[size_t(row)];
    if (form.ItemIsFolder(row)) {
        // The folder is looked up afresh by its path, as Items holds no folder pointers. If the
        // lookup gives null, the list is built from the typed text again.
        ShowClipNamePopup(doc, FindClipFolder(ClipLibrary().Root(), item));
        return true;
    }
    Inserting() = true;
    // The typed asterisks and name are selected, so that the clip takes their place in the one
    // paste: Undo takes back the insertion and gives the typed text back.
    const TTextRange range = form.ReplaceRange;
    // The range was stored when the list was filled, so it is checked again: if the caret is now
    // in another paragraph, or the range ends at 9 in a paragraph cut to 7 characters, nothing is
    // selected.
    if (range.Start.Par == doc.Caret.Par && range.End.Offset <= doc.ParAt(range.Start.Par)->CharCount)
        SetSelection(doc, range.Start.Par, range.Start.Offset, range.End.Par, range.End.Offset, ssReplace);
    SetRecentClip(item);
    InsertClip(doc, item);
    // Cleared before the call below, which would otherwise leave the list on screen.
    Inserting() = false;
    HideClipNamePopup();
    return true;
}

void ClipNamePopupAfterTyping(TDoc& doc)
{
    // Hides as well as returning, so a list still open when the option is switched off, or when
    // the document is read-only, goes away at the next call.
    if (!(GetConfigMan().clipLib.flags & kClipNamesAsYouType) || doc.IsReadOnly()) {
        HideClipNamePopup();
        return;
    }
    ShowClipNamePopup(doc);
}

} // namespace vel
