#include "ui/formats/filecommands/ExFileDialog.h"

#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "services/startup/ProgramTrace.h"
#include "services/units/ScreenUnits.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <numeric>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFolderHistoryHelpTopic = 37400;
// The items after the folders, counted from the end of the list.
constexpr int kEditItemFromEnd = 1;
constexpr int kRemoveAllFromEnd = 2;
constexpr int kRemoveObsoleteFromEnd = 3;
constexpr int kSeparatorFromEnd = 4;

QString FolderText(const fs::path& folder)
{
    return QString::fromStdString(folder.string());
}

// Folders compare as this system names them: case matters, a trailing "/" does not.
QString WithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The path a name box holds (absolute, "~/..." or relative to the folder shown), made absolute.
QString TypedPathIn(const QString& typed, const QString& folder)
{
    QString path = typed.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path;
}

// Whether the path in the name box passes through a hidden folder: the list leaves such folders
// out, and the dialog refuses a file it cannot find in its list.
bool GoesThroughHiddenFolder(const QString& typed, const QString& folder)
{
    if (typed.trimmed().isEmpty() || typed.contains(QLatin1Char('"')))
        return false;
    const QString path = TypedPathIn(typed, folder);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last part is the file itself: a hidden file in a plain folder is listed when typed.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].startsWith(QLatin1Char('.')) && parts[i] != QLatin1String(".")
            && parts[i] != QLatin1String(".."))
            return true;
    return false;
}

} // namespace

TExOpenDialog::TExOpenDialog(QWidget* parent, const QString& title, bool pictureDialog)
    : QFileDialog(parent, title)
    , pictureDialog_(pictureDialog)
{
    // Qt's own dialog: the native ones cannot host the preview and the folder row.
    setOption(QFileDialog::DontUseNativeDialog, true);
    preview_ = new TFilePreviewPanel(this);
    preview_->SetPictureMode(pictureDialog);
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"))) {
        splitter->addWidget(preview_);
        splitter->setStretchFactor(splitter->indexOf(preview_), 1);
    }
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("FoldersRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    foldersLabel_ = new QLabel(QStringLiteral("&Folders:"), row);
    folders_ = new QComboBox(row);
    folders_->setObjectName(QStringLiteral("FoldersCombo"));
    folders_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    folders_->setMinimumContentsLength(30);
    foldersLabel_->setBuddy(folders_);
    checkBox_ = new QCheckBox(QStringLiteral("Open as &read-only"), row);
    checkBox_->setObjectName(QStringLiteral("OpenReadOnly"));
    rowLayout->addWidget(foldersLabel_);
    rowLayout->addWidget(folders_, 1);
    rowLayout->addWidget(checkBox_);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());
    connect(folders_, &QComboBox::activated, this, &TExOpenDialog::FolderItemChosen);
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& file) {
        preview_->SetLoadFormat(PreviewFormat());
        preview_->ShowFile(file);
    });
    connect(this, &QFileDialog::directoryEntered, this, &TExOpenDialog::FolderEntered);
    // Every way to another folder (a typed path, the list, the folders row) makes it the model's
    // root.
    if (auto* model = findChild<QFileSystemModel*>()) {
        connect(model, &QFileSystemModel::rootPathChanged, this, &TExOpenDialog::TraceWhenListed);
        // The dialog judges the typed name (its Open or Save button) by what its folder model knows,
        // and only as the name changes: a path typed faster than the model reads the folders on the
        // way, or into a hidden folder it lists once told to, would leave the button off. Each folder
        // read judges the name again.
        if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(model, &QFileSystemModel::directoryLoaded, this, [nameEdit] {
                if (!nameEdit->text().isEmpty())
                    Q_EMIT nameEdit->textChanged(nameEdit->text());
            });
    }
    if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        connect(nameEdit, &QLineEdit::textChanged, this, &TExOpenDialog::AdmitHiddenFolders);
        connect(nameEdit, &QLineEdit::textEdited, this, [this](const QString& typed) { typedName_ = typed; });
    }
    // After the dialog's own handler, which writes the selected file's name into the name box.
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        list && list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TExOpenDialog::KeepTypedPath);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
        preview_->ForgetLastName();
        preview_->SetLoadFormat(PreviewFormat());
        const QStringList chosen = selectedFiles();
        preview_->ShowFile(chosen.value(0));
    });
}

TFileList& TExOpenDialog::FolderHistory() const
{
    return pictureDialog_ ? FileLists().picPaths : FileLists().docPaths;
}

void TExOpenDialog::SetCheckBoxText(const QString& text)
{
    checkBox_->setText(text);
}

void TExOpenDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    preview_->setVisible(previewEnabled);
    checkBox_->setVisible(showCheckBox);
    FitPanes();
}

