#include "ui/editing/references/IndexPanel.h"

#include "commands/manager/CommandManager.h"
#include "commands/panels/MarkPanelHandlers.h"
#include "document/doc/Doc.h"
#include "editing/EditServices.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

namespace vel {

namespace {

const char* const kNoEntriesText = "<No index entries in document>";

QString RowText(const std::u16string& display)
{
    QString text = Q16(display);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

TIndexPanel::TIndexPanel(QWidget* parent)
    : TMarkListPanel(bpIndex, QStringLiteral("IndexPanel"),
        { .Delete = cmDeleteIndexEntry, .Go = cmGoToIndexEntry }, true, parent)
{
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setUniformItemSizes(true);
    // A row too long for the panel is cut at its edge; its hint shows it whole.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_ && ready_)
            RequestBarRefresh();
    });
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (ready_)
            Remember(list->row(item));
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] {
        if (ready_)
            RunCommand(cmGoToIndexEntry);
    });
    // The top row belongs to the document, so that switching documents keeps each one's place.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        if (ready_ && !filling_ && doc_ && doc_ == ActiveDoc() && !rows_.empty())
            doc_->IndexPanelTop = top;
    });
}

QStringList TIndexPanel::DisplayTexts() const
{
    QStringList texts;
    for (const TMarkRow& row : rows_)
        texts.push_back(Q16(row.Text));
    return texts;
}

void TIndexPanel::Remember(int row)
{
    if (!doc_ || row < 0 || size_t(row) >= rows_.size())
        return;
    doc_->IndexPanelItem = rows_[size_t(row)].Mark;
    RequestBarRefresh();
}

void TIndexPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    if (doc && SelectionPreviewRuns(*doc))
        return;
    ready_ = false;
    filling_ = true;
    const bool docChanged = doc != doc_;
    doc_ = doc;
    const TMarkRows rows = doc ? IndexPanelRows(*doc, IndexPanelAlphabetical()) : TMarkRows {};
    bool changed = false;
    if (rows.empty()) {
        changed = !rows_.empty() || list->count() != 1 || list->isEnabled();
        ShowNoRows(doc, QString::fromUtf8(kNoEntriesText));
    } else {
        if (rows_.empty() || list->count() != int(rows.size())) {
            list->clear();
            for (size_t i = 0; i < rows.size(); ++i)
                list->addItem(QString());
            rows_.assign(rows.size(), {});
            changed = true;
        }
        // Only entries whose field or text changed get their text again (a cut-off one shows whole
        // in the list's hint).
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows_[i] == rows[i])
                continue;
            rows_[i] = rows[i];
            QListWidgetItem* item = list->item(int(i));
            const QString text = RowText(rows[i].Text);
            item->setText(text);
            changed = true;
        }
        list->setEnabled(true);
        // The current entry: the remembered one, else the one at the caret.
        int current = RowOfMark(rows_, doc->IndexPanelItem);
        if (current < 0) {
            current = IndexRowAtCaret(*doc, rows_);
            doc->SetIndexPanelItem(rows_[size_t(current)].Mark);
        }
        // A top row to recompute is kept as its complement: the old top moves down just enough to
        // show the current entry.
        int top = list->verticalScrollBar()->value();
        if (doc->IndexPanelTop < 0) {
            const int rowHeight = std::max(1, list->sizeHintForRow(0));
            const int visible = std::max(1, list->viewport()->height() / rowHeight);
            top = std::min(current, std::max(~doc->IndexPanelTop, current - visible + 1));
            doc->IndexPanelTop = top;
        } else if (docChanged) {
            top = doc->IndexPanelTop;
        }
        if (current != list->currentRow() || top != list->verticalScrollBar()->value() || docChanged) {
            typed_.clear();
            list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
            list->verticalScrollBar()->setValue(top);
            changed = true;
        }
    }
    filling_ = false;
    deleting = false;
    if (changed)
        list->viewport()->update();
    ready_ = true;
}

TIndexPanel* IndexPanel()
{
    return qobject_cast<TIndexPanel*>(BoardPanel(bpIndex));
}

namespace {

// The panel as its commands see it, with the Modify index entry dialog.
class TQtIndexPanelUi final : public TQtMarkPanelUi<TIndexPanel, IIndexPanel, &IndexPanel> {
public:
    std::optional<std::u16string> AskIndexEntry(TDoc& doc, const std::u16string& instruction) override
    {
        TIndexPanel* panel = IndexPanel();
        TIndexEntryForm form(doc, instruction, 1, panel ? panel->window() : nullptr);
        form.exec();
        if (form.Answer() != 1)
            return std::nullopt;
        return form.Instruction();
    }
};

} // namespace

void InstallIndexPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The panel keeps no state of its own here, so one serves every main window of the run.
    static TQtIndexPanelUi ui;
    RegisterIndexPanelHandlers(*commands, ui, ControlBoardPanels());
}

} // namespace vel
