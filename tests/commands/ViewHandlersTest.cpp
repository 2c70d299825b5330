// The view commands through the command manager with windows that answer records, on a document read
// by the load method: a zoom percentage is held to the allowed range, Cancel in the Zoom dialog puts
// back the zoom its choices showed, the default zoom confirmed in it is saved in the settings file,
// and Show bookmarks offers the document's bookmarks in order and goes to the chosen one.
#include "commands/handlers/ViewHandlers.h"
#include "commands/LoadedDocCommandTest.h"
#include "document/layout/view/Zoom.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "services/settings/SettingsLocation.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// The window's side: a zoom it takes is the document's zoom, the dialog runs the user's choices.
class TFakeViewWindows final : public IViewWindows {
public:
    TZoomAnswer ZoomDialog(TDoc&, const TZoomOpening& opening) override
    {
        shownDefaultZoom = opening.defaultZoom;
        for (const TZoomArg& choice : choices)
            RunCommandWithArg<cmZoom>(choice);
        return { ok, defaultZoom };
    }
    void ApplyZoom(TDoc& doc, int32_t percent, uint8_t mode) override
    {
        doc.Zoom = percent;
        doc.ZoomMode = mode;
        applied.push_back(percent);
    }
    void ShowBrowseObjects(TDoc&) override { ++browse; }
    void ShowBookmarkList(const std::vector<std::u16string>& names, std::function<void(int)> chosen) override
    {
        shownNames = names;
        if (pick >= 0)
            chosen(pick);
    }

    std::vector<TZoomArg> choices;
    bool ok = false;
    std::optional<int32_t> defaultZoom; // confirmed with "Default..."
    int32_t shownDefaultZoom = 0;
    std::vector<int32_t> applied;
    int browse = 0;
    std::vector<std::u16string> shownNames;
    int pick = -1;
};

class ViewHandlersTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First words\\par "
                "Second {\\*\\bkmkstart beta}place{\\*\\bkmkend beta}\\par "
                "{\\*\\bkmkstart alpha}Third{\\*\\bkmkend alpha} line\\par}");
        RegisterViewHandlers(*commands, windows);
    }

    TFakeViewWindows windows;
};

TEST_F(ViewHandlersTest, AZoomPercentageIsHeldToTheAllowedRange)
{
    RunCommandWithArg<cmZoom>(TZoomArg { 5, zmPercent });
    RunCommandWithArg<cmZoom>(TZoomArg { 900, zmPercent });
    RunCommandWithArg<cmZoom>(TZoomArg { 150, zmPercent });
    EXPECT_EQ(windows.applied, (std::vector<int32_t> { kMinZoom, kMaxZoom, 150 }));
    RunCommandWithArg<cmZoom>(TZoomArg { 0, zmWholePage });
    EXPECT_EQ(loaded->ZoomMode, zmWholePage);
}

TEST_F(ViewHandlersTest, CancelInTheZoomDialogPutsBackTheZoom)
{
    RunCommandWithArg<cmZoom>(TZoomArg { 120, zmPercent });
    windows.choices = { { 200, zmPercent }, { 0, zmTwoPages } };
    RunCommand(cmShowZoomDialog);
    EXPECT_EQ(loaded->Zoom, 120);
    EXPECT_EQ(loaded->ZoomMode, zmPercent);

    windows.ok = true;
    windows.choices = { { 75, zmPercent } };
    RunCommand(cmShowZoomDialog);
    EXPECT_EQ(loaded->Zoom, 75);
}

// A default zoom confirmed with "Default..." is kept and saved, also when the Zoom dialog itself is
// cancelled (its own dialog's OK was the user's word on it); without one nothing is written.
TEST_F(ViewHandlersTest, TheConfirmedDefaultZoomIsSavedInTheSettingsFile)
{
    PlaceFoldersUnder(temp.Path());
    TConfigMan& cm = GetConfigMan();
    const TLoadSaveOptions loadSave = cm.LoadSave();
    const int32_t defZoom = cm.View().defZoom;
    cm.LoadSave().autoSave = 3; // the settings are saved as they change
    cm.View().defZoom = 120;
    const fs::path file = GetSettingsFileName(kSettingsFileName);
    RunCommand(cmShowZoomDialog); // Cancel, no default confirmed
    EXPECT_EQ(windows.shownDefaultZoom, 120);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(cm.View().defZoom, 120);

    windows.defaultZoom = -3; // whole pages
    RunCommand(cmShowZoomDialog); // Cancel
    EXPECT_EQ(cm.View().defZoom, -3);
    ASSERT_TRUE(fs::exists(file));
    const std::unique_ptr<TIniFile> saved = TIniFile::FromBytes(ReadFileBytes(file));
    saved->OpenSection("View");
    EXPECT_EQ(saved->ReadStr("DefZoom"), "-3");

    cm.LoadSave() = loadSave;
    cm.View().defZoom = defZoom;
    RestoreDefaultFolders();
}

TEST_F(ViewHandlersTest, ShowBookmarksGoesToTheChosenBookmark)
{
    CaretAt(0, 0);
    windows.pick = 0;
    RunCommand(cmShowBookmarks);
    EXPECT_EQ(windows.shownNames, (std::vector<std::u16string> { u"alpha", u"beta" }));
    EXPECT_EQ(loaded->Caret.Par, 2);
    EXPECT_EQ(loaded->Caret.Offset, 0);
}

} // namespace
} // namespace vel::test
