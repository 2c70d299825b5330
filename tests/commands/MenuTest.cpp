// Menus from their descriptions: the text form and its depth rules, every built-in menu, language
// packs that override menus (an invalid one falls back with a message), and the update before a menu
// drops down: hot keys, access keys, stray separators, the Undo caption, recent documents.
#include "commands/menus/Menu.h"
#include "commands/CommandTestSupport.h"
#include "commands/menus/DynamicMenus.h"
#include "commands/menus/MenuText.h"
#include "commands/menus/MenuUpdate.h"
#include "services/CommandIds.h"
#include "services/settings/FileLists.h"
#include "services/texts/LanguagePack.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace vel::test {
namespace {

// Compares menu trees as plain text. Build parses a description and makes the items from it; Dump
// writes the items below a level back, one line each as caption~id, indented by one space per
// depth. The language pack tests write their entries to a temporary folder, load the pack and then
// ask LoadMenu for the menu by name. The update tests load the main menu and run PrepareMenu,
// FillDynamicSections or both on it before they read captions and states, since those calls change
// the items in place.
std::string Dump(const TMenuItem& level, int depth = 0)
{
    std::string out;
    for (const auto& item : level.items) {
        out += std::string(size_t(depth), ' ') + item->caption + "~" + std::to_string(item->tag) + "\n";
        out += Dump(*item, depth + 1);
    }
    return out;
}

// A text that does not translate fails the test with its bad line and gives a root without items.
TMenuItem Build(std::string_view text)
{
    TMenuItem root;
    const TMenuTranslation t = TranslateTextMenu(text);
    EXPECT_TRUE(t.description.has_value()) << "bad line " << t.badLine;
    if (t.description)
        BuildMenuItems(root, *t.description);
    return root;
}

struct TextMenuCase {
    const char* label;
    const char* text;
    const char* dump; // null: the text is invalid
};

class TextMenuTest : public ::testing::TestWithParam<TextMenuCase> { };

TEST_P(TextMenuTest, Translated)
{
    const TextMenuCase& c = GetParam();
    // Invalid texts go straight to the translation, because Build would report them as a failure
    // of the test.
    if (!c.dump) {
        EXPECT_FALSE(TranslateTextMenu(c.text).description.has_value());
        return;
    }
    EXPECT_EQ(Dump(Build(c.text)), c.dump);
}

// Leading spaces give the level, and a line without an id gets the id 0, as "&File" does. One bad
// line voids the whole text: "A~5" is good, but "B~x7" after it leaves no description at all.
INSTANTIATE_TEST_SUITE_P(Texts, TextMenuTest,
    ::testing::Values(TextMenuCase { "OneLevelDown", "&File\n &Open...~120\n", "&File~0\n &Open...~120\n" },
        // A jump of two levels opens only one; coming back to 0 closes both.
        TextMenuCase { "DepthJump", "A\n  B~1\nC~2\n", "A~0\n B~1\nC~2\n" },
        TextMenuCase { "CloseTwoLevels", "A\n B\n  C~3\nD~4\n", "A~0\n B~0\n  C~3\nD~4\n" },
        TextMenuCase { "CommentsAndBlankLines", "; a menu\n\nA~5 \n", "A~5\n" },
        TextMenuCase { "IdNotANumber", "A~5\nB~x7\n", nullptr },
        TextMenuCase { "EmptyCaption", "A~5\n~6\n", nullptr }),
    [](const auto& info) { return std::string(info.param.label); });

// Three items carry the id 7: X and Y below A, and B after A on the top level. B, the last in the
// text, is the one found. An id that no item has gives null.
TEST(MenuSearch, TheLaterOfTwoSiblingsWithTheIdIsFound)
{
    TMenuItem root = Build("A\n X~7\n Y~7\nB~7\n");
    const TMenuItem* found = FindMenuItemById(root, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->caption, "B");
    EXPECT_EQ(FindMenuItemById(root, 8), nullptr);
}

struct AccessKeyCase {
    const char* label;
    std::vector<std::string> captions;
    std::vector<std::string> result;
};

class AccessKeyTest : public ::testing::TestWithParam<AccessKeyCase> { };

TEST_P(AccessKeyTest, MadeUnique)
{
    TMenuItem level;
    // The items share one id, so the ids give no help in telling them apart.
    for (const std::string& caption : GetParam().captions)
        level.Add(caption, 1);
    MakeAccessKeysUnique(level);
    std::vector<std::string> captions;
    for (const auto& item : level.items)
        captions.push_back(item->caption);
    EXPECT_EQ(captions, GetParam().result);
}

// The earlier item keeps its key and the later one moves on. In "&Cut" the C is taken by "&Copy",
// so the next letter is used: "C&ut". A doubled ampersand is literal text and stays as it is.
// Letters after the tab belong to the hot key and get no mark. With A and b both taken, the third
// "&Ab" loses its mark and has no access key.
INSTANTIATE_TEST_SUITE_P(Levels, AccessKeyTest,
    ::testing::Values(AccessKeyCase { "AlreadyUnique", { "&Copy", "&Paste" }, { "&Copy", "&Paste" } },
        AccessKeyCase { "SecondTakesFirstFreeLetter", { "&Copy", "&Cut" }, { "&Copy", "C&ut" } },
        AccessKeyCase { "AmpersandsStay", { "&Save", "&Styles && Lists" }, { "&Save", "S&tyles && Lists" } },
        AccessKeyCase { "KeyBeforeTheTab", { "&Ab", "&Ab\tCtrl+X" }, { "&Ab", "A&b\tCtrl+X" } },
        AccessKeyCase { "NoneFree", { "&Ab", "A&b", "&Ab" }, { "&Ab", "A&b", "Ab" } },
        AccessKeyCase { "SeparatorsIgnored", { "&One", "-", "&Other" }, { "&One", "-", "O&ther" } }),
    [](const auto& info) { return std::string(info.param.label); });

// Of the four separators only one is left: the first and the last go, and the pair between A and B
// shrinks to one.
TEST(StraySeparators, NoneFirstLastOrDoubled)
{
    TMenuItem level = Build("-\nA~1\n-\n-\nB~2\n-\n");
    RemoveStraySeparators(level);
    EXPECT_EQ(Dump(level), "A~1\n-~0\nB~2\n");
}

class MenuResourceTest : public CommandTest { };

TEST_F(MenuResourceTest, EveryBuiltInMenuLoadsWithItems)
{
    const std::vector<std::string> names = BuiltInMenuNames();
    // The count is fixed, so adding or dropping a built-in menu means changing it here too.
    EXPECT_EQ(names.size(), 67u);
    for (const std::string& name : names) {
        TMenu menu;
        ASSERT_TRUE(LoadMenu(menu, name)) << name;
        EXPECT_FALSE(menu.root.items.empty()) << name;
    }
}

TEST_F(MenuResourceTest, PasteOptionsGetTheirOwnItemsWhateverTheDescriptionSays)
{
    TMenu menu;
    ASSERT_TRUE(LoadMenu(menu, "MAIN"));
    TMenuItem* paste = FindMenuItemById(menu.root, cmPasteOptions);
    ASSERT_NE(paste, nullptr);
    TMenu options;
    ASSERT_TRUE(LoadMenu(options, "PASTEOPTIONS"));
    // Dump leaves out the item it is given and writes only what is below it, so the submenu of the
    // Paste Options item can be compared with the root of the separate menu.
    EXPECT_EQ(Dump(*paste), Dump(options.root));
}

class PackMenuTest : public CommandTest {
protected:
    std::filesystem::path Folder() const { return temp.Path() / "data" / "Lang" / "Test"; }
    void WriteEntry(const std::string& name, std::string_view text)
    {
        const auto file = Folder() / name;
        // The name may hold a folder of its own, as "Menus/SELECT.txt" does, so the folders are
        // made from the full path.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the pack is loaded. Binary mode keeps the line ends as given.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Adds the version entry and loads the pack from the same temporary folder. The tests write
    // their menu entries before they call this.
    void LoadPack()
    {
        WriteEntry("Version.txt", "1\n");
        TLanguagePackRequest request;
        request.settingLanguage = "xx";
        request.userDataFolder = temp.Path() / "data";
        LoadLanguagePack(request);
    }
    void TearDown() override
    {
        // The pack is loaded for the whole program, not for the fixture. Left open, it would go on
        // replacing menus in the tests that follow.
        CloseLanguagePack();
        CommandTest::TearDown();
    }
};

TEST_F(PackMenuTest, AValidPackMenuReplacesTheBuiltInOne)
{
    WriteEntry("Menus/SELECT.txt", "&Tout~3740\n-\n&Mot~3760\n");
    LoadPack();
    TMenu menu;
    ASSERT_TRUE(LoadMenu(menu, "SELECT"));
    EXPECT_EQ(Dump(menu.root), "&Tout~3740\n-~0\n&Mot~3760\n");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PackMenuTest, AnInvalidPackMenuFallsBackWithAMessage)
{
    // Only the second line is bad, yet the first one must not show up in the menu either.
    WriteEntry("Menus/SELECT.txt", "&Tout~3740\n&Mot~x\n");
    LoadPack();
    TMenu menu;
    ASSERT_TRUE(LoadMenu(menu, "SELECT"));
    TMenu builtIn;
    // Built from the built-in description directly, without LoadMenu, so the expected items cannot
    // come from the pack.
    BuildMenuItems(builtIn.root, BuiltInMenuDescription("SELECT"));
    EXPECT_EQ(Dump(menu.root), Dump(builtIn.root));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("SELECT"), std::string::npos) << messages.shown[0].text;
}

class MenuUpdateTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ASSERT_TRUE(LoadMenu(menu, "MAIN"));
        menu.isMainMenu = true;
    }
    // Looks the item up anew on each call, so a test can read it again after another PrepareMenu.
    TMenuItem& Item(int id)
    {
        TMenuItem* item = FindMenuItemById(menu.root, id);
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }
    TMenu menu;
};

