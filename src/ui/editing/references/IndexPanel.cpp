#include "ui/editing/references/IndexPanel.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/Executor.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/undo/Operation.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kIndexPanelHoverPreviewFlag = 0x200;
constexpr int32_t kGfIndexAlphabetical = 0x40000;
const char* const kNoEntriesText = "<No index entries in document>";

TDoc* ActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

bool SortedAlphabetically()
{
    return (GetConfigMan().General().flags & kGfIndexAlphabetical) != 0;
}

void FocusDocument(TDoc& doc)
{
    if (doc.Form)
        doc.Form->Activate();
}

QString RowText(const QString& display)
{
    QString text = display;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString IndexEntryDisplayText(const std::u16string& instruction)
{
    TXEOptions options;
    ParseXEInstruction(instruction, options);
    QStringList details;
    if (!options.EntryType.empty())
        details << QStringLiteral("id: %1").arg(Q16(options.EntryType));
    if (!options.SeeText.empty())
        details << QStringLiteral("cross-reference: \"%1\"").arg(Q16(options.SeeText));
    else if (!options.Bookmark.empty())
        details << QStringLiteral("page range - bookmark \"%1\"").arg(Q16(options.Bookmark));
    if (options.Bold && options.Italic)
        details << QStringLiteral("bold & italic");
    else if (options.Bold)
        details << QStringLiteral("bold");
    else if (options.Italic)
        details << QStringLiteral("italic");
    QString text = Q16(options.Entry);
    if (!details.isEmpty())
        text += QStringLiteral("\n(") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

// --- The panel ---

TIndexPanel::TIndexPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IndexPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setUniformItemSizes(true);
    // A row too long for the panel is cut at its edge; its hint shows it whole.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    list->setProperty(
        "panelKeys", QVariantList { int(Qt::Key_Delete), int(Qt::Key_Return), int(Qt::Key_Enter) });
    layout->addWidget(list);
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
        if (ready_ && !filling_ && doc_ && doc_ == ActiveDoc() && !entries_.empty())
            doc_->IndexPanelTop = top;
    });
}

void TIndexPanel::Remember(int row)
{
    if (!doc_ || row < 0 || size_t(row) >= entries_.size())
        return;
    doc_->IndexPanelItem = entries_[size_t(row)].second;
    RequestBarRefresh();
}

TField* TIndexPanel::Current() const
{
    const int row = list->currentRow();
    if (doc_ != ActiveDoc() || row < 0 || size_t(row) >= entries_.size())
        return nullptr;
    return entries_[size_t(row)].second;
}

