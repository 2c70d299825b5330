/*
 * Lets the user keep searches under names, group them into batches and run a batch over the open
 * documents. The saved searches live in one shared list, while batches are kept as encoded strings
 * in the settings and refer to their searches by name, not by index. Both editors work on a
 * private copy that replaces the stored data only when the dialog is accepted, so Cancel drops
 * every edit. A batch run reads the batches from the settings again, looks up the search names at
 * that moment, and opens the batch editor if one is missing.
 */
#include "ui/find/SavedSearchForms.h"

#include "commands/manager/CommandManager.h"
#include "find/SavedSearches.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <optional>

namespace vel {

namespace {

// Passes the length explicitly, so the view needs no terminating zero.
QString SavedSearchFormsQ(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Copies the characters out at once, because the pointer from utf16() is valid only while the
// QString lives unchanged.
std::u16string SavedSearchFormsU(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// A one-line prompt whose validator keeps it open until the name is acceptable or the user cancels.
bool AskName(QWidget* parent, const QString& caption, std::u16string& name,
    const std::function<bool(const std::u16string&)>& accept)
{
    // The text lives outside the loop, so a refused entry is offered again for correction instead
    // of being lost.
    QString text = SavedSearchFormsQ(name);
    while (true) {
        bool ok = false;
        text = QInputDialog::getText(parent, caption, QObject::tr("&Name:"), QLineEdit::Normal, text, &ok);
        if (!ok)
            return false;
        // The validator sees the trimmed text and the caller receives exactly that. The caller's
        // name is written only on acceptance, so after Cancel it still holds its old value.
        std::u16string candidate = SavedSearchFormsU(text.trimmed());
        if (accept(candidate)) {
            name = candidate;
            return true;
        }
    }
}

// Decodes one batch per settings entry, in the stored order. RunBatch takes its index in this
// order.
std::vector<TBatch> LoadBatches()
{
    std::vector<TBatch> batches;
    for (const std::u16string& entry : GetConfigMan().General().bfr)
        batches.push_back(ParseBatch(entry));
    return batches;
}

// Rewrites the whole settings list from the batches. BatchEntry must stay the counterpart of
// ParseBatch, since LoadBatches reads these strings back.
void StoreBatches(const std::vector<TBatch>& batches)
{
    std::vector<std::u16string>& entries = GetConfigMan().General().bfr;
    entries.clear();
    for (const TBatch& b : batches)
        entries.push_back(BatchEntry(b));
    // Sorts the encoded strings by their char16_t values, so an entry starting with Z comes before
    // one starting with a. The positions after a store can therefore differ from the rows the
    // editor showed, and an index taken earlier may then mean another batch.
    std::sort(entries.begin(), entries.end());
}

} // namespace

// Captures the session's search before any prompt appears, then works directly on the shared list.
// Nothing is changed until a name has been accepted.
void SaveSearchAs(QWidget* parent)
{
    std::vector<TSavedSearch>& searches = SavedSearches();
    TSavedSearch search = CaptureSearch(FindSession());
    // Only the first identical search raises the question; the break keeps further duplicates from
    // asking again. Any answer but Yes ends the command before a name is asked for.
    for (const TSavedSearch& s : searches)
        if (SameSearch(s, search)) {
            const std::string text = "The current search has already been saved as \"" + Utf16ToUtf8(s.Name)
                + "\". Save the current search under a new name anyway?";
            if (ShowMessageBox(text, TMessageKind::Confirm, mbYes | mbNo) != mrYes)
                return;
            break;
        }
    // The text to find is the suggested name.
    std::u16string name = search.FindText;
    const bool named = AskName(parent, QObject::tr("Save Search As..."), name, [&](const std::u16string& n) {
        // Here -1 stands for no existing entry, where renaming passes the row of the entry being
        // renamed.
        const std::string problem = SavedSearchNameProblem(searches, n, -1, false);
        if (!problem.empty()) {
            ShowInfoBox(problem);
            return false;
        }
        // A name already in use passes only if the user agrees to replace its owner. Answering No
        // returns false, which keeps the prompt open for another name rather than cancelling the
        // command.
        return IndexOfSavedSearch(searches, n) < 0
            || ShowMessageBox(
                   "This name is already used by another saved search. Replace that saved search with the "
                   "current search?",
                   TMessageKind::Confirm, mbYes | mbNo)
            == mrYes;
    });
    if (!named)
        return;
    search.Name = name;
    // Looks the name up again because the validator reports only yes or no. The entry the user
    // agreed to replace is erased before the new one is added, and sorting comes last, since it
    // would make the index stale.
    const int existing = IndexOfSavedSearch(searches, name);
    if (existing >= 0)
        searches.erase(searches.begin() + existing);
    searches.push_back(search);
    SortSavedSearches(searches);
    StoreSavedSearches();
}

// Returns the selected row, or -1 on Cancel or when nothing is selected. When choosing, the shared
// list is left alone and the row is an index into it; otherwise the edited copy replaces the list
// and is stored.
int EditSavedSearches(QWidget* parent, bool choosing)
{
    std::vector<TSavedSearch> copy = SavedSearches();
    QDialog dialog(parent);
    dialog.setWindowTitle(choosing ? QObject::tr("Choose Saved Search") : QObject::tr("Edit Saved Searches"));
    auto* layout = new QGridLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    auto* listLabel = new QLabel(QObject::tr("Saved &searches:"), &dialog);
    listLabel->setBuddy(list);
    auto* rename = new QPushButton(QObject::tr("&Rename..."), &dialog);
    auto* remove = new QPushButton(QObject::tr("&Delete"), &dialog);
    auto* description = new QPlainTextEdit(&dialog);
    description->setReadOnly(true);
    layout->addWidget(listLabel, 0, 0);
    layout->addWidget(list, 1, 0, 3, 1);
    layout->addWidget(rename, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(new QLabel(QObject::tr("Description:"), &dialog), 4, 0);
    layout->addWidget(description, 5, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons, 6, 0, 1, 2);
    // With both buttons hidden the copy cannot change while choosing, so its rows keep matching
    // the shared list.
    rename->setVisible(!choosing);
    remove->setVisible(!choosing);
    const auto refill = [&](int select) {
        list->clear();
        for (const TSavedSearch& s : copy)
            list->addItem(SavedSearchFormsQ(s.Name));
        // Clamps the selection to the last row. Deleting row 2 of three leaves two rows, so min(2,
        // 1) selects row 1; an empty list gives min(0, -1), which is no selection.
        list->setCurrentRow(std::min(select, list->count() - 1));
    };
    // Keeps the description in step with the selection. The row is checked because it is -1 when
    // nothing is selected. This must be connected before the first refill, which selects row 0 and
    // so fills the description.
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, [&](int row) {
        description->setPlainText(row >= 0 && size_t(row) < copy.size()
                ? QString::fromStdString(DescribeSavedSearch(copy[size_t(row)]))
                : QString());
    });
    QObject::connect(rename, &QPushButton::clicked, &dialog, [&] {
        const int row = list->currentRow();
        if (row < 0)
            return;
        std::u16string name = copy[size_t(row)].Name;
        if (!AskName(&dialog, QObject::tr("Rename Search"), name, [&](const std::u16string& n) {
                // Passes the row being renamed, so the check can tell this entry from the others.
                const std::string problem = SavedSearchNameProblem(copy, n, row, true);
                if (!problem.empty())
                    ShowInfoBox(problem);
                return problem.empty();
            }))
            return;
        copy[size_t(row)].Name = name;
        SortSavedSearches(copy);
        // Sorting may have moved the renamed entry, so it is found again by name to keep it
        // selected.
        refill(IndexOfSavedSearch(copy, name));
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
        const int row = list->currentRow();
        if (row < 0)
            return;
        copy.erase(copy.begin() + row);
        refill(row);
    });
    // A double click acts as OK when choosing and does nothing when editing.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&] {
        if (choosing)
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    refill(0);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    if (choosing)
        return list->currentRow();
    SavedSearches() = copy;
    StoreSavedSearches();
    return list->currentRow();
}

// Edits a copy of the batches, and stores it only after the OK handler has found every batch
// complete. Each change goes to the copy first, and the lists are then refilled from it.
void EditBatches(QWidget* parent)
{
    std::vector<TBatch> copy = LoadBatches();
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Edit Batch Find & Replace"));
    auto* layout = new QGridLayout(&dialog);
    auto* batches = new QListWidget(&dialog);
    auto* included = new QListWidget(&dialog);
    // The single ampersand marks the shortcut key, which the buddy setting directs to the list;
    // the doubled one shows as a plain ampersand.
    auto* batchLabel = new QLabel(QObject::tr("&Batch Find && Replace:"), &dialog);
    batchLabel->setBuddy(batches);
    auto* includedLabel = new QLabel(QObject::tr("&Included saved searches:"), &dialog);
    includedLabel->setBuddy(included);
    auto* newButton = new QPushButton(QObject::tr("&New..."), &dialog);
    auto* renameButton = new QPushButton(QObject::tr("&Rename..."), &dialog);
    auto* duplicateButton = new QPushButton(QObject::tr("Du&plicate As..."), &dialog);
    auto* deleteButton = new QPushButton(QObject::tr("&Delete"), &dialog);
    auto* addButton = new QPushButton(QObject::tr("&Add..."), &dialog);
    auto* upButton = new QPushButton(QObject::tr("Move &Up"), &dialog);
    auto* downButton = new QPushButton(QObject::tr("Move Do&wn"), &dialog);
    auto* delete2Button = new QPushButton(QObject::tr("D&elete"), &dialog);
    layout->addWidget(batchLabel, 0, 0);
    layout->addWidget(batches, 1, 0, 4, 1);
    layout->addWidget(newButton, 1, 1);
    layout->addWidget(renameButton, 2, 1);
    layout->addWidget(duplicateButton, 3, 1);
    layout->addWidget(deleteButton, 4, 1);
    layout->addWidget(includedLabel, 5, 0);
    layout->addWidget(included, 6, 0, 4, 1);
    layout->addWidget(addButton, 6, 1);
    layout->addWidget(upButton, 7, 1);
    layout->addWidget(downButton, 8, 1);
    layout->addWidget(delete2Button, 9, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons, 10, 0, 1, 2);
    // The pointer leads into the vector, so it must not be used after copy grows or shrinks. It is
    // null when no batch is selected.
    const auto current = [&]() -> TBatch* {
        const int row = batches->currentRow();
        return row >= 0 && size_t(row) < copy.size() ? &copy[size_t(row)] : nullptr;
    };
    const auto fillIncluded = [&](int select) {
        included->clear();
        if (TBatch* b = current())
            for (const std::u16string& name : b->Searches) {
                auto* item = new QListWidgetItem(SavedSearchFormsQ(name), included);
                // A batch holds only names, so a search that has since been renamed or deleted is
                // not found. It stays listed, with a tooltip saying so.
                const TSavedSearch* s = FindSavedSearch(name);
                item->setToolTip(s
                        ? QString::fromStdString(DescribeSavedSearch(*s))
                        : QObject::tr("No saved search named \"%1\".").arg(SavedSearchFormsQ(name)));
            }
        included->setCurrentRow(std::min(select, included->count() - 1));
    };
    const auto fillBatches = [&](int select) {
        batches->clear();
        for (const TBatch& b : copy)
            batches->addItem(SavedSearchFormsQ(b.Name));
        batches->setCurrentRow(std::min(select, batches->count() - 1));
        // Called explicitly because currentRowChanged fires only when the row changes, for
        // instance not when an empty list stays empty.
        fillIncluded(0);
    };
    QObject::connect(batches, &QListWidget::currentRowChanged, &dialog, [&](int) { fillIncluded(0); });
    // Takes the name by value, so the prompt works on its own copy. The self argument is the row
    // being renamed, or -1 for a new batch.
    const auto ask
        = [&](const QString& caption, std::u16string name, int self) -> std::optional<std::u16string> {
        if (!AskName(&dialog, caption, name, [&](const std::u16string& n) {
                const std::string problem = BatchNameProblem(copy, n, self);
                if (!problem.empty())
                    ShowInfoBox(problem);
                return problem.empty();
            }))
            return std::nullopt;
        return name;
    };
    QObject::connect(newButton, &QPushButton::clicked, &dialog, [&] {
        if (auto name = ask(QObject::tr("New Batch Find & Replace"), {}, -1)) {
            copy.push_back({ *name, {} });
            fillBatches(int(copy.size()) - 1);
        }
    });
    QObject::connect(renameButton, &QPushButton::clicked, &dialog, [&] {
        if (TBatch* b = current())
            if (auto name = ask(QObject::tr("Rename Batch Find & Replace"), b->Name, batches->currentRow())) {
                b->Name = *name;
                // The row is read before fillBatches clears the list. Batches are not sorted here,
                // so the renamed one keeps its row.
                fillBatches(batches->currentRow());
            }
    });
    QObject::connect(duplicateButton, &QPushButton::clicked, &dialog, [&] {
        if (TBatch* b = current())
            if (auto name = ask(QObject::tr("Duplicate Batch Find & Replace As"), {}, -1)) {
                // The new element, with its copy of the searches, is built before the vector
                // grows, so b is still valid when read. It must not be used afterwards.
                copy.push_back({ *name, b->Searches });
                fillBatches(int(copy.size()) - 1);
            }
    });
    QObject::connect(deleteButton, &QPushButton::clicked, &dialog, [&] {
        const int row = batches->currentRow();
        if (row >= 0) {
            copy.erase(copy.begin() + row);
            fillBatches(row);
        }
    });
    QObject::connect(addButton, &QPushButton::clicked, &dialog, [&] {
        TBatch* b = current();
        if (!b)
            return;
        if (SavedSearches().empty()) {
            ShowInfoBox("No saved searches available. Save searches first.");
            return;
        }
        // Choosing leaves the shared list unchanged, so the returned row can index it directly.
        // The name is what gets stored.
        const int chosen = EditSavedSearches(&dialog, true);
        if (chosen >= 0) {
            b->Searches.push_back(SavedSearches()[size_t(chosen)].Name);
            fillIncluded(int(b->Searches.size()) - 1);
        }
    });
    const auto move = [&](int delta) {
        TBatch* b = current();
        const int row = included->currentRow();
        // Stops at both ends: with three searches, moving row 0 up gives -1 and moving row 2 down
        // gives 3, and both are ignored.
        if (!b || row < 0 || row + delta < 0 || row + delta >= int(b->Searches.size()))
            return;
        std::swap(b->Searches[size_t(row)], b->Searches[size_t(row + delta)]);
        // The selection follows the moved entry, so repeated clicks carry it further.
        fillIncluded(row + delta);
    };
    QObject::connect(upButton, &QPushButton::clicked, &dialog, [&] { move(-1); });
    QObject::connect(downButton, &QPushButton::clicked, &dialog, [&] { move(1); });
    QObject::connect(delete2Button, &QPushButton::clicked, &dialog, [&] {
        TBatch* b = current();
        const int row = included->currentRow();
        if (b && row >= 0) {
            b->Searches.erase(b->Searches.begin() + row);
            fillIncluded(row);
        }
    });
    // Replaces the plain accept with a check of each batch. The first one that is empty or names
    // an unknown search is selected and reported, and the dialog stays open with the edits intact.
    // Having no batches at all passes and stores an empty list.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (size_t i = 0; i < copy.size(); ++i) {
            if (copy[i].Searches.empty()) {
                batches->setCurrentRow(int(i));
                ShowInfoBox("A batch find & replace must include saved searches.");
                return;
            }
            for (const std::u16string& name : copy[i].Searches)
                if (!FindSavedSearch(name)) {
                    batches->setCurrentRow(int(i));
                    ShowInfoBox("No saved search named \"" + Utf16ToUtf8(name) + "\".");
                    return;
                }
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    fillBatches(0);
    if (dialog.exec() == QDialog::Accepted)
        StoreBatches(copy);
}

// Reads the batches afresh and ignores an index past the end, so with three batches index 3 does
// nothing. Without a command manager the run gets an empty document list.
void RunBatch(QWidget* parent, size_t batchIndex)
{
    const std::vector<TBatch> batches = LoadBatches();
    if (batchIndex >= batches.size())
        return;
    TCommandManager* commands = GetCommandManager();
    std::vector<TDoc*> docs = commands ? commands->Host().OpenDocs() : std::vector<TDoc*> {};
    if (commands)
        commands->LeaveHeaderFooterEditing();
    int32_t count = 0;
    std::u16string missing;
    const bool finished = RunBatchOver(FindSession(), batches[batchIndex], docs, count, missing);
    // A missing search is reported ahead of any result, and the editor opens so the batch can be
    // corrected. The run is not restarted afterwards.
    if (!missing.empty()) {
        ShowInfoBox("No saved search named \"" + Utf16ToUtf8(missing) + "\".");
        EditBatches(parent);
        return;
    }
    // A run that did not finish ends without a message, even if replacements were counted.
    if (finished)
        ShowInfoBox("Search complete. Replaced " + std::to_string(count) + " occurrence(s).");
}

} // namespace vel
