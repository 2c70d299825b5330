// The favourites in a folder of their own: desktop entry names made from document names, entries
// written into subfolders beside the symbolic links of older versions, the subfolder chooser, Remove
// Obsolete moving only dangling links inside the folder, and in the program's window Add to
// Favorites from the File menu with the Favorites menu opening what it lists.
#include "ui/commands/menus/FavoritesForms.h"

#include "app/DocWindowFixture.h"

#include "commands/manager/CommandManager.h"
#include "commands/menus/DynamicMenus.h"
#include "services/CommandIds.h"
#include "services/links/DesktopLinks.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>

namespace vel {
namespace {

namespace fs = std::filesystem;

class FavoritesFormsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder = temp / "Favorites";
        fs::create_directories(folder);
        savedFolder = GetConfigMan().favoritesFolder;
        GetConfigMan().favoritesFolder = folder;
        GetConfigMan().General().favSubfolder.clear();
        MarkFavoritesChanged();
    }
    void TearDown() override
    {
        GetConfigMan().favoritesFolder = savedFolder;
        MarkFavoritesChanged();
        EngineTest::TearDown();
    }
    fs::path Document(const std::string& name)
    {
        const fs::path file = temp / name;
        std::ofstream(file) << "{\\rtf1 x\\par}";
        return file;
    }
    fs::path folder;
    fs::path savedFolder;
};

