/*
 * Edits the backup settings and removes backup copies that no longer fit them. The main dialog
 * works on its own copy of the options: control handlers write into it, Update() puts it back into
 * the controls, and the caller's options are replaced only when the dialog ends with 1. The backup
 * folder is the exception, read from and changed in the live settings straight away. Removals of
 * copies also take effect at once, after a question or through the second dialog, where documents
 * are ticked. filling_ separates changes made by Update() from those made by the user.
 */
#include "ui/services/settings/BackupFilesForm.h"

#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/BackupNames.h"
#include "services/files/FileRoutines.h"
#include "services/folders/FolderTree.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace vel {

namespace {

// The settings hold the index into this list, not a time: 2 stands for "5 minutes". Inserting or
// reordering entries would change the meaning of stored settings.
constexpr const char* kIntervals[] = { "1 minute", "2 minutes", "5 minutes", "10 minutes", "15 minutes",
    "20 minutes", "30 minutes", "45 minutes", "1 hour", "2 hours", "3 hours", "4 hours", "5 hours", "6 hours",
    "9 hours", "12 hours", "24 hours" };
constexpr int32_t kLsfFolderPerDocument = 1 << 5;
constexpr int32_t kLsfRemoveOld = 1 << 14;
constexpr const char* kToggleQuestion
    = "Toggling this option will remove all current backup files.\n\nWould you like to proceed?";
constexpr const char* kExcessQuestion
    = "Velmoria is about to remove excess backup files.\n\nWould you like to proceed?";
constexpr const char* kOtherFiles
    = "The folder you chose holds files that are not Velmoria backup files. Velmoria needs a folder used "
      "only "
      "for its backups, because it removes old files from it.\n\nPlease choose an empty folder.";
constexpr const char* kNotAllowed = "This file location is not allowed.";
constexpr const char* kNothingChecked = "Please specify documents whose backup files you want to delete.";
constexpr const char* kSizeText = "Disk space currently used by the backups: %1";

// Lists the folder with its sub-folders and hidden files. Callers lean on the order of the result:
// RemoveExcessBackupCopies() needs the oldest copy of a document first, and the delete dialog
// needs the copies of one document next to each other.
std::vector<TBackupEntry> CopiesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    ListFilesRecursive(folder, ".*", files, lfHidden);
    return SortBackupFiles(files);
}

bool HasCopies(const fs::path& folder)
{
    return !CopiesIn(folder).empty();
}

} // namespace

// The emptied per-document sub-folders go last, after their files.
void RemoveAllBackupCopies(const fs::path& folder)
{
    for (const TBackupEntry& entry : CopiesIn(folder))
        RecycleFile(entry.file);
    RemoveEmptySubfolders(folder);
}

// Applies the limit to each document separately, by the document's path and not by the sub-folder
// a copy lies in. A keep of 0 means no limit, so nothing is removed.
void RemoveExcessBackupCopies(const fs::path& folder, int keep)
{
    if (keep <= 0)
        return;
    std::map<fs::path, std::vector<fs::path>> byDocument;
    for (const TBackupEntry& entry : CopiesIn(folder))
        byDocument[entry.path].push_back(entry.file); // oldest first
    // Removes from the old end. With 5 copies and keep 3, i = 0 and 1 pass (3 < 5, 4 < 5) and i =
    // 2 does not, so the two oldest go. Adding keep instead of subtracting it matters when there
    // are fewer copies than the limit: with 2 copies, 2 - 3 would wrap to a huge unsigned number.
    for (auto& [document, copies] : byDocument)
        for (size_t i = 0; i + size_t(keep) < copies.size(); ++i)
            RecycleFile(copies[i]);
    RemoveEmptySubfolders(folder);
}

// One file in any sub-folder whose name is not that of a backup copy is enough. An empty folder
// gives false and so is accepted by ChooseFolder().
bool HoldsOtherFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    ListFilesRecursive(folder, ".*", files, lfHidden);
    return std::ranges::any_of(files, [](const fs::path& f) { return !IsBackupCopyName(f); });
}

