// The commands that make the pictures, horizontal lines or drop caps at the selection the selection,
// in the program's main window on a document read through the load method with two of each: the caret
// goes to the first of the new ranges, and the picture commands leave a horizontal line to its own.
#include "TestPaths.h"
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"

#include <filesystem>

namespace vel::test {
namespace {

class ObjectSelectionRoadTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        const fs::path file = temp / "two-of-each.rtf";
        fs::copy_file(fs::path(VEL_SOURCE_DIR) / "tests/commands/data/two-of-each.rtf", file,
            fs::copy_options::overwrite_existing);
        Open(file);
    }
    // Two ranges, each from the start of a drop cap's paragraph through the line after it, as a
    // Ctrl-drag makes them; the caret stands at the end of the second.
    void SelectTwoRanges()
    {
        SetSelection(*doc, 0, 0, 1, 1, ssReplace);
        SaveSelectionAsBase(*doc);
        SetSelection(*doc, 2, 0, 3, 1, ssAddRange);
        SaveSelectionAsBase(*doc);
        ASSERT_EQ(doc->Selection->Count(), 2);
    }
};

TEST_F(ObjectSelectionRoadTest, TheCaretGoesToTheFirstSelectedObject)
{
    for (const int command : { cmSelectPicture, cmSelectHorizontalLine, cmSelectDropCap }) {
        SCOPED_TRACE(GetCommandManager()->GetCommandName(command));
        SelectTwoRanges();
        const TTextPos before = doc->Caret;
        ASSERT_TRUE(GetCommandManager()->IsCommandEnabled(command));
        RunCommand(command);
        Settle();
        ASSERT_TRUE(doc->Selection);
        ASSERT_EQ(doc->Selection->Count(), 2);
        EXPECT_FALSE(
            RangeTouchesPos(before, (*doc->Selection)[0]) || RangeTouchesPos(before, (*doc->Selection)[1]))
            << "the case does not show the move";
        EXPECT_EQ(doc->Caret.Par, (*doc->Selection)[0].Start.Par);
        EXPECT_EQ(doc->Caret.Offset, (*doc->Selection)[0].Start.Offset);
        Deselect(*doc, 0);
    }
}

TEST_F(ObjectSelectionRoadTest, PictureCommandsLeaveAHorizontalLineAlone)
{
    // The first line alone: its own character at the start of the second paragraph.
    SetSelection(*doc, 1, 0, 1, 1, ssReplace);
    TCommandManager& commands = *GetCommandManager();
    EXPECT_TRUE(commands.IsCommandEnabled(cmSelectHorizontalLine));
    for (const int command : { cmPictureFormat, cmSelectPicture, cmCopyPicture, cmDeletePicture,
             cmPictureInLineWithText, cmPictureSquare })
        EXPECT_FALSE(commands.IsCommandEnabled(command)) << commands.GetCommandName(command);
}

} // namespace
} // namespace vel::test
