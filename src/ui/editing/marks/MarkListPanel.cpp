/*
 * Turns keys and mouse moves over a list of document marks into commands, searches and previews.
 * An event filter on the list handles keys and focus, and one on its viewport handles the mouse;
 * both end up working on rows_, whose index matches the list row. Derived panels fill rows_ and
 * doc_ and store the highlight through Remember. Marks are handed out just while doc_ is still the
 * active document.
 */
#include "ui/editing/marks/MarkListPanel.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/selection/SelectionPreview.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vel {

namespace {

// The bit in the view flags that turns hover previews on.
constexpr int32_t kHoverPreviewFlag = 0x200;

} // namespace

TMarkListPanel::TMarkListPanel(
    int panel, const QString& objectName, TKeyCommands keys, bool alwaysWiden, QWidget* parent)
    : TBoardPanelBase(panel, objectName, parent)
    , keys_(keys)
    , alwaysWiden_(alwaysWiden)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list = new TListBoxEx(this);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    // Qt delivers mouse events of an item view to its viewport and key events to the view, so the
    // filter goes on both.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    QVariantList panelKeys { int(Qt::Key_Delete) };
    if (keys_.Rename)
        panelKeys.push_back(int(Qt::Key_F2));
    panelKeys << int(Qt::Key_Return) << int(Qt::Key_Enter);
    SetPanelKeys(*list, panelKeys);
    layout->addWidget(list);
}

TField* TMarkListPanel::Highlighted() const
{
    const int row = list->currentRow();
    // After a switch of documents the rows still belong to the old one until the next refresh, so
    // no mark is returned meanwhile.
    if (doc_ != ActiveDoc() || row < 0 || size_t(row) >= rows_.size())
        return nullptr;
    return rows_[size_t(row)].Mark;
}

std::vector<TField*> TMarkListPanel::Chosen() const
{
    std::vector<TField*> chosen;
    if (doc_ != ActiveDoc() || rows_.empty())
        return chosen;
    // Walks the list from the top, so the marks come in list order whatever order they were
    // clicked in.
    for (int row = 0; row < list->count() && size_t(row) < rows_.size(); ++row)
        if (list->item(row)->isSelected())
            chosen.push_back(rows_[size_t(row)].Mark);
    // A current row always counts, even when a click cleared the selection around it.
    if (chosen.empty())
        if (TField* current = Highlighted())
            chosen.push_back(current);
    return chosen;
}

void TMarkListPanel::ShowNoRows(TDoc* doc, const QString& text)
{
    typed_.clear();
    // Skipped when the placeholder is already showing: no rows, one item, list disabled. It must
    // run before rows_ is cleared, as it tests the old rows.
    if (!rows_.empty() || list->count() != 1 || list->isEnabled()) {
        list->clear();
        list->addItem(text);
    }
    rows_.clear();
    list->setCurrentRow(-1);
    list->clearSelection();
    // Tested before the list is disabled below, so the focus is handed back once, when the list
    // goes from filled to empty.
    if (list->isEnabled())
        GiveUpFocus(*list, doc, deleting);
    list->setEnabled(false);
}

void TMarkListPanel::TypeAhead(const QString& text)
{
    if (rows_.empty())
        return;
    const TTypeAhead next = TypeAheadRow(rows_, U16(typed_), U16(text), list->currentRow());
    // Stored even when no row matches, so the next key continues from the text the search
    // returned.
    typed_ = Q16(next.Typed);
    if (next.Row < 0)
        return;
    // Keeps the row-change handler quiet. Remember is called directly instead, which also covers a
    // match on the row that is already current, where Qt sends no signal.
    filling_ = true;
    list->setCurrentRow(next.Row, QItemSelectionModel::ClearAndSelect);
    filling_ = false;
    Remember(next.Row);
}

void TMarkListPanel::PreviewRow(int row)
{
    TDoc* doc = ActiveDoc();
    if (!doc || doc != doc_)
        return;
    std::optional<TTextRange> range;
    // A row of -1, as sent when the mouse leaves, gives no range and so ends a running preview
    // below.
    if (row >= 0 && size_t(row) < rows_.size() && !doc->EditedHeaderFooter) {
        const TSelectionPreview& preview = SelectionPreviewOf(*doc);
        // While a preview runs, the document's caret is not the user's; the saved one is the true
        // starting point.
        const TTextPos caret = preview.State != 0 ? preview.SavedCaret : doc->Caret;
        range = MarkPreviewRange(*doc, *rows_[size_t(row)].Mark, caret, alwaysWiden_);
    }
    if (range)
        BeginSelectionPreview(*doc, *range);
    else if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
}

bool TMarkListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Moving by key ends the search text, but the event goes on to the list, which does
            // the moving.
            typed_.clear();
            break;
        case Qt::Key_Delete:
            // Set before the command runs, so that ShowNoRows can tell GiveUpFocus about it if
            // this deletion empties the list.
            deleting = true;
            RunCommand(keys_.Delete);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RunCommand(keys_.Go);
            return true;
        case Qt::Key_F2:
            // The usual key for renaming the item at hand in a list.
            if (keys_.Rename) {
                RunCommand(keys_.Rename);
                return true;
            }
            break;
        default:
            // Code 33 is the first after the space, so spaces and control characters do not start
            // a search; Ctrl and Alt combinations are left for shortcuts.
            if (!key->text().isEmpty() && key->text()[0].unicode() >= 33
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                TypeAhead(key->text());
                return true;
            }
        }
    } else if (watched == list && event->type() == QEvent::FocusOut) {
        typed_.clear();
    } else if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            typed_.clear();
        } else if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list->itemAt(move->position().toPoint());
            const int row = item ? list->row(item) : -1;
            if (QApplication::mouseButtons() & Qt::LeftButton) {
                DraggedOver(row);
            } else if (QApplication::mouseButtons() == Qt::NoButton
                && (GetConfigMan().View().flags & kHoverPreviewFlag) != 0 && list->isEnabled()
                && QApplication::activeWindow() && row != hoverRow_) {
                hoverRow_ = row;
                PreviewRow(row);
            }
        } else if (event->type() == QEvent::Leave) {
            // Forgetting the row lets the same row preview again when the mouse comes back.
            hoverRow_ = -1;
            PreviewRow(-1);
        }
    }
    return TBoardPanelBase::eventFilter(watched, event);
}

} // namespace vel
