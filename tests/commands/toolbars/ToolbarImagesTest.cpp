// Every command a toolbar can carry has an image, drawn from the installed Breeze theme or from the
// program's own drawings, in light and dark schemes.
#include "commands/toolbars/ToolbarImages.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"

#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::set<int> EveryToolbarCommand()
{
    std::set<int> ids;
    for (int group = 0; group < kCommandGroupCount; ++group)
        for (int id : CommandGroup(group))
            ids.insert(id);
    for (int bar = 0; bar < kToolbarCount; ++bar)
        for (int id : DefaultToolbarCommands(bar))
            ids.insert(id);
    for (int id : ClassicToolbarCommands())
        ids.insert(id);
    ids.erase(cmToolbarSeparator);
    ids.erase(cmToolbarRowBreak);
    return ids;
}

// Counts the pixels that are not clear.
int InkedPixels(const TToolbarBitmap& bitmap)
{
    int inked = 0;
    for (uint32_t pixel : bitmap.pixels)
        inked += (pixel >> 24) > 0x40;
    return inked;
}

TEST(ToolbarImages, EveryCommandOfTheGroupsAndDefaultListsIsDrawn)
{
    TToolbarImageSource source;
    std::vector<int> missing;
    for (int id : EveryToolbarCommand()) {
        const TToolbarBitmap light = source.Render(id, 24, false);
        if (light.Empty() || InkedPixels(light) < 8)
            missing.push_back(id);
    }
    EXPECT_TRUE(missing.empty()) << "first command without an image: " << (missing.empty() ? 0 : missing[0])
                                 << " of " << missing.size();
}

TEST(ToolbarImages, DarkSchemesGetLightInk)
{
    TToolbarImageSource source;
    for (int id : { int(cmBold), int(tgDropArrow) }) {
        const TToolbarBitmap light = source.Render(id, 24, false);
        const TToolbarBitmap dark = source.Render(id, 24, true);
        ASSERT_FALSE(light.Empty());
        ASSERT_FALSE(dark.Empty());
        // The most opaque pixel's green channel, unpremultiplied: dark ink in light schemes, light ink
        // in dark ones.
        auto inkLevel = [](const TToolbarBitmap& b) {
            uint32_t best = 0;
            for (uint32_t p : b.pixels)
                if ((p >> 24) > (best >> 24))
                    best = p;
            return ((best >> 8) & 0xFF) * 255 / std::max<uint32_t>(1, best >> 24);
        };
        EXPECT_LT(inkLevel(light), 100u) << id;
        EXPECT_GT(inkLevel(dark), 180u) << id;
    }
}

TEST(ToolbarImages, AliasesAndUnknownIds)
{
    EXPECT_EQ(ToolbarImageName(cmClosePrintPreview), ToolbarImageName(cmCloseHeaderFooter));
    EXPECT_TRUE(ToolbarImageName(123456).empty());
    TToolbarImageSource source;
    EXPECT_TRUE(source.Render(123456, 24, false).Empty());
    // Drawn at the asked size (a 144-DPI Normal button's image is 36 pixels).
    EXPECT_EQ(source.Render(cmSaveDocument, 36, false).width, 36);
}

TEST(ToolbarImages, ThemeIconsAreChosenByContextThenSize)
{
    // A small theme: an action outranks any other context, then the 22-pixel drawing the other
    // sizes; a link that leads nowhere and a name with a folder in it find nothing.
    test::TTempDir root;
    auto put = [&](const std::string& file) {
        const fs::path path = root / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<svg/>";
    };
    for (const char* file :
        { "breeze/actions/16/both.svg", "breeze/actions/22/both.svg", "breeze/apps/22/small-action.svg",
            "breeze/actions/16/small-action.svg", "breeze/apps/48/app.svg", "breeze/zzz/22/app.svg",
            "breeze/status/symbolic/only.svg", "breeze-dark/actions/22/both.svg" })
        put(file);
    fs::create_directories(root / "breeze/actions/24");
    fs::create_symlink(root / "breeze/actions/24/missing-target.svg", root / "breeze/actions/24/broken.svg");
    fs::create_symlink(root / "breeze/apps/48/app.svg", root / "breeze/actions/24/linked.svg");

    TToolbarImageSource source(root.Path());
    const struct {
        const char* name;
        bool dark;
        const char* expected; // relative to the icons folder; empty: none
    } cases[] = {
        { "both", false, "breeze/actions/22/both.svg" },
        { "small-action", false, "breeze/actions/16/small-action.svg" },
        { "app", false, "breeze/apps/48/app.svg" }, { "only", false, "breeze/status/symbolic/only.svg" },
        { "linked", false, "breeze/actions/24/linked.svg" }, { "broken", false, "" },
        { "nothing", false, "" }, { "../apps/48/app", false, "" },
        { "both", true, "breeze-dark/actions/22/both.svg" }, { "app", true, "" },
        { "both", false, "breeze/actions/22/both.svg" }, // asked again: the same answer
    };
    for (const auto& c : cases) {
        const fs::path found = source.FindThemeIcon(c.name, c.dark);
        EXPECT_EQ(found, *c.expected ? root / c.expected : fs::path()) << c.name << (c.dark ? " (dark)" : "");
    }
    EXPECT_EQ(source.ImageSvg("both", false), "<svg/>");
}

TEST(ToolbarImages, TableLinesThatDoNotReadAreSkipped)
{
    const auto table = ParseToolbarImageTable("# comment\n12\tedit-copy\r\nx\ty\n13\n14\t\n15\town:tab\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(12), "edit-copy");
    EXPECT_EQ(table.at(15), "own:tab");
}

} // namespace
} // namespace vel
