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

namespace vel {

namespace fs = std::filesystem;

namespace {

// New favourites are desktop entries; older versions made symbolic links named NAME.lnk.
constexpr std::string_view kEntryExtension = ".desktop";
constexpr std::string_view kOldLinkExtension = ".lnk";
// Room for " (999)" and the extension within the 255 bytes of a file name.
constexpr size_t kMaxNameBytes = 200;

// The document's name made safe as one file name: no "/", no control characters, no "..", not
// hidden, not too long; never empty.
std::string SafeFavoriteName(const fs::path& document)
{
    std::string name = document.filename().string();
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    for (size_t at; (at = name.find("..")) != std::string::npos;)
        name.replace(at, 2, "_");
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (name.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name.empty() ? std::string("Document") : name;
}

// Whether the favourite file already leads to the document.
bool LeadsTo(const fs::path& favorite, const fs::path& document)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(favorite, ec);
    if (fs::is_symlink(status))
        return fs::read_symlink(favorite, ec) == document;
    return fs::is_regular_file(status) && ReadDesktopLink(favorite).target == document;
}

bool IsFavoriteFile(const fs::path& path)
{
    return path.extension() == kEntryExtension || path.extension() == kOldLinkExtension;
}

bool IsInside(const fs::path& folder, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

void FavoritesChanged()
{
    EditRunFlags() |= erfFavoritesReread;
    MarkFavoritesChanged();
}

QStringList FileFilters()
{
    QStringList list;
    for (const TFileFilter& f : DocOpenFilters())
        list << QString::fromStdString(FilterText(f));
    return list;
}

} // namespace

std::string FavoriteLinkName(const fs::path& document)
{
    return SafeFavoriteName(document) + std::string(kEntryExtension);
}

std::vector<std::string> FavoriteSubfolders(const fs::path& folder)
{
    std::vector<std::string> list { std::string() };
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            list.push_back(it->path().lexically_relative(folder).string() + "/");
    }
    std::sort(list.begin(), list.end());
    return list;
}

fs::path WriteFavoriteLink(const fs::path& folder, const fs::path& document, const fs::path& subfolder)
{
    if (folder.empty() || document.empty())
        return {};
    const fs::path target = (folder / subfolder).lexically_normal();
    if (target != folder.lexically_normal() && !IsInside(folder, target))
        return {};
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path source = fs::absolute(document, ec).lexically_normal();
    const std::string base = SafeFavoriteName(document);
    // A favourite of an older version for the same document is kept as it is.
    if (LeadsTo(target / (base + std::string(kOldLinkExtension)), source))
        return target / (base + std::string(kOldLinkExtension));
    fs::path link = target / (base + std::string(kEntryExtension));
    // A favourite of that name for another document keeps its place; the new one gets a numbered name.
    for (int n = 2; fs::exists(fs::symlink_status(link, ec)); ++n) {
        if (LeadsTo(link, source))
            return link;
        if (n > 999)
            return {};
        link = target / (base + " (" + std::to_string(n) + ")" + std::string(kEntryExtension));
    }
    if (!WriteFileAtomic(link, DesktopLinkText(source, document.filename().string()), ec))
        return {};
    FavoritesChanged();
    return link;
}

int RemoveObsoleteFavorites(const fs::path& folder, const std::function<bool(const fs::path&)>& toTrash)
{
    std::vector<fs::path> dangling;
    std::error_code ec;
    // The walk does not follow linked folders: only what lies inside the favourites folder counts.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!IsFavoriteFile(it->path()) || !IsInside(folder, it->path()))
            continue;
        if (it->path().extension() == kOldLinkExtension) {
            if (it->is_symlink(entryError) && !fs::exists(it->path(), entryError) && !entryError)
                dangling.push_back(it->path());
            continue;
        }
        // A desktop entry of a local file that is gone; links to anything else are the user's.
        if (!it->is_symlink(entryError) && it->is_regular_file(entryError)) {
            const fs::path document = ReadDesktopLink(it->path()).target;
            if (!document.empty() && !fs::exists(document, entryError) && !entryError)
                dangling.push_back(it->path());
        }
    }
    int moved = 0;
    for (const fs::path& link : dangling)
        moved += toTrash(link) ? 1 : 0;
    FavoritesChanged();
    return moved;
}

