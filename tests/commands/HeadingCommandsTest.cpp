// Collapse, Expand, Collapse All and Expand All on a file read by the load method: what the pages
// lay out, where the caret goes, and which of the commands are offered.
#include "commands/LoadedDocCommandTest.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// 0 Heading 1, 1 body, 2 Heading 2, 3 body, 4 Heading 1, 5 body.
constexpr std::string_view kOutlineRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20"
                                         "\\pard\\outlinelevel0 One\\par\\pard Body one\\par"
                                         "\\pard\\outlinelevel1 One A\\par\\pard Body one A\\par"
                                         "\\pard\\outlinelevel0 Two\\par\\pard Body two\\par}";

class HeadingCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kOutlineRtf);
    }
    std::vector<bool> Hidden()
    {
        std::vector<bool> hidden;
        for (int32_t p = 0; p < 6; ++p)
            hidden.push_back(IsParHidden(*loaded, p));
        return hidden;
    }
    bool LaidOut(int32_t par) { return !loaded->ParAt(par)->Lines.empty(); }
};

TEST_F(HeadingCommandsTest, CollapseAllHidesTheBodiesAndExpandAllShowsThemAgain)
{
    EXPECT_FALSE(commands->IsCommandEnabled(cmHeadingExpandAll));
    ASSERT_TRUE(commands->IsCommandEnabled(cmHeadingCollapseAll));
    const std::string before = SaveRtf(*loaded);
    CaretAt(5, 3); // in "Body two", which is hidden next
    RunCommand(cmHeadingCollapseAll);
    EXPECT_EQ(Hidden(), (std::vector<bool> { false, true, true, true, false, true }));
    EXPECT_FALSE(LaidOut(3));
    EXPECT_TRUE(LaidOut(4));
    // The caret left the hidden text for the topmost heading that changed.
    EXPECT_EQ(loaded->Caret.Par, 0);
    EXPECT_EQ(loaded->Caret.Offset, 0);
    EXPECT_FALSE(commands->IsCommandEnabled(cmHeadingCollapseAll));
    EXPECT_TRUE(commands->IsCommandEnabled(cmHeadingExpandAll));

    RunCommand(cmHeadingExpandAll);
    EXPECT_EQ(Hidden(), std::vector<bool>(6, false));
    EXPECT_TRUE(LaidOut(3));
    // Only the view changed: no undo step, the same text and formats.
    EXPECT_EQ(SaveRtf(*loaded), before);
}

TEST_F(HeadingCommandsTest, CollapseActsOnTheChosenHeadingsOnly)
{
    CaretAt(1, 0); // body text: no heading chosen
    EXPECT_FALSE(commands->IsCommandEnabled(cmHeadingCollapse));
    CaretAt(2, 2); // "One A"
    ASSERT_TRUE(commands->IsCommandEnabled(cmHeadingCollapse));
    RunCommand(cmHeadingCollapse);
    EXPECT_EQ(Hidden(), (std::vector<bool> { false, false, false, true, false, false }));
    EXPECT_EQ(loaded->Caret.Par, 2); // still shown: it stays
    EXPECT_FALSE(commands->IsCommandEnabled(cmHeadingCollapse));
    ASSERT_TRUE(commands->IsCommandEnabled(cmHeadingExpand));
    RunCommand(cmHeadingExpand);
    EXPECT_EQ(Hidden(), std::vector<bool>(6, false));
}

} // namespace
} // namespace vel::test
