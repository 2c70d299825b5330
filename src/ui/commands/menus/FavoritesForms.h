// The favourites' dialogs: Add to Favorites picks the subfolder of a new favourite; Organize Favorites
// opens the folder, adds documents and removes links whose documents are gone.
#pragma once

#include "shell/favorites/FavoriteCommands.h"
#include "shell/favorites/Favorites.h"
#include "ui/widgets/FormEx.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace vel {

// "Add to Favorites": picks the subfolder for new favourites.
class TAddToFavForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TAddToFavForm(const std::filesystem::path& folder, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // The subfolder chosen (relative, "" for the folder itself).
    std::string Chosen() const;

private:
    std::vector<std::string> subfolders_;
    QListWidget* list_;
};
// Asks for the subfolder; false on Cancel. OK stores it as the last used one.
bool ChooseFavouritesSubfolder(std::string& subfolder, QWidget* parent);

// "Organize Favorites".
class TOrgFavForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TOrgFavForm(QWidget* parent = nullptr);
    void ViewFolder();
    void AddDocuments();
    void RemoveObsolete();
    QPushButton* RemoveButton() const { return remove_; }

private:
    QPushButton* remove_;
};

// The favourites' dialogs as the favourites' commands see them.
class TQtFavoritesDialogs final : public IFavoritesDialogs {
public:
    explicit TQtFavoritesDialogs(QWidget* parent);
    std::optional<std::string> ChooseSubfolder() override;
    void OrganizeFavorites() override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the favourites' commands (RegisterFavoriteHandlers) with the dialogs over `parent`.
void InstallFavoritesCommands(QWidget& parent);

} // namespace vel