std::vector<TField*> TIndexPanel::Chosen() const
{
    std::vector<TField*> chosen;
    if (doc_ != ActiveDoc() || entries_.empty())
        return chosen;
    for (int row = 0; row < list->count() && size_t(row) < entries_.size(); ++row)
        if (list->item(row)->isSelected())
            chosen.push_back(entries_[size_t(row)].second);
    if (chosen.empty())
        if (TField* current = Current())
            chosen.push_back(current);
    return chosen;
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
    std::vector<TField*> fields;
    if (doc)
        fields = UpdateIndexEntryList(*doc, SortedAlphabetically());
    bool changed = false;
    if (fields.empty()) {
        typed_.clear();
        if (!entries_.empty() || list->count() != 1 || list->isEnabled()) {
            list->clear();
            list->addItem(QString::fromUtf8(kNoEntriesText));
            changed = true;
        }
        entries_.clear();
        displays_.clear();
        list->setCurrentRow(-1);
        list->clearSelection();
        if (list->isEnabled() && list->hasFocus()) {
            if (deleting)
                window()->setFocus();
            else if (doc)
                FocusDocument(*doc);
        }
        list->setEnabled(false);
    } else {
        if (entries_.empty() || list->count() != int(fields.size())) {
            list->clear();
            for (size_t i = 0; i < fields.size(); ++i)
                list->addItem(QString());
            entries_.assign(fields.size(), {});
            displays_ = QStringList();
            for (size_t i = 0; i < fields.size(); ++i)
                displays_.push_back(QString());
            changed = true;
        }
        // Only entries whose field or instruction changed get their text again.
        const int width = list->viewport()->width() - list->verticalScrollBar()->sizeHint().width();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (entries_[i].second == fields[i] && entries_[i].first == fields[i]->Text)
                continue;
            entries_[i] = { fields[i]->Text, fields[i] };
            displays_[int(i)] = IndexEntryDisplayText(fields[i]->Text);
            QListWidgetItem* item = list->item(int(i));
            const QString text = RowText(displays_[int(i)]);
            item->setText(text);
            // A row too long for the panel shows whole in its hint.
            item->setToolTip(list->fontMetrics().horizontalAdvance(text) > width ? text : QString());
            changed = true;
        }
        list->setEnabled(true);
        // The current entry: the remembered one, else the last one starting at or before the caret,
        // else the first one after it.
        int current = -1;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].second == doc->IndexPanelItem)
                current = int(i);
        if (current < 0) {
            // The list may be sorted by text: the places are compared, not the rows.
            auto start = [&](int row) { return MarkRange(*doc, *entries_[size_t(row)].second).Start; };
            int after = -1;
            for (int i = 0; i < int(entries_.size()); ++i) {
                if (ComparePositions(start(i), doc->Caret) <= 0) {
                    if (current < 0 || ComparePositions(start(current), start(i)) <= 0)
                        current = i;
                } else if (after < 0 || ComparePositions(start(i), start(after)) < 0) {
                    after = i;
                }
            }
            if (current < 0)
                current = after;
            doc->SetIndexPanelItem(entries_[size_t(current)].second);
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

void TIndexPanel::TypeAhead(const QString& text)
{
    if (entries_.empty())
        return;
    auto startsWith = [this](int row, const QString& prefix) {
        return displays_[row].startsWith(prefix, Qt::CaseInsensitive);
    };
    auto firstMatch = [&](const QString& prefix) {
        for (int i = 0; i < displays_.size(); ++i)
            if (startsWith(i, prefix))
                return i;
        return -1;
    };
    QString typed = typed_ + text;
    int match = firstMatch(typed);
    if (match < 0) {
        // Nothing continues the text: the search starts again with this character.
        typed = text;
        match = firstMatch(typed);
    }
    typed_ = typed;
    const int current = list->currentRow();
    if (match < 0 || match == current)
        return;
    if (current >= 0 && current < displays_.size() && startsWith(current, typed))
        return;
    filling_ = true;
    list->setCurrentRow(match, QItemSelectionModel::ClearAndSelect);
    filling_ = false;
    Remember(match);
}

void TIndexPanel::PreviewRow(int row)
{
    TDoc* doc = ActiveDoc();
    if (!doc || doc != doc_)
        return;
    if (row < 0 || size_t(row) >= entries_.size() || doc->EditedHeaderFooter) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    TTextRange range = MarkRange(*doc, *entries_[size_t(row)].second);
    const TSelectionPreview& preview = SelectionPreviewOf(*doc);
    const TTextPos caret = preview.State != 0 ? preview.SavedCaret : doc->Caret;
    if (ComparePositions(range.Start, caret) == 0) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    // An entry has no text of its own: the characters on either side show where it stands.
    if (range.Start.Offset > 0)
        --range.Start.Offset;
    if (const TPar* par = doc->ParAt(range.End.Par); par && range.End.Offset < par->CharCount - 1)
        ++range.End.Offset;
    BeginSelectionPreview(*doc, range);
}

bool TIndexPanel::eventFilter(QObject* watched, QEvent* event)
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
            typed_.clear();
            break;
        case Qt::Key_Delete:
            deleting = true;
            RunCommand(cmDeleteIndexEntry);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RunCommand(cmGoToIndexEntry);
            return true;
        default:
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
                Remember(row);
            } else if ((GetConfigMan().View().flags & kIndexPanelHoverPreviewFlag) != 0 && list->isEnabled()
                && QApplication::activeWindow() && row != hoverRow_) {
                hoverRow_ = row;
                PreviewRow(row);
            }
        } else if (event->type() == QEvent::Leave) {
            hoverRow_ = -1;
            PreviewRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The commands ---

void TIndexPanel::GoToEntry()
{
    TDoc* doc = ActiveDoc();
    TField* entry = ready_ ? Current() : nullptr;
    if (!doc || !entry)
        return;
    if (SelectionPreviewRuns(*doc))
        FinishSelectionPreview(*doc, true);
    // The entry lies in the main text: a header or footer being edited is left first.
    if (doc->EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    const TTextRange range = MarkRange(*doc, *entry);
    Deselect(*doc, 0);
    {
        TModeFlagHold hold(*doc, TModeFlag::NoScrollToCaret);
        SetCaretPosLineStart(*doc, range.Start, 0);
    }
    ScrollToCaret(*doc, 1);
    FocusDocument(*doc);
}

void TIndexPanel::ModifyEntry()
{
    TDoc* doc = ActiveDoc();
    TField* entry = Current();
    if (!doc || !entry || doc->CheckReadOnly())
        return;
    TIndexEntryForm form(*doc, entry->Text, 1, window());
    form.exec();
    // The dialog ran its own event loop: the document or the entry may have gone meanwhile.
    if (form.Answer() != 1 || ActiveDoc() != doc || !IsMarkInDocument(*doc, entry))
        return;
    const std::u16string instruction = form.Instruction();
    ExecuteCommand<dcEditFieldInstruction>(*doc, { .Field = entry, .Text = &instruction });
    doc->SetIndexPanelItem(entry);
    RequestBarRefresh();
}

void TIndexPanel::DeleteEntries()
{
    TDoc* doc = ActiveDoc();
    if (!doc || doc->CheckReadOnly())
        return;
    const std::vector<TField*> chosen = Chosen();
    if (chosen.empty())
        return;
    // The entry to show next: the first one left after the current row, else the nearest one left
    // before it.
    const int current = std::max(0, list->currentRow());
    auto left
        = [&](int row) { return std::ranges::find(chosen, entries_[size_t(row)].second) == chosen.end(); };
    TField* next = nullptr;
    for (int row = current + 1; row < int(entries_.size()) && !next; ++row)
        if (left(row))
            next = entries_[size_t(row)].second;
    for (int row = std::min(current, int(entries_.size())) - 1; row >= 0 && !next; --row)
        if (left(row))
            next = entries_[size_t(row)].second;
    if (next == nullptr && current < int(entries_.size()) && left(current))
        next = entries_[size_t(current)].second;
    SetForcedOperationKind(*doc, okIndex);
    ExecuteCommand<dcDeleteMarks>(*doc, { .Marks = &chosen });
    doc->IndexPanelItem = next;
    doc->SetIndexPanelItem(next);
    Refresh();
    RequestBarRefresh();
}

TIndexPanel* IndexPanel()
{
    return qobject_cast<TIndexPanel*>(BoardPanel(bpIndex));
}

void InstallIndexPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    auto on = [](void (TIndexPanel::*action)()) {
        return [action](int) {
            // From a menu or a key with the panel not on show, the panel comes up to say what it acts on.
            if (!IndexPanel() || !IsControlBoardPanelShown(bpIndex)) {
                ShowControlBoardPanel(bpIndex);
                if (TIndexPanel* panel = IndexPanel())
                    panel->Refresh();
            }
            if (TIndexPanel* panel = IndexPanel())
                (panel->*action)();
        };
    };
    commands->RegisterHandler(cmGoToIndexEntry, on(&TIndexPanel::GoToEntry));
    commands->RegisterHandler(cmEditIndexEntry, on(&TIndexPanel::ModifyEntry));
    commands->RegisterHandler(cmDeleteIndexEntry, on(&TIndexPanel::DeleteEntries));
}

} // namespace vel