// ---------------------------------------------------------------------------------------------------
// Add to Favorites

TAddToFavForm::TAddToFavForm(const fs::path& folder, QWidget* parent)
    : TStdDlgForm(parent)
    , subfolders_(FavoriteSubfolders(folder))
{
    setObjectName(QStringLiteral("AddToFavForm"));
    setWindowTitle(QStringLiteral("Add to Favorites"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, DlgButtons().ReservedHeight());
    auto* label = new QLabel(QStringLiteral("Choose a &folder:"), this);
    list_ = new QListWidget(this);
    label->setBuddy(list_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(list_, 1, 0);
    const std::string last = Utf16ToUtf8(GetConfigMan().General().favSubfolder);
    for (const std::string& sub : subfolders_) {
        if (sub.empty()) {
            list_->addItem(QString::fromStdString(folder.filename().string()));
        } else {
            // The last name, indented by five spaces per level.
            const fs::path relative(sub.substr(0, sub.size() - 1));
            const auto depth = std::distance(relative.begin(), relative.end());
            list_->addItem(QString(int(depth) * 5, QLatin1Char(' '))
                + QString::fromStdString(relative.filename().string()));
        }
        if (sub == last)
            list_->setCurrentRow(list_->count() - 1);
    }
    if (list_->currentRow() < 0)
        list_->setCurrentRow(0);
    resize(317, 241);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtons().Button(dbkOK)->click(); });
}

std::string TAddToFavForm::Chosen() const
{
    const int row = list_->currentRow();
    return row >= 0 && size_t(row) < subfolders_.size() ? subfolders_[size_t(row)] : std::string();
}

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
    remove_ = new QPushButton(QStringLiteral("&Remove Obsolete"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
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
    dialog.selectNameFilter(filters.value(kDocFormatCount));
    if (!dialog.Execute())
        return;
    const std::vector<fs::path> files = dialog.ChosenFiles();
    std::string subfolder;
    if (FavoriteSubfolders(GetConfigMan().favoritesFolder).size() > 1
        && !ChooseFavouritesSubfolder(subfolder, this))
        return;
    for (const fs::path& file : files)
        RunCommandWithArg(cmAddFavoriteLink, TAddToFavoritesOptions { file, subfolder });
}

void TOrgFavForm::RemoveObsolete()
{
    const int moved = RemoveObsoleteFavorites(GetConfigMan().favoritesFolder,
        [](const fs::path& link) { return QFile::moveToTrash(QString::fromStdString(link.string())); });
    Trace("favorites: " + std::to_string(moved) + " obsolete links to the trash");
    remove_->setEnabled(false);
}

void InstallFavoritesCommands(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    QPointer<QWidget> owner(&parent);
    commands->RegisterArgHandler(cmAddFavoriteLink, [](int, const TCommandArg& arg) {
        const auto* options = std::any_cast<TAddToFavoritesOptions>(&arg);
        if (!options)
            return;
        const fs::path link
            = WriteFavoriteLink(GetConfigMan().favoritesFolder, options->document, options->subfolder);
        Trace(link.empty() ? "favorites: no link for " + options->document.string()
                           : "favorites: added " + link.string());
    });
    commands->RegisterHandler(cmAddToFavorites, [commands, owner](int) {
        TDoc* doc = commands->GetTargetDoc();
        if (!doc)
            return;
        std::error_code ec;
        if (doc->FileName.empty() || !fs::exists(doc->FileName, ec)) {
            ShowInfoBox("Save the document first: a favorite links to a document's file.");
            return;
        }
        std::string subfolder;
        if (FavoriteSubfolders(GetConfigMan().favoritesFolder).size() > 1
            && !ChooseFavouritesSubfolder(subfolder, owner.data()))
            return;
        RunCommandWithArg(cmAddFavoriteLink, TAddToFavoritesOptions { doc->FileName, subfolder });
    });
    commands->RegisterHandler(cmOrganizeFavorites, [owner](int) {
        TOrgFavForm form(owner.data());
        form.exec();
    });
}

} // namespace vel