TBackupFilesForm::TBackupFilesForm(const TLoadSaveOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
{
    setObjectName(QStringLiteral("BackupFilesForm"));
    setWindowTitle(QStringLiteral("Backup Files"));
    SetHelpTopic(31000);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    backUp_ = new QCheckBox(QStringLiteral("&Back up every"), this);
    interval_ = new QComboBox(this);
    for (const char* item : kIntervals)
        interval_->addItem(QString::fromUtf8(item));
    auto* row1 = new QHBoxLayout;
    row1->addWidget(backUp_);
    row1->addWidget(interval_);
    row1->addStretch(1);
    layout->addLayout(row1);
    folder_ = new QLineEdit(this);
    folder_->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Br&owse..."), this);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("Backup &Folder:"), this));
    row2->addWidget(folder_, 1);
    row2->addWidget(browse);
    layout->addLayout(row2);
    subfolders_ = new QCheckBox(QStringLiteral("Each document has a &separate backup sub-folder"), this);
    layout->addWidget(subfolders_);
    count_ = new QComboBox(this);
    // The value 0 stands for no limit and is shown as "Max". As with the interval, the index is
    // what gets stored.
    for (const int n : kBackupCountValues)
        count_->addItem(n ? QString::number(n) : QStringLiteral("Max"));
    auto* row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("Maximum &number of backup files for a document:"), this));
    row3->addWidget(count_);
    row3->addStretch(1);
    layout->addLayout(row3);
    removeOld_ = new QCheckBox(QStringLiteral("Automatically &remove backup files older than"), this);
    days_ = new TValEdit(this);
    days_->SetSepDigits(0);
    days_->SetRange(1, 3650);
    days_->setMaximumWidth(60);
    auto* row4 = new QHBoxLayout;
    row4->addWidget(removeOld_);
    row4->addWidget(days_);
    row4->addWidget(new QLabel(QStringLiteral("days"), this));
    row4->addStretch(1);
    layout->addLayout(row4);
    size_ = new QLabel(this);
    layout->addWidget(size_);
    auto* view = new QPushButton(QStringLiteral("&View Backups..."), this);
    delete_ = new QPushButton(QStringLiteral("&Delete Backup Files..."), this);
    auto* row5 = new QHBoxLayout;
    row5->addWidget(view);
    row5->addWidget(delete_);
    row5->addStretch(1);
    layout->addLayout(row5);

    // setChecked() and setCurrentIndex() in Update() emit the same signals as a user's click. The
    // filling_ test keeps such a refresh from being taken as a choice, here and in the handlers
    // below.
    connect(backUp_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        options_.flags = on ? (options_.flags | kLsfMakeBackups) : (options_.flags & ~kLsfMakeBackups);
        Update();
    });
    connect(interval_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_)
            options_.backupMinDiff = i;
    });
    connect(removeOld_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        options_.flags = on ? (options_.flags | kLsfRemoveOld) : (options_.flags & ~kLsfRemoveOld);
        Update();
    });
    // Switching between one common folder and a sub-folder per document discards the existing
    // copies, so it needs consent when there are some. With no copies the flag changes without a
    // question.
    connect(subfolders_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        const fs::path& folder = GetConfigMan().LoadSave().backupFolder;
        if (HasCopies(folder)) {
            if (!AskYesNo(kToggleQuestion)) {
                // The flag has not been touched yet, so Update() sets the box back to its earlier
                // state.
                Update();
                return;
            }
            RemoveAllBackupCopies(folder);
        }
        options_.flags
            = on ? (options_.flags | kLsfFolderPerDocument) : (options_.flags & ~kLsfFolderPerDocument);
        Update();
    });
    // Lowering the limit removes the surplus at once, after a question; raising it touches no
    // files.
    connect(count_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const fs::path& folder = GetConfigMan().LoadSave().backupFolder;
        const int keep = kBackupCountValues[index];
        // The stored index may be out of range in the settings, so it is clamped before it is used
        // on the table.
        const int before = kBackupCountValues[std::clamp(options_.backupMaxFiles, 0, 9)];
        // Because 0 means no limit, a plain comparison is not enough. Going from 10 to 5 or from
        // Max to 5 is lower; going from 5 to Max is not, although 0 < 5.
        const bool lower = keep != 0 && (before == 0 || keep < before);
        if (lower && HasCopies(folder)) {
            // The first entry of the list does not go together with per-document sub-folders;
            // Update() disables that box for it too. Choosing it while such copies exist therefore
            // removes them all and drops the flag, instead of trimming each document.
            if (index == 0 && (options_.flags & kLsfFolderPerDocument)) {
                if (!AskYesNo(kToggleQuestion)) {
                    Update();
                    return;
                }
                RemoveAllBackupCopies(folder);
                options_.flags &= ~kLsfFolderPerDocument;
            } else {
                if (!AskYesNo(kExcessQuestion)) {
                    // backupMaxFiles is assigned only at the end, so after a refusal Update()
                    // brings the list back to the old entry.
                    Update();
                    return;
                }
                RemoveExcessBackupCopies(folder, keep);
            }
        }
        options_.backupMaxFiles = index;
        Update();
    });
    // An empty or unreadable field has no value and leaves the last good number in the options.
    // DlgButtonClick() deals with what is still wrong when OK is pressed.
    connect(days_, &TValEdit::ValChanged, this, [this] {
        if (const std::optional<int> v = days_->Value(); v && !filling_)
            options_.backupAutoRemoveAfter = *v;
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen
            = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose a folder for your backups:"),
                QString::fromStdString(GetConfigMan().LoadSave().backupFolder.string()));
        if (!chosen.isEmpty())
            ChooseFolder(fs::path(chosen.toStdString()));
    });
    connect(view, &QPushButton::clicked, this, [] { RunCommand(cmViewBackups); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        TDelBackupFilesForm form(GetConfigMan().LoadSave().backupFolder, this);
        form.exec();
        RefreshSize();
    });
    // The controls get their first contents after the handlers are connected, which works because
    // Update() silences them through filling_.
    Update();
    RefreshSize();
}