void TExOpenDialog::FitPanes()
{
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!splitter || !tree || splitter->count() < 2)
        return;
    QHeaderView* header = tree->header();
    // The small columns as wide as their headers and the widest of their texts (a date), the name
    // column at least as wide as a long file name.
    int columns = 0;
    for (int c = 1; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int text = std::max(
            header->sectionSizeHint(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c));
        const int sample = c == header->count() - 1
            ? tree->fontMetrics().horizontalAdvance(QStringLiteral("30/12/2026 23:59")) + 12
            : 0;
        header->resizeSection(c, std::max(text, sample));
        columns += header->sectionSize(c);
    }
    const int name = std::max(
        header->sectionSize(0), tree->fontMetrics().horizontalAdvance(QString(28, QLatin1Char('n'))));
    header->resizeSection(0, name);
    const int list
        = name + columns + tree->verticalScrollBar()->sizeHint().width() + 2 * tree->frameWidth() + 2;
    int places = 0;
    if (auto* sidebar = qobject_cast<QAbstractItemView*>(splitter->widget(0)); sidebar && sidebar != tree) {
        places = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 4;
        places = std::max(places, splitter->sizes().value(0));
    }
    const bool previewShown = splitter->count() > 2 && splitter->widget(2)->isVisible();
    const int preview
        = previewShown ? std::max(ScaleByUiFont(180), splitter->widget(2)->minimumSizeHint().width()) : 0;
    const int handles = splitter->handleWidth() * (splitter->count() - 1);
    const int wanted = places + list + preview + handles;
    if (wanted > splitter->width()) {
        // Wider, as far as the screen allows.
        const QScreen* shown = screen();
        const int most = shown ? shown->availableGeometry().width() : width() + wanted - splitter->width();
        resize(std::min(most, width() + wanted - splitter->width()), height());
        if (QLayout* own = layout())
            own->activate();
    }
    QList<int> sizes = splitter->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[0] = places;
    sizes[1] = std::min(list, std::max(0, total - places - preview));
    if (sizes.size() > 2)
        sizes[2] = std::max(0, total - sizes[0] - sizes[1]);
    splitter->setSizes(sizes);
    // Once the panes have their widths: where the screen leaves too little room, the names give
    // way, never the other columns.
    QTimer::singleShot(0, this, [tree, columns] {
        QHeaderView* header = tree->header();
        const int floor = tree->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('n')));
        if (header->sectionSize(0) + columns > tree->viewport()->width())
            header->resizeSection(0, std::max(floor, tree->viewport()->width() - columns));
    });
}

bool TExOpenDialog::Execute()
{
    // The dialog opens at the stored share of the screen's work area, centred on it.
    const auto& stored = GetConfigMan().General().oDlgData;
    const QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                       : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize size(area.width() * std::clamp<int>(stored[2], 30, 95) / 100,
            area.height() * std::clamp<int>(stored[3], 30, 95) / 100);
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    checkBox_->setChecked(false);
    RebuildFolderItems();
    SelectCurrentFolderItem();
    // The trace tells what the dialog offered (the end-to-end runs read it).
    const TFileList& history = FolderHistory();
    Trace("file dialog \"" + windowTitle().toStdString() + "\": " + std::to_string(history.entries.size())
        + " folders"
        + (history.entries.empty() ? std::string() : ", first " + history.entries.front().string()));
    // A folder inside a hidden one (the user data folder, ~/.cache) must list its entries, or the
    // dialog cannot accept a file there; elsewhere hidden entries stay out of the list until a typed
    // path goes through a hidden folder.
    if (directory().absolutePath().contains(QStringLiteral("/.")))
        setFilter(filter() | QDir::Hidden);
    else
        setFilter(filter() & ~QDir::Hidden);
    TraceWhenListed(directory().absolutePath());
    const bool accepted = exec() == QDialog::Accepted;
    showCheckBox = showCheckBox && checkBox_->isChecked();
    if (accepted)
        Trace("file dialog: chose " + selectedFiles().value(0).toStdString()
            + (showCheckBox ? " (ticked)" : ""));
    if (accepted) {
        const std::vector<fs::path> files = ChosenFiles();
        if (!files.empty())
            FolderHistory().AddRecent(files.front().parent_path());
    }
    preview_->Clear();
    return accepted;
}

std::vector<fs::path> TExOpenDialog::ChosenFiles() const
{
    std::vector<fs::path> files;
    for (const QString& file : selectedFiles())
        files.emplace_back(file.toStdString());
    return files;
}

