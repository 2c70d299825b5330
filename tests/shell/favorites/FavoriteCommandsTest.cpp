// Add to Favorites and Organize Favorites through the command manager with dialogs that answer
// records, on a document read by the load method: the favourite is written for the document's file,
// into the subfolder the user picks when there are subfolders; Cancel and a document without its file
// write nothing.
#include "shell/favorites/FavoriteCommands.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "formats/import/ImportTestSupport.h"
#include "services/CommandIds.h"
#include "services/links/DesktopLinks.h"
#include "services/settings/ConfigMan.h"
#include "shell/favorites/Favorites.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class TFakeFavoritesDialogs final : public IFavoritesDialogs {
public:
    std::optional<std::string> ChooseSubfolder() override
    {
        ++asked;
        return answer;
    }
    void OrganizeFavorites() override { ++organized; }

    std::optional<std::string> answer;
    int asked = 0;
    int organized = 0;
};

class FavoriteCommandsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        savedFolder = GetConfigMan().favoritesFolder;
        folder = temp / "Favorites";
        fs::create_directories(folder);
        GetConfigMan().favoritesFolder = folder;
        commands = GetCommandManager();
        ASSERT_NE(commands, nullptr);
        RegisterFavoriteHandlers(*commands, dialogs);
        const fs::path file = temp / "Letter.rtf";
        WriteBytes(file, "{\\rtf1\\ansi Dear friend,\\par}");
        loaded = LoadFile(file);
        ASSERT_TRUE(loaded.ok);
        commands->PushTargetDoc(loaded.doc.get());
    }
    void TearDown() override
    {
        commands->PopTargetDoc();
        loaded.doc.reset();
        GetConfigMan().favoritesFolder = savedFolder;
        EngineTest::TearDown();
    }
    // The favourites (relative paths) and the documents they lead to.
    std::vector<std::pair<std::string, fs::path>> Favorites() const
    {
        std::vector<std::pair<std::string, fs::path>> list;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                list.emplace_back(
                    entry.path().lexically_relative(folder).string(), ReadDesktopLink(entry.path()).target);
        return list;
    }

    TFakeFavoritesDialogs dialogs;
    TCommandManager* commands = nullptr;
    TLoaded loaded;
    fs::path folder;
    fs::path savedFolder;
};

TEST_F(FavoriteCommandsTest, AFavoriteLeadsToTheDocumentsFile)
{
    commands->Execute(cmAddToFavorites);
    EXPECT_EQ(dialogs.asked, 0); // no subfolder to choose from
    const auto list = Favorites();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, "Letter.rtf.desktop");
    EXPECT_EQ(list[0].second, fs::absolute(temp / "Letter.rtf").lexically_normal());
}

TEST_F(FavoriteCommandsTest, WithSubfoldersTheChosenOneTakesItAndCancelWritesNothing)
{
    fs::create_directories(folder / "Work");
    commands->Execute(cmAddToFavorites); // Cancel
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_TRUE(Favorites().empty());

    dialogs.answer = "Work/";
    commands->Execute(cmAddToFavorites);
    const auto list = Favorites();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, "Work/Letter.rtf.desktop");
}

TEST_F(FavoriteCommandsTest, ADocumentWhoseFileIsGoneIsRefusedWithAMessage)
{
    fs::remove(temp / "Letter.rtf");
    commands->Execute(cmAddToFavorites);
    EXPECT_TRUE(Favorites().empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Save the document first"), std::string::npos);
    commands->Execute(cmOrganizeFavorites);
    EXPECT_EQ(dialogs.organized, 1);
}

} // namespace
} // namespace vel::test