TEST_F(FavoritesFormsTest, LinkNamesNeverLeaveTheFolder)
{
    const struct {
        const char* document;
        std::string name;
    } cases[] = {
        { "/docs/Letter.rtf", "Letter.rtf.desktop" },
        { "/docs/..rtf", "_rtf.desktop" },
        { "/docs/a..b", "a_b.desktop" },
        { "/docs/.hidden.rtf", "_hidden.rtf.desktop" },
        { "/docs/two\nlines\tx.rtf", "two_lines_x.rtf.desktop" },
        { "", "Document.desktop" },
        { "/docs/", "Document.desktop" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FavoriteLinkName(c.document), c.name) << c.document;
    // A long name is cut within the file system's limit, not inside a character.
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9";
    const std::string cut = FavoriteLinkName("/docs/x" + longName);
    EXPECT_EQ(cut.size(), 199u + 8u);
    EXPECT_EQ(cut.substr(cut.size() - 9), "\xA9.desktop");
    const fs::path doc = Document("Report.rtf");
    EXPECT_TRUE(WriteFavoriteLink(folder, doc, "../outside").empty()) << "a subfolder outside is refused";
    EXPECT_FALSE(fs::exists(temp / "outside"));
}

TEST_F(FavoritesFormsTest, LinksGoIntoSubfoldersAndTheMenuListsThem)
{
    const fs::path doc = Document("Report.rtf");
    const fs::path other = temp / "sub";
    fs::create_directories(other);
    std::ofstream(other / "Report.rtf") << "{\\rtf1 y\\par}";
    const fs::path link = WriteFavoriteLink(folder, doc, "Work/");
    ASSERT_EQ(link, folder / "Work" / "Report.rtf.desktop");
    EXPECT_EQ(ReadDesktopLink(link).target, fs::absolute(doc));
    EXPECT_EQ(ReadDesktopLink(link).name, "Report.rtf");
    EXPECT_EQ(WriteFavoriteLink(folder, doc, "Work/"), link) << "the same document again keeps its link";
    EXPECT_EQ(
        WriteFavoriteLink(folder, other / "Report.rtf", "Work/"), folder / "Work" / "Report.rtf (2).desktop");
    EXPECT_EQ(ReadDesktopLink(link).target, fs::absolute(doc)) << "the first one is not overwritten";
    // A document an older version linked keeps its symbolic link and gets no second favourite.
    const fs::path old = Document("Old.rtf");
    fs::create_symlink(fs::absolute(old), folder / "Old.rtf.lnk");
    EXPECT_EQ(WriteFavoriteLink(folder, old, ""), folder / "Old.rtf.lnk");
    EXPECT_FALSE(fs::exists(folder / "Old.rtf.desktop"));
    EXPECT_EQ(FavoriteSubfolders(folder), (std::vector<std::string> { "", "Work/" }));
    const std::vector<fs::path>& menu = Favorites();
    EXPECT_NE(std::find(menu.begin(), menu.end(), fs::path("Work/Report.rtf.desktop")), menu.end());
    EXPECT_NE(std::find(menu.begin(), menu.end(), fs::path("Old.rtf.lnk")), menu.end());
}

TEST_F(FavoritesFormsTest, RemoveObsoleteMovesOnlyDanglingLinksInsideTheFolder)
{
    const fs::path kept = Document("Kept.rtf");
    const fs::path gone = Document("Gone.rtf");
    const fs::path goneOld = Document("GoneOld.rtf");
    WriteFavoriteLink(folder, kept, "");
    WriteFavoriteLink(folder, gone, "Old/");
    fs::create_symlink(goneOld, folder / "GoneOld.rtf.lnk");
    fs::remove(gone);
    fs::remove(goneOld);
    // A dangling link outside the folder, reached through a linked folder, is not the folder's own.
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    fs::create_symlink(temp / "missing.rtf", outside / "Missing.rtf.lnk");
    fs::create_directory_symlink(outside, folder / "Linked");
    // A plain file that is not a link stays, and so does a link to a web page.
    std::ofstream(folder / "notes.lnk") << "not a link";
    std::ofstream(folder / "Site.desktop") << "[Desktop Entry]\nType=Link\nURL=https://example.org/\n";
    std::vector<fs::path> trashed;
    const int moved = RemoveObsoleteFavorites(folder, [&](const fs::path& link) {
        trashed.push_back(link);
        return true;
    });
    EXPECT_EQ(moved, 2);
    std::sort(trashed.begin(), trashed.end());
    EXPECT_EQ(
        trashed, (std::vector<fs::path> { folder / "GoneOld.rtf.lnk", folder / "Old" / "Gone.rtf.desktop" }));
}

TEST_F(FavoritesFormsTest, TheSubfolderChooserSelectsTheLastUsedAndStoresTheChoice)
{
    fs::create_directories(folder / "Work" / "2026");
    fs::create_directories(folder / "Home");
    GetConfigMan().General().favSubfolder = u"Work/";
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TAddToFavForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->List()->count(), 4);
        EXPECT_EQ(form->List()->item(0)->text(), "Favorites");
        EXPECT_EQ(form->List()->currentItem()->text(), "     Work");
        EXPECT_EQ(form->List()->item(3)->text(), "          2026");
        form->List()->setCurrentRow(3);
        form->DlgButtons().Button(dbkOK)->click();
    });
    std::string chosen;
    ASSERT_TRUE(ChooseFavouritesSubfolder(chosen, nullptr));
    EXPECT_EQ(chosen, "Work/2026/");
    EXPECT_EQ(GetConfigMan().General().favSubfolder, u"Work/2026/");
}

TEST_F(FavoritesFormsTest, OrganizeRemoveObsoleteIsDisabledAfterItsRun)
{
    TOrgFavForm form;
    EXPECT_TRUE(form.RemoveButton()->isEnabled());
    form.RemoveObsolete();
    EXPECT_FALSE(form.RemoveButton()->isEnabled());
}

