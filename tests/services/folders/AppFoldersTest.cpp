/*
 * Checks where the program keeps its shared, user, spelling and cache folders, for an installed
 * copy and for a portable one, and tests the path helpers beside them. The fixture class prepares
 * a setup inside the temp folder but does not install it: a test changes what it needs and then
 * calls SetFolderSetup. Looked-up folders are cached until a new setup arrives, so the order of
 * change, set and look-up matters. The setup is process-wide and goes back to the default after
 * the fixture's tests.
 */
#include "services/folders/AppFolders.h"
#include "services/folders/PathNames.h"
#include "support/EngineFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vel {
namespace {

class AppFoldersTest : public vel::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Just the program folder is created below. The other places do not exist yet, so the
        // tests can tell which of them the code makes itself. The cache and recorded data folders
        // stay unset.
        setup.programFolder = temp.Path() / "opt" / "velmoria" / "bin";
        setup.installPrefix = temp.Path() / "opt" / "velmoria";
        setup.configHome = temp.Path() / "home" / ".config";
        setup.dataHome = temp.Path() / "home" / ".local" / "share";
        std::filesystem::create_directories(setup.programFolder);
    }
    void TearDown() override
    {
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }

    // Gives the folder as plain text, so that the comparisons also cover the trailing slash.
    static std::string Text(int kind) { return GetAppFolder(kind).string(); }

    TFolderSetup setup;
};

