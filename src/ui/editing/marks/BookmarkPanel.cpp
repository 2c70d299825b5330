/*
 * Keeps a list widget in step with the active document's bookmarks and stores the highlighted one
 * on the document itself. Refresh takes rows from the engine, rewrites those that differ and
 * restores the highlight; a row change made in the list goes the other way, through Remember into
 * the document's BookmarkPanelItem. The flags filling_ and refreshed_ keep these two directions
 * apart. Commands find the panel through an interface object that is registered with the command
 * manager.
 */
#include "ui/editing/marks/BookmarkPanel.h"

#include "commands/manager/CommandManager.h"
#include "commands/panels/MarkPanelHandlers.h"
#include "document/doc/Doc.h"
#include "editing/EditServices.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/startup/ProgramTrace.h"
#include "ui/editing/references/ReferenceForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/ScreenPlaceTrace.h"

#include <QListWidget>

namespace vel {

namespace {

const char* const kNoBookmarkText = "<No bookmark in document>";

} // namespace

TBookmarkPanel::TBookmarkPanel(QWidget* parent)
    : TMarkListPanel(bpBookmarks, QStringLiteral("BookmarkPanel"),
        { .Delete = cmDeleteBookmark, .Go = cmGoToBookmark, .Rename = cmRenameBookmark }, false, parent)
{
    // Refilling the list moves its current row as well. Without this test a refill would overwrite
    // the remembered bookmark with a row the user never picked.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && refreshed_)
            Remember(row);
    });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_ && refreshed_)
            RequestBarRefresh();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [] { RunCommand(cmGoToBookmark); });
}

void TBookmarkPanel::Remember(int row)
{
    // Row -1 arrives when the list loses its current row; the bookmark remembered before then
    // stays.
    if (!doc_ || row < 0 || size_t(row) >= rows_.size())
        return;
    doc_->BookmarkPanelItem = rows_[size_t(row)].Mark;
    RequestBarRefresh();
}

void TBookmarkPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    // During a preview the caret is away from the user's own place, so the list keeps its last
    // state until the preview ends.
    if (doc && SelectionPreviewRuns(*doc))
        return;
    refreshed_ = false;
    filling_ = true;
    // Must be compared before doc_ is overwritten on the next line.
    const bool docChanged = doc != doc_;
    doc_ = doc;
    const TMarkRows rows = doc ? BookmarkPanelRows(*doc, BookmarkPanelByName()) : TMarkRows {};
    if (rows.empty()) {
        ShowNoRows(doc, QString::fromUtf8(kNoBookmarkText));
    } else {
        // Only entries whose name or mark changed are written again.
        const bool countChanged = rows.size() != rows_.size() || list->count() != int(rows.size());
        // A disabled list holds the placeholder text, not a bookmark, so it is rebuilt and not
        // patched row by row.
        if (countChanged || !list->isEnabled()) {
            list->clear();
            for (const TMarkRow& row : rows)
                list->addItem(Q16(row.Text));
        } else {
            // rows_ still holds the previous rows here and has the same length, so entry i can be
            // compared with entry i. It may be replaced only after this loop.
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i] != rows_[i])
                    list->item(int(i))->setText(Q16(rows[i].Text));
        }
        rows_ = rows;
        list->setEnabled(true);
        // The highlighted bookmark: the remembered one, else the one at the caret.
        int row = RowOfMark(rows_, doc->BookmarkPanelItem);
        if (row < 0) {
            doc->BookmarkPanelItem = BookmarkAtCaret(*doc);
            row = RowOfMark(rows_, doc->BookmarkPanelItem);
        }
        // ClearAndSelect drops a selection of several rows. Running it just when the highlight
        // moves or the document changes lets such a selection outlive an idle refresh.
        if (row != list->currentRow() || docChanged) {
            typed_.clear();
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            if (row >= 0)
                list->scrollToItem(list->item(row));
        }
    }
    // Lowered after the last change to the list, so the signal handlers stay quiet through the
    // whole refill.
    filling_ = false;
    refreshed_ = true;
    deleting = false;
    TraceRows();
}

void TBookmarkPanel::TraceRows()
{
    // Where the rows lie on the screen, for whoever follows the running program.
    RetraceWhenWindowMoves(this, [this] { TraceRows(); });
    QString rows;
    for (int r = 0; r < int(rows_.size()) && r < 50; ++r) {
        const QRect rect = list->visualItemRect(list->item(r));
        const QPoint at = list->viewport()->mapToGlobal(rect.topLeft());
        rows += QStringLiteral("bookmarks panel row %1 %2 at %3,%4 size %5x%6\n")
                    .arg(r)
                    .arg(list->item(r)->text())
                    .arg(at.x())
                    .arg(at.y())
                    .arg(rect.width())
                    .arg(rect.height());
    }
    // A hidden panel leaves tracedRows_ as it was, so its rows are still traced by a later call
    // once it is visible.
    if (rows == tracedRows_ || !isVisible())
        return;
    tracedRows_ = rows;
    for (const QString& line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        Trace(line.toStdString());
}

TBookmarkPanel* BookmarkPanel()
{
    return qobject_cast<TBookmarkPanel*>(BoardPanel(bpBookmarks));
}

namespace {

// The panel as its commands see it, with the Rename bookmark prompt.
class TQtBookmarkPanelUi final : public TQtMarkPanelUi<TBookmarkPanel, IBookmarkPanel, &BookmarkPanel> {
public:
    std::optional<std::u16string> AskNewBookmarkName(
        const std::u16string& name, const std::function<bool(const std::u16string&)>& valid) override
    {
        TBookmarkPanel* panel = BookmarkPanel();
        TBookmarkNameForm form(
            name, QStringLiteral("Rename bookmark"), valid, panel ? panel->window() : nullptr);
        // Any result other than 1 counts as a cancelled prompt and gives no name.
        if (form.exec() != 1)
            return std::nullopt;
        return form.Name();
    }
};

} // namespace

void InstallBookmarkPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The panel keeps no state of its own here, so one serves every main window of the run.
    static TQtBookmarkPanelUi ui;
    RegisterBookmarkPanelHandlers(*commands, ui);
}

} // namespace vel