void TExOpenDialog::RebuildFolderItems()
{
    const TFileList& history = FolderHistory();
    folders_->clear();
    const QFontMetrics metrics(folders_->font());
    const int width = std::max(80, folders_->width() - 13 - 16);
    for (const fs::path& folder : history.entries)
        folders_->addItem(metrics.elidedText(FolderText(folder), Qt::ElideMiddle, width), FolderText(folder));
    folderCount_ = int(history.entries.size());
    if (folderCount_ > 0) {
        const int dashes = std::max(8, width / 2 / std::max(1, metrics.horizontalAdvance(QLatin1Char('-'))));
        folders_->addItem(QString(dashes, QLatin1Char('-')));
        folders_->addItem(QStringLiteral("Remove Obsolete"));
        folders_->addItem(QStringLiteral("Remove All"));
    }
    folders_->addItem(QStringLiteral("Edit History List..."));
    SelectCurrentFolderItem();
}

void TExOpenDialog::SelectCurrentFolderItem()
{
    const QString current = WithoutTrailingSlash(directory().absolutePath());
    int found = -1;
    for (int i = 0; i < folderCount_; ++i)
        if (WithoutTrailingSlash(folders_->itemData(i).toString()) == current) {
            found = i;
            break;
        }
    folders_->setCurrentIndex(found);
}

void TExOpenDialog::FolderItemChosen(int index)
{
    const int fromEnd = folders_->count() - index;
    TFileList& history = FolderHistory();
    if (fromEnd == kEditItemFromEnd) {
        EditFolderHistory(history, this);
        RebuildFolderItems();
        return;
    }
    if (folderCount_ > 0 && fromEnd == kRemoveAllFromEnd) {
        if (!history.locked)
            history.entries.clear();
        RebuildFolderItems();
        return;
    }
    if (folderCount_ > 0 && fromEnd == kRemoveObsoleteFromEnd) {
        history.RemoveMissing();
        RebuildFolderItems();
        return;
    }
    if (folderCount_ > 0 && fromEnd == kSeparatorFromEnd) {
        SelectCurrentFolderItem();
        return;
    }
    if (index < 0 || index >= folderCount_)
        return;
    // The name typed so far comes back once the dialog shows the chosen folder.
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameSaved_ && nameEdit) {
        savedName_ = nameEdit->text().left(260);
        nameSaved_ = true;
    }
    const QString folder = folders_->itemData(index).toString();
    setDirectory(folder);
    FolderEntered(directory().absolutePath());
}

void TExOpenDialog::AdmitHiddenFolders(const QString& typed)
{
    if ((filter() & QDir::Hidden) || !GoesThroughHiddenFolder(typed, directory().absolutePath()))
        return;
    // The dialog judges a typed name by finding it in its folder model, which leaves hidden folders
    // out: it would keep its OK button disabled for a path such as ~/.cache/x/file.rtf.
    setFilter(filter() | QDir::Hidden);
    Trace("file dialog: a typed path goes through a hidden folder, hidden entries are listed");
    // The button was judged before the model took the hidden entries in, and the model takes them in
    // only at its next sort, which it puts off to the event loop. Keys typed ahead arrive in one run,
    // and a path pasted in one go may be followed by no folder read at all: Enter right after the path
    // would find the button still off. Sort now, in the order the list shows, and judge the name again.
    auto* model = findChild<QFileSystemModel*>();
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!model || !nameEdit)
        return;
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    const QHeaderView* header = tree ? tree->header() : nullptr;
    model->sort(header ? header->sortIndicatorSection() : 0,
        header ? header->sortIndicatorOrder() : Qt::AscendingOrder);
    Q_EMIT nameEdit->textChanged(nameEdit->text());
}

