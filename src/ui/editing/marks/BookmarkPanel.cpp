#include "ui/editing/marks/BookmarkPanel.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/Par.h"
#include "document/styles/BuiltInStyleNames.h"
#include "editing/EditServices.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/SelectionPreview.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "ui/editing/references/ReferenceForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kBookmarkPanelHoverPreviewFlag = 0x200;
constexpr int32_t kGfBookmarksByName = 0x20000;
constexpr int kMaxBookmarkName = 40;
constexpr int kLinksFollowQuestion = 38;
const char* const kNoBookmarkText = "<No bookmark in document>";

TDoc* ActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

bool SortedByName()
{
    return (GetConfigMan().General().flags & kGfBookmarksByName) != 0;
}

void FocusDocument(TDoc& doc)
{
    if (doc.Form)
        doc.Form->Activate();
}

} // namespace

// --- The panel ---

TBookmarkPanel::TBookmarkPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BookmarkPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    list->setProperty("panelKeys",
        QVariantList { int(Qt::Key_Delete), int(Qt::Key_F2), int(Qt::Key_Return), int(Qt::Key_Enter) });
    layout->addWidget(list);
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
    if (!doc_ || row < 0 || size_t(row) >= names_.size())
        return;
    doc_->BookmarkPanelItem = names_[size_t(row)].second;
    RequestBarRefresh();
}

TField* TBookmarkPanel::Highlighted() const
{
    const int row = list->currentRow();
    if (doc_ != ActiveDoc() || row < 0 || size_t(row) >= names_.size())
        return nullptr;
    return names_[size_t(row)].second;
}

std::vector<TField*> TBookmarkPanel::Chosen() const
{
    std::vector<TField*> chosen;
    if (doc_ != ActiveDoc() || names_.empty())
        return chosen;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected() && size_t(row) < names_.size())
            chosen.push_back(names_[size_t(row)].second);
    // A current row always counts, even when a click cleared the selection around it.
    if (chosen.empty())
        if (TField* current = Highlighted())
            chosen.push_back(current);
    return chosen;
}

void TBookmarkPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    if (doc && SelectionPreviewRuns(*doc))
        return;
    refreshed_ = false;
    filling_ = true;
    const bool docChanged = doc != doc_;
    doc_ = doc;
    std::vector<std::pair<std::u16string, TField*>> names;
    if (doc) {
        UpdateMarks(*doc);
        names = GetBookmarkNames(*doc, SortedByName());
    }
    if (names.empty()) {
        typed_.clear();
        if (!names_.empty() || list->count() != 1 || list->isEnabled()) {
            list->clear();
            list->addItem(QString::fromUtf8(kNoBookmarkText));
        }
        names_.clear();
        list->setCurrentRow(-1);
        list->clearSelection();
        if (list->hasFocus()) {
            if (deleting)
                window()->setFocus();
            else if (doc)
                FocusDocument(*doc);
        }
        list->setEnabled(false);
    } else {
        // Only entries whose name or mark changed are written again.
        const bool countChanged = names.size() != names_.size() || list->count() != int(names.size());
        if (countChanged || !list->isEnabled()) {
            list->clear();
            for (const auto& [name, mark] : names)
                list->addItem(Q16(name));
        } else {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] != names_[i])
                    list->item(int(i))->setText(Q16(names[i].first));
        }
        names_ = names;
        list->setEnabled(true);
        // The highlighted bookmark: the remembered one, else the last one (by location) starting at
        // or before the caret, else the first one.
        int row = -1;
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i].second == doc->BookmarkPanelItem)
                row = int(i);
        if (row < 0) {
            const auto& byLocation = GetBookmarkNames(*doc, false);
            TField* pick = byLocation.front().second;
            for (const auto& [name, mark] : byLocation)
                if (ComparePositions(MarkRange(*doc, *mark).Start, doc->Caret) <= 0)
                    pick = mark;
            doc->BookmarkPanelItem = pick;
            for (size_t i = 0; i < names_.size(); ++i)
                if (names_[i].second == pick)
                    row = int(i);
        }
        if (row != list->currentRow() || docChanged) {
            typed_.clear();
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            if (row >= 0)
                list->scrollToItem(list->item(row));
        }
    }
    filling_ = false;
    refreshed_ = true;
    deleting = false;
    TraceRows();
}

