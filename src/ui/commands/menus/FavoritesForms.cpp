/*
 * Runs the two favorites windows, one that picks a subfolder of the favorites folder and one that
 * opens the folder, adds documents and clears out obsolete links. The windows change no links
 * themselves: adding goes through the cmAddFavoriteLink command, and clearing through
 * RemoveObsoleteFavorites with a callback that uses the trash. Folder and last chosen subfolder
 * come from the shared configuration. TQtFavoritesDialogs offers both windows to the command
 * handlers, and InstallFavoritesCommands has to run with a command manager present before those
 * handlers can reach them.
 */
#include "ui/commands/menus/FavoritesForms.h"

#include "commands/manager/CommandManager.h"
#include "commands/menus/DynamicMenus.h"
#include "document/doc/Doc.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/links/DesktopLinks.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/mainwin/ShellFlags.h"
#include "ui/formats/filecommands/ExFileDialog.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <memory>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Keeps the order of DocOpenFilters, because AddDocuments preselects a filter by its position in
// this list.
QStringList FileFilters()
{
    QStringList list;
    for (const TFileFilter& f : DocOpenFilters())
        list << QString::fromStdString(FilterText(f));
    return list;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Add to Favorites

TAddToFavForm::TAddToFavForm(const fs::path& folder, QWidget* parent)
    : TStdDlgForm(parent)
    , subfolders_(FavoriteSubfolders(folder))
{
    setObjectName(QStringLiteral("AddToFavForm"));
    setWindowTitle(QStringLiteral("Add to Favorites"));
    auto* grid = new QGridLayout(this);
    // The bottom margin keeps the grid clear of the strip that holds the dialog buttons.
    grid->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());
    auto* label = new QLabel(QStringLiteral("Choose a &folder:"), this);
    list_ = new QListWidget(this);
    label->setBuddy(list_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(list_, 1, 0);
    // The setting is stored as UTF-16 and the subfolders are UTF-8 strings, so it is converted
    // once for the comparison in the loop.
    const std::string last = Utf16ToUtf8(GetConfigMan().General().favSubfolder);
    // Adds exactly one row per entry, in the same order. Chosen uses the row number as an index
    // into subfolders_, so skipping or sorting rows here would return the wrong folder.
    for (const std::string& sub : subfolders_) {
        // The empty entry stands for the favorites folder itself and is shown under that folder's
        // own name.
        if (sub.empty()) {
            list_->addItem(QString::fromStdString(folder.filename().string()));
        } else {
            // The last name, indented by five spaces per level.
            const fs::path relative(sub.substr(0, sub.size() - 1));
            // Counts path parts after the last character, the closing separator, has been cut off.
            // "Work/Letters/" becomes "Work/Letters" with depth 2, so "Letters" is shown behind
            // ten spaces. With the separator left on, filename() would be empty and the depth one
            // too high.
            const auto depth = std::distance(relative.begin(), relative.end());
            list_->addItem(QString(int(depth) * 5, QLatin1Char(' '))
                + QString::fromStdString(relative.filename().string()));
        }
        if (sub == last)
            list_->setCurrentRow(list_->count() - 1);
    }
    // The remembered subfolder may no longer exist, in which case the first row is selected.
    if (list_->currentRow() < 0)
        list_->setCurrentRow(0);
    resize(317, 241);
    // Clicks the real OK button, so a double click takes the same way out as pressing OK.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtons().Button(dbkOK)->click(); });
}

// Returns an empty string both for the favorites folder itself and when no row is selected, so
// callers cannot tell the two apart.
std::string TAddToFavForm::Chosen() const
{
    const int row = list_->currentRow();
    return row >= 0 && size_t(row) < subfolders_.size() ? subfolders_[size_t(row)] : std::string();
}

// On cancel, neither the caller's string nor the remembered subfolder is touched. On OK the choice
// is also stored in the settings, where the next TAddToFavForm looks for its starting row.
bool ChooseFavouritesSubfolder(std::string& subfolder, QWidget* parent)
{
    TAddToFavForm form(GetConfigMan().favoritesFolder, parent);
    if (form.exec() != 1)
        return false;
    subfolder = form.Chosen();
    GetConfigMan().General().favSubfolder = Utf8ToUtf16(subfolder);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Organize Favorites

TOrgFavForm::TOrgFavForm(QWidget* parent)
    : TFormEx(parent)
{
    setObjectName(QStringLiteral("OrgFavForm"));
    setWindowTitle(QStringLiteral("Organize Favorites"));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Favorites &folder:"), this);
    auto* folder = new QLineEdit(QString::fromStdString(GetConfigMan().favoritesFolder.string()), this);
    folder->setReadOnly(true);
    label->setBuddy(folder);
    auto* view = new QPushButton(QStringLiteral("&View..."), this);
    auto* note = new QLabel(
        QStringLiteral("Note: the Velmoria Favorites folder does not contain actual documents but "
                       "only links to your favorite documents."),
        this);
    note->setWordWrap(true);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    auto* add = new QPushButton(QStringLiteral("&Add Documents..."), this);
    // Kept as a member because RemoveObsolete disables it after its run.
    remove_ = new QPushButton(QStringLiteral("&Remove Obsolete"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Return closes the window; without a default of its own it fell to the first button, which
    // opens the folder in the file manager.
    close->setDefault(true);
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(folder, 1, 0, 1, 2);
    grid->addWidget(view, 1, 2);
    grid->addWidget(note, 2, 0, 1, 3);
    grid->addWidget(bevel, 3, 0, 1, 3);
    grid->addWidget(add, 4, 0);
    grid->addWidget(remove_, 4, 1);
    grid->addWidget(close, 4, 2);
    resize(420, 150);
    connect(view, &QPushButton::clicked, this, &TOrgFavForm::ViewFolder);
    connect(add, &QPushButton::clicked, this, &TOrgFavForm::AddDocuments);
    connect(remove_, &QPushButton::clicked, this, &TOrgFavForm::RemoveObsolete);
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
}

// Creates the folder first, since it may not exist until a favorite has been added. The error code
// overload keeps a failure from throwing, and the folder is handed to the launcher either way.
// Without a launcher nothing opens.
void TOrgFavForm::ViewFolder()
{
    const fs::path folder = GetConfigMan().favoritesFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (IDesktopLauncher* desktop = DesktopLauncher())
        desktop->OpenPath(folder);
}

void TOrgFavForm::AddDocuments()
{
    TExOpenDialog dialog(this, QStringLiteral("Add Documents To Favorites"), false);
    dialog.setObjectName(QStringLiteral("AddDocumentsToFavoritesDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = FileFilters();
    dialog.setNameFilters(filters);
    // Picks the entry that follows the first kDocFormatCount filters. QStringList::value returns
    // an empty string for an index past the end, where operator[] would be out of bounds.
    dialog.selectNameFilter(filters.value(kDocFormatCount));
    if (!dialog.Execute())
        return;
    const std::vector<fs::path> files = dialog.ChosenFiles();
    std::string subfolder;
    // Asks for a subfolder when there is more than one entry to choose from; otherwise the string
    // stays empty. Cancelling this second question drops the whole selection, and no link is made.
    if (FavoriteSubfolders(GetConfigMan().favoritesFolder).size() > 1
        && !ChooseFavouritesSubfolder(subfolder, this))
        return;
    // Runs the command once per file, all with the same subfolder.
    for (const fs::path& file : files)
        RunCommandWithArg<cmAddFavoriteLink>(TAddToFavoritesOptions { file, subfolder });
}

void TOrgFavForm::RemoveObsolete()
{
    // The callback receives the path of each link to be removed and reports whether the move to
    // the trash worked, so links go to the trash and are not deleted outright.
    const int moved = RemoveObsoleteFavorites(GetConfigMan().favoritesFolder,
        [](const fs::path& link) { return QFile::moveToTrash(QString::fromStdString(link.string())); });
    Trace("favorites: " + std::to_string(moved) + " obsolete links to the trash");
    // Disabled after one pass whatever the count was; a newly opened window has it enabled again.
    remove_->setEnabled(false);
}

TQtFavoritesDialogs::TQtFavoritesDialogs(QWidget* parent)
    : parent_(parent)
{
}

// An empty optional means the user cancelled, while an optional holding an empty string is a valid
// choice of the favorites folder itself.
std::optional<std::string> TQtFavoritesDialogs::ChooseSubfolder()
{
    std::string subfolder;
    if (!ChooseFavouritesSubfolder(subfolder, parent_.data()))
        return std::nullopt;
    return subfolder;
}

void TQtFavoritesDialogs::OrganizeFavorites()
{
    TOrgFavForm form(parent_.data());
    form.exec();
}

// Does nothing without a command manager, leaving an earlier set in place.
void InstallFavoritesCommands(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtFavoritesDialogs> dialogs;
    // The handlers are given a reference to this object, so it has to outlive the function. The
    // new set is registered before the move below destroys the old one, so the handlers are
    // switched over while the old set still exists.
    auto made = std::make_unique<TQtFavoritesDialogs>(&parent);
    RegisterFavoriteHandlers(*commands, *made);
    dialogs = std::move(made);
}

} // namespace vel