// The program's window: File > Favorites > Add to Favorites on a document read from its file writes
// a desktop entry; the Favorites menu lists it with a symbolic link of an older version and a link
// to a web page offered disabled, and opens the document from its entry.
class FavoritesWindowTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        folder = temp / "Favorites";
        fs::create_directories(folder);
        savedFolder = GetConfigMan().favoritesFolder;
        GetConfigMan().favoritesFolder = folder;
        MarkFavoritesChanged();
    }
    void TearDown() override
    {
        GetConfigMan().favoritesFolder = savedFolder;
        MarkFavoritesChanged();
        test::DocWindowTest::TearDown();
    }
    // The menu-bar action of a command, searched through the sub-menus as they fill when they open;
    // with a caption, the action of that caption inside the action's own sub-menu.
    QAction* FindAction(int id, const QString& caption = {})
    {
        std::function<QAction*(QMenu&, int, const QString&)> find
            = [&find](QMenu& menu, int wanted, const QString& text) -> QAction* {
            QMetaObject::invokeMethod(&menu, "aboutToShow");
            for (QAction* action : menu.actions()) {
                if (wanted != 0 && action->data().toInt() == wanted)
                    return action;
                // Captions may have gained an access key.
                if (wanted == 0 && QString(action->text()).remove(QLatin1Char('&')) == text
                    && !action->menu())
                    return action;
                if (action->menu())
                    if (QAction* inside = find(*action->menu(), wanted, text))
                        return inside;
            }
            return nullptr;
        };
        for (QAction* top : main->menuBar()->actions())
            if (top->menu())
                if (QAction* found = find(*top->menu(), id, {})) {
                    if (caption.isEmpty())
                        return found;
                    return found->menu() ? find(*found->menu(), 0, caption) : nullptr;
                }
        return nullptr;
    }
    static void Run(int id)
    {
        GetCommandManager()->Execute(id);
        Settle();
    }
    fs::path folder;
    fs::path savedFolder;
};

TEST_F(FavoritesWindowTest, AddToFavoritesWritesADesktopEntryThatTheMenuOpens)
{
    const fs::path documents = test::NewDocumentFolder("favorites");
    const std::string name = "Q3 report.rtf";
    const fs::path file = documents / name;
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi Quarter\\par}";
    const fs::path older = documents / "Older.rtf";
    std::ofstream(older, std::ios::binary) << "{\\rtf1\\ansi Older\\par}";
    Open(file);

    // The File menu's Favorites submenu opens: it has no handler of its own, only its items do.
    QAction* submenu = FindAction(cmFavoritesMenu);
    ASSERT_NE(submenu, nullptr);
    EXPECT_TRUE(submenu->isEnabled());
    QAction* add = FindAction(cmAddToFavorites);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    Settle();
    const fs::path entry = folder / (name + ".desktop");
    ASSERT_TRUE(fs::is_regular_file(entry));
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Type=Link\n"), std::string::npos) << text;
    EXPECT_EQ(ReadDesktopLink(entry).target, file);
    EXPECT_NE(text.find("/Q3%20report.rtf\n"), std::string::npos) << text;

    fs::create_symlink(older, folder / "Older.rtf.lnk");
    std::ofstream(folder / "Site.desktop")
        << "[Desktop Entry]\nType=Link\nName=Our site\nURL=https://example.org/\n";
    MarkFavoritesChanged();
    GetCommandManager()->Execute(cmCloseActiveDocument);
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);
    ASSERT_TRUE(dispatcher->OpenFile(older));
    Settle();

    QAction* site = FindAction(cmFavoritesMenu, QStringLiteral("Our site"));
    ASSERT_NE(site, nullptr);
    EXPECT_FALSE(site->isEnabled());
    QAction* favorite = FindAction(cmFavoritesMenu, QString::fromStdString(name));
    ASSERT_NE(favorite, nullptr);
    EXPECT_TRUE(favorite->isEnabled());
    // The entry's click (what its menu item runs) opens the document.
    const std::vector<fs::path>& listed = Favorites();
    const auto at = std::find(listed.begin(), listed.end(), fs::path(name + ".desktop"));
    ASSERT_NE(at, listed.end());
    ASSERT_TRUE(FavoriteClick(*GetCommandManager(), -int32_t(at - listed.begin())));
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 2);
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName, file);
    // The symbolic link of an older version opens too.
    Run(cmCloseActiveDocument);
    Run(cmCloseActiveDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);
    QAction* old = FindAction(cmFavoritesMenu, QStringLiteral("Older.rtf"));
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->isEnabled());
    const auto link = std::find(listed.begin(), listed.end(), fs::path("Older.rtf.lnk"));
    ASSERT_NE(link, listed.end());
    ASSERT_TRUE(FavoriteClick(*GetCommandManager(), -int32_t(link - listed.begin())));
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName, older);
}

} // namespace
} // namespace vel