void TBookmarkPanel::TraceRows()
{
    // Where the rows lie in the main window, for whoever follows the running program.
    QString rows;
    for (int r = 0; r < int(names_.size()) && r < 50; ++r) {
        const QRect rect = list->visualItemRect(list->item(r));
        const QPoint at = list->viewport()->mapTo(window(), rect.topLeft());
        rows += QStringLiteral("bookmarks panel row %1 %2 at %3,%4 size %5x%6\n")
                    .arg(r)
                    .arg(list->item(r)->text())
                    .arg(at.x())
                    .arg(at.y())
                    .arg(rect.width())
                    .arg(rect.height());
    }
    if (rows == tracedRows_ || !isVisible())
        return;
    tracedRows_ = rows;
    for (const QString& line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        Trace(line.toStdString());
}

void TBookmarkPanel::TypeAhead(const QString& text)
{
    if (names_.empty())
        return;
    auto startsWith = [](const std::u16string& name, const QString& prefix) {
        return Q16(name).startsWith(prefix, Qt::CaseInsensitive);
    };
    auto firstMatch = [&](const QString& prefix) {
        for (size_t i = 0; i < names_.size(); ++i)
            if (startsWith(names_[i].first, prefix))
                return int(i);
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
    if (current >= 0 && size_t(current) < names_.size() && startsWith(names_[size_t(current)].first, typed))
        return;
    filling_ = true;
    list->setCurrentRow(match, QItemSelectionModel::ClearAndSelect);
    filling_ = false;
    Remember(match);
}

void TBookmarkPanel::PreviewRow(int row)
{
    TDoc* doc = ActiveDoc();
    if (!doc || doc != doc_)
        return;
    if (row < 0 || size_t(row) >= names_.size() || doc->EditedHeaderFooter) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    TTextRange range = MarkRange(*doc, *names_[size_t(row)].second);
    const TSelectionPreview& preview = SelectionPreviewOf(*doc);
    const TTextPos caret = preview.State != 0 ? preview.SavedCaret : doc->Caret;
    if (ComparePositions(range.Start, caret) == 0) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    if (ComparePositions(range.Start, range.End) == 0) {
        // A point bookmark shows as the characters around it, within its paragraph.
        if (range.Start.Offset > 0)
            --range.Start.Offset;
        if (const TPar* par = doc->ParAt(range.End.Par); par && range.End.Offset < par->CharCount - 1)
            ++range.End.Offset;
    }
    BeginSelectionPreview(*doc, range);
}

bool TBookmarkPanel::eventFilter(QObject* watched, QEvent* event)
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
            RunCommand(cmDeleteBookmark);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RunCommand(cmGoToBookmark);
            return true;
        case Qt::Key_F2:
            // The usual key for renaming the item at hand in a list.
            RunCommand(cmRenameBookmark);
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
            const bool previews = (GetConfigMan().View().flags & kBookmarkPanelHoverPreviewFlag) != 0;
            if (previews && QApplication::mouseButtons() == Qt::NoButton && list->isEnabled()
                && QApplication::activeWindow()) {
                const auto* move = static_cast<QMouseEvent*>(event);
                QListWidgetItem* item = list->itemAt(move->position().toPoint());
                const int row = item ? list->row(item) : -1;
                if (row != hoverRow_) {
                    hoverRow_ = row;
                    PreviewRow(row);
                }
            }
        } else if (event->type() == QEvent::Leave) {
            hoverRow_ = -1;
            PreviewRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The rename prompt's check ---

bool ValidateBookmarkName(TDoc& doc, const TField* bookmark, const std::u16string& name)
{
    if (name.empty()) {
        ReportBlankValue();
        return false;
    }
    if (IsReservedBookmarkName(name)) {
        ShowMessageBoxFmtW("\"%s\" is a reserved bookmark name. Please choose another name.", name,
            TMessageKind::Information, mbOK);
        return false;
    }
    std::u16string valid = name;
    if (MakeValidBookmarkName(valid) || !IsValidBookmarkName(name)) {
        ShowInfoBox(
            "A bookmark name can contain only letters, digits, and underscores, and cannot begin with a "
            "digit.");
        return false;
    }
    for (const auto& [other, mark] : GetBookmarkNames(doc, false)) {
        if (mark == bookmark || !SameTextIgnoringCase(other, name))
            continue;
        const std::string text = "Bookmark \"" + Utf16ToUtf8(name)
            + "\" already exists.\rWould you like to delete the existing bookmark \"" + Utf16ToUtf8(name)
            + "\" first?";
        return ShowMessageBox(text, TMessageKind::Confirm, mbYesNo) == mrYes;
    }
    return true;
}

// --- The commands ---

TBookmarkPanel* BookmarkPanel()
{
    return qobject_cast<TBookmarkPanel*>(BoardPanel(bpBookmarks));
}

namespace {

void GoToPanelBookmark()
{
    TDoc* doc = ActiveDoc();
    TBookmarkPanel* panel = BookmarkPanel();
    TField* mark = panel ? panel->Highlighted() : nullptr;
    if (!doc || !mark)
        return;
    if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
    GoToBookmark(*doc, mark->Text, false);
    FocusDocument(*doc);
}

void RenamePanelBookmark()
{
    TDoc* doc = ActiveDoc();
    TBookmarkPanel* panel = BookmarkPanel();
    TField* mark = panel ? panel->Highlighted() : nullptr;
    if (!doc || !mark || doc->CheckReadOnly())
        return;
    const std::u16string oldName = mark->Text;
    TBookmarkNameForm form(
        oldName, QStringLiteral("Rename bookmark"),
        [doc, mark](const std::u16string& name) { return ValidateBookmarkName(*doc, mark, name); },
        panel->window());
    if (form.exec() != 1 || ActiveDoc() != doc)
        return;
    const std::u16string name = form.Name();
    if (name == oldName)
        return;
    doc->PushFlagSet(TModeFlag::KeepPanelItems);
    doc->BookmarkPanelItem = mark;
    RenameBookmark(*doc, *mark, name);
    const std::vector<TField*> links = HyperlinksToBookmark(*doc, oldName);
    if (!links.empty()
        && ShowOptionalMessageBox(
               "The bookmark that you just renamed was the target of one or several hypertext links present "
               "in "
               "this document. As a consequence, these hyperlinks are now inoperative.\r\rWould you like "
               "Velmoria to update these hypertext links so that in the future they use the renamed bookmark "
               "as "
               "a target?",
               TMessageKind::Confirm, kLinksFollowQuestion)
            == mrYes)
        RetargetHyperlinks(*doc, links, name);
    doc->PopFlag();
    RequestBarRefresh();
}

void DeletePanelBookmarks()
{
    TDoc* doc = ActiveDoc();
    TBookmarkPanel* panel = BookmarkPanel();
    if (!doc || !panel || doc->CheckReadOnly())
        return;
    const std::vector<TField*> chosen = panel->Chosen();
    if (chosen.empty())
        return;
    // The bookmark to highlight next: the first one left at or after the current row, else the
    // nearest one left before it.
    const auto& names = GetBookmarkNames(*doc, SortedByName());
    const int current = std::max(0, panel->list->currentRow());
    auto left = [&](int row) { return std::ranges::find(chosen, names[size_t(row)].second) == chosen.end(); };
    TField* next = nullptr;
    for (int row = current; row < int(names.size()) && !next; ++row)
        if (left(row))
            next = names[size_t(row)].second;
    for (int row = std::min(current, int(names.size())) - 1; row >= 0 && !next; --row)
        if (left(row))
            next = names[size_t(row)].second;
    DeleteBookmarks(*doc, chosen);
    doc->BookmarkPanelItem = next;
    panel->Refresh();
    RequestBarRefresh();
}

void LinkPanelSelectionToBookmark()
{
    TDoc* doc = ActiveDoc();
    TBookmarkPanel* panel = BookmarkPanel();
    TField* mark = panel ? panel->Highlighted() : nullptr;
    if (!doc || !mark || doc->CheckReadOnly())
        return;
    LinkSelectionToBookmark(*doc, mark->Text);
    RequestBarRefresh();
}

} // namespace

void InstallBookmarkPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    commands->RegisterHandler(cmGoToBookmark, [](int) { GoToPanelBookmark(); });
    commands->RegisterHandler(cmRenameBookmark, [](int) { RenamePanelBookmark(); });
    commands->RegisterHandler(cmDeleteBookmark, [](int) { DeletePanelBookmarks(); });
    commands->RegisterHandler(cmLinkSelectionToBookmark, [](int) { LinkPanelSelectionToBookmark(); });
}

} // namespace vel