void TExOpenDialog::DropSelectionOutsideFolder()
{
    // A folder typed on the way (the completer selects each one it recognises) can stay selected
    // after the dialog has moved into it; Open would then take that folder instead of the file the
    // user picks in the new list.
    auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndexList chosen = selection->selectedIndexes();
    for (const QModelIndex& index : chosen)
        if (index.parent() != list->rootIndex())
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void TExOpenDialog::accept()
{
    DropSelectionOutsideFolder();
    QFileDialog::accept();
}

void TExOpenDialog::KeepTypedPath()
{
    // The dialog selects in its list the file a typed name names, and writes the names of the
    // selected files into the name box whenever the box does not have the keyboard, as if they were
    // picked in the list. A path typed into another folder then becomes the bare name, which the
    // dialog reads in the folder it shows: Open says the file is not there, or opens another file of
    // that name. The keyboard leaves the box for a moment on its own, while the list of completions
    // closes and the window manager hands the keyboard back, and keys typed meanwhile still reach it.
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* model = findChild<QFileSystemModel*>();
    if (!nameEdit || !list || !model || nameEdit->hasFocus() || !typedName_.contains(QLatin1Char('/'))
        || nameEdit->text() == typedName_)
        return;
    // The dialog writes the selected files' names, leaving out folders selected on the way.
    QModelIndexList files;
    for (const QModelIndex& row : list->selectionModel()->selectedRows())
        if (row.model() == model && !model->isDir(row))
            files.append(row);
    if (files.size() != 1)
        return;
    const QString path = QDir::cleanPath(TypedPathIn(typedName_, directory().absolutePath()));
    if (path != QDir::cleanPath(model->filePath(files.front())))
        return;
    nameEdit->setText(typedName_);
}

void TExOpenDialog::FolderEntered(const QString&)
{
    DropSelectionOutsideFolder();
    if (nameSaved_) {
        if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(savedName_);
        nameSaved_ = false;
    }
    SelectCurrentFolderItem();
    preview_->SetLoadFormat(PreviewFormat());
    preview_->ShowFile(selectedFiles().value(0));
}

void TExOpenDialog::TraceWhenListed(const QString& folder)
{
    // The dialog's folder model reads a folder on a thread of its own: whoever follows the running
    // program (the end-to-end runs pick a file in the list by its first letter) learns from the
    // trace when the list holds the folder's entries.
    delete listWatch_;
    listWatch_ = nullptr;
    auto* model = findChild<QFileSystemModel*>();
    if (!model)
        return;
    const std::string line = "file dialog: folder " + QDir(folder).absolutePath().toStdString() + " listed";
    if (model->rowCount(model->index(folder)) > 0) {
        Trace(line);
        return;
    }
    auto* watch = new QObject(this);
    listWatch_ = watch;
    const auto listed = [this, watch, line] {
        if (listWatch_ != watch)
            return;
        listWatch_ = nullptr;
        watch->deleteLater();
        Trace(line);
    };
    connect(
        model, &QFileSystemModel::rowsInserted, watch, [model, folder, listed](const QModelIndex& parent) {
            if (parent == model->index(folder))
                listed();
        });
    connect(model, &QFileSystemModel::directoryLoaded, watch, [folder, listed](const QString& path) {
        if (QDir(path) == QDir(folder))
            listed();
    });
}

TExSaveDialog::TExSaveDialog(QWidget* parent, const QString& title, bool pictureDialog)
    : TExOpenDialog(parent, title, pictureDialog)
{
    SetCheckBoxText(QStringLiteral("Move file"));
    CheckBox()->setObjectName(QStringLiteral("MoveFile"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

// ---------------------------------------------------------------------------------------------------
// Edit Folder History List

TEdtFldrHistoryLstForm::TEdtFldrHistoryLstForm(TFileList& list, QWidget* parent)
    : TStdDlgForm(parent)
    , history_(list)
{
    setObjectName(QStringLiteral("EdtFldrHistoryLstForm"));
    setWindowTitle(QStringLiteral("Edit Folder History List"));
    SetHelpTopic(kFolderHistoryHelpTopic);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, DlgButtons().ReservedHeight());
    list_ = new QListWidget(this);
    for (const fs::path& folder : list.entries)
        list_->addItem(FolderText(folder));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    grid->addWidget(list_, 0, 0, 4, 1);
    add_ = new QPushButton(QStringLiteral("&Add..."), this);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    grid->addWidget(add_, 0, 1);
    grid->addWidget(remove_, 1, 1);
    locked_ = new QCheckBox(QStringLiteral("&Locked"), this);
    locked_->setChecked(list.locked);
    grid->addWidget(locked_, 4, 0);
    grid->setRowStretch(3, 1);
    resize(460, 320);
    connect(add_, &QPushButton::clicked, this, [this] {
        const QString start = list_->currentItem() ? list_->currentItem()->text() : QString();
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Choose a folder to add to the history list:"), start);
        AddFolder(folder);
    });
    connect(remove_, &QPushButton::clicked, this, &TEdtFldrHistoryLstForm::RemoveSelected);
    UpdateButtons();
}

void TEdtFldrHistoryLstForm::AddFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QString entry = folder;
    if (!entry.endsWith(QLatin1Char('/')))
        entry += QLatin1Char('/');
    list_->addItem(entry);
    list_->setCurrentRow(list_->count() - 1);
    UpdateButtons();
}

void TEdtFldrHistoryLstForm::RemoveSelected()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    delete list_->takeItem(row);
    if (list_->count() > 0)
        list_->setCurrentRow(std::min(row, list_->count() - 1));
    UpdateButtons();
}

void TEdtFldrHistoryLstForm::UpdateButtons()
{
    remove_->setEnabled(list_->count() > 0);
}

void TEdtFldrHistoryLstForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    history_.entries.clear();
    for (int i = 0; i < list_->count(); ++i)
        history_.entries.emplace_back(list_->item(i)->text().toStdString());
    history_.locked = locked_->isChecked();
}

bool EditFolderHistory(TFileList& list, QWidget* parent)
{
    TEdtFldrHistoryLstForm form(list, parent);
    return form.exec() == 1;
}

} // namespace vel