TEST_F(MenuUpdateTest, UndoShowsWhatItWouldTakeBack)
{
    BuildMarked(*doc, u"One [|]two\n");
    // With nothing to undo, the caption is the bare word with its hot key after a tab, and the
    // item is disabled.
    PrepareMenu(*commands, menu);
    EXPECT_EQ(Item(cmUndo).caption, "&Undo\tCtrl+Z");
    EXPECT_FALSE(Item(cmUndo).enabled);
    RunCommand(cmInsertTab); // a tab at the caret: an operation of kind "typing"
    PrepareMenu(*commands, menu);
    EXPECT_TRUE(Item(cmUndo).enabled);
    // The bare caption has a tab right after "&Undo". A space there means that the name of the
    // operation follows.
    EXPECT_NE(Item(cmUndo).caption.find("&Undo "), std::string::npos);
    EXPECT_NE(Item(cmUndo).caption, "&Undo\tCtrl+Z");
}

TEST_F(MenuUpdateTest, ItemsWithoutAHandlerAreDisabledAndBuiltOnesEnabled)
{
    BuildMarked(*doc, u"[{]One[}] two\n");
    PrepareMenu(*commands, menu);
    EXPECT_TRUE(Item(cmDelete).enabled);
    EXPECT_FALSE(Item(cmPrintPreview).enabled);
}

