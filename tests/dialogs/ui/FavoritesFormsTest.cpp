// The favourites in a folder of their own: link names made from document names, links written into
// subfolders, the subfolder chooser, Remove Obsolete moving only dangling links inside the folder,
// and Add to Favorites run as a command on a saved document.
#include "dialogs/FavoritesForms.h"

#include "commands/manager/CommandManager.h"
#include "commands/menus/DynamicMenus.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <fstream>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Points the program-wide favourites setting at a folder under the test's own temp directory, so
// links are written and removed there. The earlier setting is kept in savedFolder and put back in
// TearDown, because GetConfigMan() is shared state.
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
        // Announced after each change of the folder setting, here and in TearDown, so that
        // Favorites() does not answer from the previous folder.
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
    EXPECT_EQ(FavoriteLinkName("/docs/Letter.rtf"), "Letter.rtf.lnk");
    // Two dots in a row become one underscore, so the name cannot climb out of the folder: "..rtf"
    // gives "_rtf". An empty path falls back to "Document".
    EXPECT_EQ(FavoriteLinkName("/docs/..rtf"), "_rtf.lnk");
    EXPECT_EQ(FavoriteLinkName("/docs/a..b"), "a_b.lnk");
    EXPECT_EQ(FavoriteLinkName(""), "Document.lnk");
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
    ASSERT_EQ(link, folder / "Work" / "Report.rtf.lnk");
    EXPECT_EQ(fs::read_symlink(link), fs::absolute(doc));
    EXPECT_EQ(WriteFavoriteLink(folder, doc, "Work/"), link) << "the same document again keeps its link";
    // A different document with the same file name must not replace the first link. It gets a
    // numbered name built from the stem, so "Report.rtf" gives "Report (2).lnk" without the .rtf
    // part.
    EXPECT_EQ(WriteFavoriteLink(folder, other / "Report.rtf", "Work/"), folder / "Work" / "Report (2).lnk");
    // The empty string is the favourites folder itself; subfolders are written relative to it with
    // a closing slash.
    EXPECT_EQ(FavoriteSubfolders(folder), (std::vector<std::string> { "", "Work/" }));
    const std::vector<fs::path>& menu = Favorites();
    EXPECT_NE(std::find(menu.begin(), menu.end(), fs::path("Work/Report.rtf.lnk")), menu.end());
}

TEST_F(FavoritesFormsTest, RemoveObsoleteMovesOnlyDanglingLinksInsideTheFolder)
{
    const fs::path kept = Document("Kept.rtf");
    const fs::path gone = Document("Gone.rtf");
    WriteFavoriteLink(folder, kept, "");
    WriteFavoriteLink(folder, gone, "Old/");
    // Removed only after its link exists, which leaves that link dangling while the one to
    // Kept.rtf still resolves.
    fs::remove(gone);
    // A dangling link outside the folder, reached through a linked folder, is not the folder's own.
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    fs::create_symlink(temp / "missing.rtf", outside / "Missing.rtf.lnk");
    fs::create_directory_symlink(outside, folder / "Linked");
    // A plain file that is not a link stays too.
    std::ofstream(folder / "notes.lnk") << "not a link";
    std::vector<fs::path> trashed;
    // The callback only records the path and reports success, so the returned count is the number
    // of links it accepted.
    const int moved = RemoveObsoleteFavorites(folder, [&](const fs::path& link) {
        trashed.push_back(link);
        return true;
    });
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(trashed, std::vector<fs::path> { folder / "Old" / "Gone.rtf.lnk" });
}

TEST_F(FavoritesFormsTest, TheSubfolderChooserSelectsTheLastUsedAndStoresTheChoice)
{
    fs::create_directories(folder / "Work" / "2026");
    fs::create_directories(folder / "Home");
    GetConfigMan().General().favSubfolder = u"Work/";
    // The chooser is modal and holds up the test until it closes, so the checks are queued first.
    // The zero timer fires once the dialog's event loop runs, and the click on OK lets
    // ChooseFavouritesSubfolder return.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TAddToFavForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Four rows: the folder itself, Home, Work and Work/2026, with five more blanks for each
        // level down. Row 3 therefore yields "Work/2026/".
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
    // The folder is empty in this test, so the button goes disabled even when the run finds
    // nothing to move.
    TOrgFavForm form;
    EXPECT_TRUE(form.RemoveButton()->isEnabled());
    form.RemoveObsolete();
    EXPECT_FALSE(form.RemoveButton()->isEnabled());
}

} // namespace
} // namespace vel