TEST_F(AppFoldersTest, InstalledCopyFollowsTheXdgFolders)
{
    SetFolderSetup(setup);
    const std::string home = (temp.Path() / "home").string();
    EXPECT_EQ(Text(afCommonData), (setup.installPrefix / "share" / "velmoria").string() + "/");
    EXPECT_EQ(Text(afCommonHidden), (setup.installPrefix / "share" / "velmoria" / "Hidden").string() + "/");
    EXPECT_EQ(Text(afCommonPublic), (setup.installPrefix / "share" / "velmoria" / "Public").string() + "/");
    EXPECT_EQ(Text(afUserAppData), home + "/.config/velmoria/");
    EXPECT_EQ(Text(afUserData), home + "/.local/share/velmoria/");
    EXPECT_EQ(Text(afSpellcheck), home + "/.local/share/velmoria/Spellcheck/");
    EXPECT_EQ(
        GetDataFilePath("Velmoria.ini"), std::filesystem::path(home + "/.local/share/velmoria/Velmoria.ini"));

    // The user's folders are made, private; the shared data folder is the installation's business.
    struct stat st { };
    ASSERT_EQ(::stat((setup.configHome / "velmoria").c_str(), &st), 0);
    // Mode 0700 gives the folder to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(setup.dataHome / "velmoria" / "Spellcheck"));
    // Asking for the three shared folders above must not create them.
    EXPECT_FALSE(std::filesystem::exists(setup.installPrefix / "share"));

    // No cache folder in the setup: the run keeps no cache on disk. With one, it is made private too.
    EXPECT_TRUE(GetCacheFolder().empty());
    setup.cacheHome = temp.Path() / "home" / ".cache";
    SetFolderSetup(setup);
    EXPECT_EQ(GetCacheFolder().string(), home + "/.cache/velmoria/");
    ASSERT_EQ(::stat((setup.cacheHome / "velmoria").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AppFoldersTest, PortableCopyKeepsEverythingBesideTheProgram)
{
    setup.portable = true;
    SetFolderSetup(setup);
    const std::string program = setup.programFolder.string() + "/";
    // The shared, settings and data folders, separate in an installed copy, fall together into the
    // program folder here.
    for (int kind : { afCommonData, afUserAppData, afUserData })
        EXPECT_EQ(Text(kind), program) << kind;
    EXPECT_EQ(Text(afSpellcheck), program + "Spellcheck/");
    EXPECT_EQ(Text(afCommonHidden), program + "Hidden/");
    EXPECT_EQ(GetCacheFolder().string(), program + "cache/");
    EXPECT_TRUE(IsPortableCopy());
    // The setup still names a configHome, but a portable copy must leave no trace there.
    EXPECT_FALSE(std::filesystem::exists(setup.configHome));
}

TEST_F(AppFoldersTest, ChosenDataFolderIsUsedOnlyWhenItExists)
{
    setup.recordedDataFolder = temp.Path() / "MyData";
    // The recorded folder does not exist yet, so the look-up falls back to the one under dataHome.
    SetFolderSetup(setup);
    EXPECT_EQ(Text(afUserData), (setup.dataHome / "velmoria").string() + "/");

    std::filesystem::create_directories(setup.recordedDataFolder);
    SetFolderSetup(setup); // a new setup forgets the cached folders
    EXPECT_EQ(Text(afUserData), setup.recordedDataFolder.string() + "/");
    EXPECT_EQ(Text(afSpellcheck), setup.recordedDataFolder.string() + "/Spellcheck/");
    // The default ignores the recorded folder, even while that one is in use; a path given as
    // argument comes back unchanged.
    EXPECT_EQ(GetDefaultDataFolder(), setup.dataHome / "velmoria");
    EXPECT_EQ(GetDefaultDataFolder("/x/y"), std::filesystem::path("/x/y"));
}

TEST_F(AppFoldersTest, DefaultSetupReadsTheEnvironment)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    // getenv returns a pointer into the environment, which the setenv calls below may invalidate,
    // so the texts are copied first. Later the old pointers are just tested for null, which needs
    // no valid text behind them.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const std::string savedData = oldData ? oldData : "";
    const std::string savedCache = oldCache ? oldCache : "";
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
    const TFolderSetup s = DefaultFolderSetup();
    EXPECT_EQ(s.configHome, "/xdg/config");
    EXPECT_EQ(s.cacheHome, "/xdg/cache");
    // The relative value is dropped, and an absolute path that ends in "share" takes its place.
    EXPECT_TRUE(s.dataHome.is_absolute());
    EXPECT_EQ(s.dataHome.filename(), "share");
    EXPECT_FALSE(s.programFolder.empty());
    // A variable that was not set before must be removed again. Setting it to the empty copy would
    // leave the environment different for later tests.
    oldConfig ? ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    oldData ? ::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldCache ? ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
}

TEST(PathNames, TrailingSeparatorsMasksAndComponents)
{
    EXPECT_EQ(WithTrailingSeparator("/a/b"), "/a/b/");
    // Repeated slashes shrink to one. An empty path stays empty, since a slash would turn it into
    // the root, and the root keeps its slash in both directions.
    EXPECT_EQ(WithTrailingSeparator("/a/b//"), "/a/b/");
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
    EXPECT_EQ(WithoutTrailingSeparator("/a/b/"), "/a/b");
    EXPECT_EQ(WithoutTrailingSeparator("/"), "/");
    EXPECT_TRUE(EndsWithSeparator("/a/"));
    EXPECT_FALSE(EndsWithSeparator("/a"));
    EXPECT_FALSE(EndsWithSeparator(""));
    // The joining slash is added just where the folder lacks one, so both spellings give a single
    // slash.
    EXPECT_EQ(MakeFileMask("/docs", ".rtf"), "/docs/*.rtf");
    EXPECT_EQ(MakeFileMask("/docs/", ".*"), "/docs/*.*");
    // The root counts as a component of its own, while a trailing slash adds no empty one at the
    // end.
    EXPECT_EQ(SplitPathComponents("/a/b/c.txt"), (std::vector<std::string> { "/", "a", "b", "c.txt" }));
    EXPECT_EQ(SplitPathComponents("a/b/"), (std::vector<std::string> { "a", "b" }));
    // The nine characters between the letters a to j are removed without a replacement; the dot
    // before the extension stays.
    EXPECT_EQ(RemoveInvalidFileNameChars("a\"b*c/d:e<f>g?h\\i|j.rtf"), "abcdefghij.rtf");
}

TEST_F(AppFoldersTest, FolderQuestions)
{
    const auto folder = temp.Path() / "x" / "y";
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_TRUE(ForceFolders(folder));
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(FolderHasNoFiles(temp.Path() / "x")); // a subfolder is no file
    std::ofstream(folder / "f.txt") << "1";
    EXPECT_FALSE(FolderHasNoFiles(folder));
    // The path exists but is a regular file, so it does not count as a folder.
    EXPECT_FALSE(FolderExists(folder / "f.txt"));
    // No folder can be made below a regular file; the call reports this with false.
    EXPECT_FALSE(ForceFolders(folder / "f.txt" / "z"));
}

} // namespace
} // namespace vel