TEST_F(MenuUpdateTest, AccessKeysOfEveryLevelAreUnique)
{
    PrepareMenu(*commands, menu);
    std::function<void(const TMenuItem&)> check = [&](const TMenuItem& level) {
        // A set for each level: the same key may be used again in a submenu, as only the items
        // shown together compete for it.
        std::set<char32_t> keys;
        for (const auto& item : level.items) {
            if (!item->visible || item->IsSeparator())
                continue;
            // Zero means that the item has no access key. Several items may lack one, so they are
            // not counted as duplicates.
            if (const char32_t key = AccessKeyOf(item->caption); key != 0) {
                EXPECT_TRUE(keys.insert(key).second) << item->caption;
            }
            check(*item);
        }
    };
    check(menu.root);
}

// Every command of the main menu can be reached from the keyboard: each item of each menu and submenu
// has its access key, unless every letter of its caption is already another item's key there (a
// second item on a key would take the key from the first).
TEST_F(MenuUpdateTest, EveryItemOfTheMainMenuHasAnAccessKey)
{
    PrepareMenu(*commands, menu);
    std::function<void(const TMenuItem&, const std::string&)> walk
        = [&](const TMenuItem& parent, const std::string& path) {
              // The keys of the whole level are gathered before any caption is judged, since a
              // letter may belong to an item further down. Both sides are compared in lower case.
              std::set<char32_t> taken;
              for (const auto& item : parent.items)
                  if (item->visible && !item->IsSeparator())
                      taken.insert(std::tolower(int(AccessKeyOf(item->caption))));
              for (const auto& item : parent.items) {
                  if (!item->visible || item->IsSeparator())
                      continue;
                  if (AccessKeyOf(item->caption) == char32_t(0)) {
                      // The hot key after the tab is cut off, as its letters cannot serve as
                      // access keys. Without a tab the whole caption is kept.
                      const std::string text = item->caption.substr(0, item->caption.find('\t'));
                      const bool freeLetter = std::any_of(text.begin(), text.end(), [&](char c) {
                          return std::isalpha(static_cast<unsigned char>(c))
                              && !taken.contains(char32_t(std::tolower(c)));
                      });
                      EXPECT_FALSE(freeLetter) << path << " > " << item->caption << " has no access key";
                  }
                  walk(*item, path + " > " + item->caption);
              }
          };
    walk(menu.root, "");
}