// Returns true only when the folder was really changed. Picking the current folder again does
// nothing and shows no message.
bool TBackupFilesForm::ChooseFolder(const fs::path& chosen)
{
    TLoadSaveOptions& live = GetConfigMan().LoadSave();
    // Normalizing resolves "." and ".." in the text, so "/data/x/../backups" is recognised as
    // "/data/backups".
    const fs::path folder = chosen.lexically_normal();
    if (folder == live.backupFolder.lexically_normal())
        return false;
    // Tested before HoldsOtherFiles(), which for the root would walk the whole file system.
    if (folder == folder.root_path() || !folder.is_absolute()) {
        ShowInfoBox(kNotAllowed);
        return false;
    }
    if (HoldsOtherFiles(folder)) {
        ShowInfoBox(kOtherFiles);
        return false;
    }
    // The folder is a global setting and changes at once; the copies of the old one stay there.
    live.backupFolder = folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The new folder is in force already and Cancel would not take it back, so the button is
    // renamed.
    if (TDlgButton* cancel = DlgButtons().Button(dbkCancel))
        cancel->setText(QStringLiteral("Close"));
    Update();
    RefreshSize();
    return true;
}

// Brings every setting control in line with options_ and the live folder. Handlers also call it
// after a refused question to undo what the user just clicked.
void TBackupFilesForm::Update()
{
    filling_ = true;
    const bool on = options_.flags & kLsfMakeBackups;
    backUp_->setChecked(on);
    interval_->setEnabled(on);
    // An index outside the 17 entries, such as 40, shows the nearest one, here 16 ("24 hours").
    // options_ itself keeps its number.
    interval_->setCurrentIndex(std::clamp(options_.backupMinDiff, 0, int(std::size(kIntervals)) - 1));
    folder_->setText(QString::fromStdString(GetConfigMan().LoadSave().backupFolder.string()));
    count_->setCurrentIndex(std::clamp(options_.backupMaxFiles, 0, 9));
    subfolders_->setChecked(options_.flags & kLsfFolderPerDocument);
    subfolders_->setEnabled(options_.backupMaxFiles > 0);
    const bool removeOld = options_.flags & kLsfRemoveOld;
    removeOld_->setChecked(removeOld);
    days_->setEnabled(removeOld);
    // A field without a value also compares as different, so a cleared field gets the stored
    // number back. An equal value is left alone and the text is not rewritten.
    if (days_->Value() != options_.backupAutoRemoveAfter)
        days_->SetValue(options_.backupAutoRemoveAfter);
    filling_ = false;
}

