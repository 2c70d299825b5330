/*
 * Lists the selected or locked fragments of the active document and ties each row to its range.
 * Refresh takes the caption and rows from SelectionPanelRows and rebuilds the list only when the
 * texts changed. Hovering goes through eventFilter to PreviewItem and a double click to GoToItem;
 * both pass a plain row number, so the list must keep the order of SelectionPanelRows. Commands
 * get the highlighted rows through SelectionPanelChosenRows.
 */
#include "ui/editing/selection/SelPanel.h"

#include "commands/panels/BoardPanels.h"
#include "commands/panels/SelectionPanelRows.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kSelPanelHoverPreviewFlag = 0x200;

} // namespace

TSelPanel::TSelPanel(QWidget* parent)
    : TBoardPanelBase(bpSelection, QStringLiteral("SelPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    caption = new QLabel(this);
    list = new TListBoxEx(this);
    // Several locked fragments may be highlighted for the panel's commands (Ctrl and Shift clicks).
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMouseTracking(true);
    // Moves without a pressed button arrive only with tracking on, and those are the ones
    // eventFilter previews.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    layout->addWidget(caption);
    layout->addWidget(list, 1);
    connect(list, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { GoToItem(list->row(item)); });
}

void TSelPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    // Leaves the caption and rows as they are while a preview runs, so hovering cannot change the
    // list under the pointer.
    if (doc && SelectionPreviewRuns(*doc))
        return;
    // Without a document the empty rows take the same path, which hides the list and greys the
    // caption.
    const TSelectionPanelRows rows = doc ? SelectionPanelRows(*doc) : TSelectionPanelRows {};
    std::vector<QString> texts;
    for (const std::u16string& text : rows.Texts)
        texts.push_back(Q16(text));
    const bool locked = rows.Locked;
    locked_ = locked;
    QFont f = caption->font();
    if (texts.empty()) {
        caption->setText(QStringLiteral("<No selected fragments>"));
        f.setBold(false);
        caption->setEnabled(false);
        list->hide();
    } else {
        caption->setText(
            (locked ? QStringLiteral("Locked fragments (%1):") : QStringLiteral("Selected fragments (%1):"))
                .arg(texts.size()));
        f.setBold(true);
        caption->setEnabled(true);
        list->show();
    }
    caption->setFont(f);
    // Refilling would drop the user's highlighted rows, so equal texts keep the list. The caption
    // is set before this test because fragments can become locked while their texts stay the same.
    if (texts == texts_)
        return;
    texts_ = texts;
    list->clear();
    for (size_t i = 0; i < texts_.size(); ++i)
        list->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(texts_[i]));
}

void TSelPanel::PreviewItem(int index)
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return;
    // Reads the ranges anew rather than keeping them from Refresh, so an index past the current
    // end just ends the preview, as -1 does.
    const std::vector<TTextRange> ranges = SelectionPanelRows(*doc).Ranges;
    if (index < 0 || size_t(index) >= ranges.size()) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    BeginSelectionPreview(*doc, ranges[size_t(index)]);
}

void TSelPanel::GoToItem(int index)
{
    if (TDoc* doc = ActiveDoc())
        GoToSelectionPanelRow(*doc, index);
}

bool TSelPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport()) {
        const bool previews = (GetConfigMan().View().flags & kSelPanelHoverPreviewFlag) != 0;
        if (event->type() == QEvent::MouseMove && previews && QApplication::mouseButtons() == Qt::NoButton) {
            const auto* move = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list->itemAt(move->position().toPoint());
            const int index = item ? list->row(item) : -1;
            // One preview per row: moves within the same item do nothing, and the blank area below
            // the items counts as -1.
            if (index != hoverItem_) {
                hoverItem_ = index;
                PreviewItem(index);
            }
        } else if (event->type() == QEvent::Leave) {
            hoverItem_ = -1;
            PreviewItem(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<int> TSelPanel::ChosenRows() const
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows.push_back(list->row(item));
    // Qt does not promise selectedItems() in list order: rows 4 and 1 may come that way round and
    // must leave as 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> SelectionPanelChosenRows()
{
    auto* panel = qobject_cast<TSelPanel*>(BoardPanel(bpSelection));
    // Refresh hides the list when there are no fragments, so a hidden list means nothing to
    // choose, just as a hidden or not yet made panel does.
    if (!panel || !IsControlBoardPanelShown(bpSelection) || panel->list->isHidden())
        return {};
    return panel->ChosenRows();
}

namespace {

class TQtSelectionPanelUi final : public ISelectionPanel {
public:
    std::vector<int> ChosenRows() const override { return SelectionPanelChosenRows(); }
};

} // namespace

void InstallSelectionPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The panel is found through the board each time, so one serves every main window of the run.
    static TQtSelectionPanelUi ui;
    RegisterSelectionPanelHandlers(*commands, ui);
}

} // namespace vel