TEST_F(MenuUpdateTest, RecentDocumentsWithTheSameNameShowTheirPaths)
{
    TFileList& recent = FileLists().recentDocs;
    recent.entries = { "/a/report.rtf", "/b/report.rtf", "/a/notes.rtf" };
    // The recent documents have no fixed items to look for, so their submenu is found as the
    // parent of the cmRecentStart item.
    TMenuItem& submenu = *Item(cmRecentStart).parent;
    FillDynamicSections(*commands, submenu, TMenuPathFit {});
    std::vector<std::string> captions;
    for (const auto& item : submenu.items) {
        // The submenu holds other items too; the kind of click tells which ones are recent
        // documents.
        if (item->click == TMenuClick::RecentFile)
            captions.push_back(item->caption);
    }
    // The captions come in the order of the list. The first two share the name report.rtf and need
    // their paths to be told apart; notes.rtf is the only one of its name, so its folder is left
    // out.
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_NE(captions[0].find("/a/report.rtf"), std::string::npos) << captions[0];
    EXPECT_NE(captions[1].find("/b/report.rtf"), std::string::npos) << captions[1];
    EXPECT_EQ(captions[2].find("/a/"), std::string::npos) << captions[2];
    // A click opens the document through the shell.
    ASSERT_TRUE(RecentFileClick(*commands, -1)); // the second entry
    EXPECT_EQ(host.opened, std::vector<std::filesystem::path>({ "/b/report.rtf" }));
    // The list is not part of the fixture, so the entries are taken out by hand.
    recent.entries.clear();
}

TEST_F(MenuUpdateTest, AnEmptyRecentListLeavesNoStraySeparator)
{
    FileLists().recentDocs.entries.clear();
    TMenuItem& submenu = *Item(cmRecentStart).parent;
    FillDynamicSections(*commands, submenu, TMenuPathFit {});
    // Must follow the filling: only then is it known which separators have nothing beside them.
    PrepareMenu(*commands, menu);
    std::vector<const TMenuItem*> shown;
    // Hidden items stay in the list, so the ends are judged by the visible ones alone.
    for (const auto& item : submenu.items)
        if (item->visible)
            shown.push_back(item.get());
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown.front()->IsSeparator());
    EXPECT_FALSE(shown.back()->IsSeparator());
}

} // namespace
} // namespace vel::test