// Walks the folder on disk for its size and again for its copies, unlike Update(), which works
// from settings in memory. Deleting is offered only while there are copies.
void TBackupFilesForm::RefreshSize()
{
    const fs::path& folder = GetConfigMan().LoadSave().backupFolder;
    size_->setText(
        QString::fromUtf8(kSizeText).arg(QString::fromStdString(FormatFileSize(GetFolderSize(folder)))));
    delete_->setEnabled(HasCopies(folder));
}

void TBackupFilesForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    // The number of days is checked only when removal by age is on, since the field is disabled
    // otherwise. Resetting the result to 0 keeps the dialog open for a correction.
    if (ModalResult() == 1 && (options_.flags & kLsfRemoveOld) && !days_->Validate())
        SetModalResult(0);
}

// Shows one unticked entry per document, however many copies it has.
TDelBackupFilesForm::TDelBackupFilesForm(fs::path folder, QWidget* parent)
    : TFormEx(parent)
    , folder_(std::move(folder))
{
    setObjectName(QStringLiteral("DelBackupFilesForm"));
    setWindowTitle(QStringLiteral("Delete Backup Files"));
    auto* layout = new QVBoxLayout(this);
    auto* label
        = new QLabel(QStringLiteral("&Choose documents whose backup files you want to delete:"), this);
    documents_ = new QListWidget(this);
    label->setBuddy(documents_);
    layout->addWidget(label);
    layout->addWidget(documents_);
    fs::path last;
    for (const TBackupEntry& entry : CopiesIn(folder_)) {
        // Comparing with the previous entry alone is enough because the copies of a document
        // follow each other in the sorted list.
        if (entry.path == last)
            continue;
        last = entry.path;
        auto* item = new QListWidgetItem(QString::fromStdString(entry.path.filename().string()), documents_);
        // The list shows only the file name, so two documents called "letter.rtf" in different
        // folders look alike. The full path stored here tells them apart when deleting.
        item->setData(Qt::UserRole, QString::fromStdString(entry.path.string()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(delete_);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this] {
        SetModalResult(2);
        CloseIfResultSet();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        std::vector<fs::path> chosen;
        for (int i = 0; i < documents_->count(); ++i)
            if (documents_->item(i)->checkState() == Qt::Checked)
                chosen.emplace_back(documents_->item(i)->data(Qt::UserRole).toString().toStdString());
        // With nothing ticked the dialog stays open and no file is touched.
        if (chosen.empty()) {
            ShowInfoBox(kNothingChecked);
            return;
        }
        // The folder is listed afresh, so copies of a chosen document made since the dialog opened
        // are removed as well.
        for (const TBackupEntry& entry : CopiesIn(folder_))
            if (std::ranges::find(chosen, entry.path) != chosen.end())
                RecycleFile(entry.file);
        RemoveEmptySubfolders(folder_);
        SetModalResult(1);
        CloseIfResultSet();
    });
    resize(380, 360);
}

// Returns false and leaves options as they were unless the dialog ended with 1.
bool ShowBackupFilesDialog(TLoadSaveOptions& options, QWidget* parent)
{
    TBackupFilesForm form(options, parent);
    if (form.exec() != 1)
        return false;
    options = form.Options();
    return true;
}

} // namespace vel
