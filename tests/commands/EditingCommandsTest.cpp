// Editing commands the way the program runs them: a file read by the load method into a document
// with a window, commands and keys through the command manager, changes through the document's
// command executor, each one undone and redone by the Undo and Redo commands.
#include "commands/CommandTestSupport.h"
#include "commands/handlers/EditingHandlers.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Each test starts from a fresh load of this three-paragraph text, with the loaded document made
// the host's only and active one, so commands act on it. Cases that change text place a caret or
// selection and go through RunAndUndo, which hands the document back unchanged, so later steps can
// keep counting offsets from the original text. Cases that change only formatting compare
// properties and command states instead. Expected offsets depend on this wording: the first two
// paragraphs have 11 characters each, the third has 5.
constexpr std::string_view kEditingCommandsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello world\\par Second "
      "line\\par Third\\par}";

class EditingCommandsTest : public CommandTest {
protected:
    // A failed load is fatal here, so GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        CommandTest::SetUp();
        const auto file = temp.Path() / "three.rtf";
        WriteBytes(file, kEditingCommandsRtf);
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        // The set holds a raw pointer, so the entry goes before the document it points to is
        // destroyed.
        services->openDocs.erase(loaded.get());
        loaded.reset();
        CommandTest::TearDown();
    }
    // One string per paragraph, with control characters as codes in angle brackets: the first
    // reads "Hello world<2>", where <2> is the paragraph's end.
    std::vector<std::string> Texts() const { return ParTexts(*loaded); }
    void CaretAt(int32_t par, int32_t offset)
    {
        // A selection left from an earlier step would be what Delete removes, instead of the
        // character at the caret.
        Deselect(*loaded, 0);
        loaded->Caret = { par, offset, 0, 0 };
    }

    // Runs the command, then checks that Undo brings back the texts before and Redo those after;
    // leaves the document as it was before. Returns the texts after the command.
    std::vector<std::string> RunAndUndo(int id)
    {
        const std::vector<std::string> before = Texts();
        EXPECT_TRUE(commands->IsCommandEnabled(id)) << id << ": " << commands->GetReasonText();
        RunCommand(id);
        const std::vector<std::string> after = Texts();
        // Only texts are compared, so a command that changes formatting alone fails here.
        EXPECT_NE(after, before) << id;
        RunCommand(cmUndo);
        EXPECT_EQ(Texts(), before) << id;
        RunCommand(cmRedo);
        EXPECT_EQ(Texts(), after) << id;
        // The Redo above left the change in place; this takes it out again.
        RunCommand(cmUndo);
        return after;
    }

    std::unique_ptr<TDoc> loaded;
};

TEST_F(EditingCommandsTest, SpecialCharactersAndBreaksGoInAtTheCaret)
{
    CaretAt(0, 5);
    EXPECT_EQ(RunAndUndo(cmInsertTab)[0], "Hello<9> world<2>");
    CaretAt(1, 0);
    EXPECT_EQ(RunAndUndo(cmInsertLongDash)[1], "\u2014Second line<2>");
    CaretAt(0, 5);
    const std::vector<std::string> split = RunAndUndo(cmInsertParagraphEndMark);
    // Fatal, because the indexing below needs the paragraphs to exist; the split turns three into
    // four.
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[0], "Hello<2>");
}

TEST_F(EditingCommandsTest, APageBreakStandsInAParagraphOfItsOwn)
{
    CaretAt(0, 5);
    const std::vector<std::string> texts = RunAndUndo(cmInsertPageBreak);
    // Three become five: "Hello", the break, " world" and the two untouched paragraphs.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Hello<2>");
    EXPECT_EQ(texts[1], "<8><2>");
}

TEST_F(EditingCommandsTest, DeleteTakesTheSelectionOrTheNextCharacterAndBackspaceThePrevious)
{
    CaretAt(0, 0);
    EXPECT_EQ(RunAndUndo(cmDelete)[0], "ello world<2>");
    CaretAt(0, 5);
    EXPECT_EQ(RunAndUndo(cmDeleteSelectionCharacterBeforeCursor)[0], "Hell world<2>");
    // Offsets 5 to 11 cover " world", up to but not including the paragraph's end.
    SetSelection(*loaded, 0, 5, 0, 11, ssReplace);
    EXPECT_EQ(RunAndUndo(cmDelete)[0], "Hello<2>");
    // Delete at a paragraph's end joins the next one to it.
    CaretAt(0, 11);
    const std::vector<std::string> joined = RunAndUndo(cmDelete);
    EXPECT_EQ(joined[0], "Hello worldSecond line<2>");
}

TEST_F(EditingCommandsTest, MoveParagraphsDownSwapsWithTheNext)
{
    CaretAt(0, 2);
    const std::vector<std::string> moved = RunAndUndo(cmMoveParagraphsDown);
    EXPECT_EQ(moved[0], "Second line<2>");
    EXPECT_EQ(moved[1], "Hello world<2>");
}

TEST_F(EditingCommandsTest, AlignmentAndBoldChangeFormatsAndShowInTheStates)
{
    CaretAt(1, 2);
    EXPECT_TRUE(commands->IsCommandEnabled(cmCenteredAlign)) << commands->GetReasonText();
    RunCommand(cmCenteredAlign);
    EXPECT_EQ(loaded->Pars[1]->Format.Get(ppAlignment), 1);
    EXPECT_EQ(commands->GetCommandState(cmCenteredAlign), 1);
    RunCommand(cmUndo);
    EXPECT_NE(loaded->Pars[1]->Format.Get(ppAlignment), 1);

    SetSelection(*loaded, 0, 0, 0, 5, ssReplace);
    RunCommand(cmBold);
    EXPECT_EQ(commands->GetCommandState(cmBold), 1);
    RunCommand(cmBold); // all bold: switched off
    EXPECT_EQ(commands->GetCommandState(cmBold), 0);
    // Undoes only the second Bold, so the first one's bold shows again.
    RunCommand(cmUndo);
    EXPECT_EQ(commands->GetCommandState(cmBold), 1);
}

TEST_F(EditingCommandsTest, UndoIsRefusedWithNothingToUndoAndKeysReachTheExecutor)
{
    // Loading the file leaves no step to undo.
    EXPECT_FALSE(commands->IsCommandEnabled(cmUndo));
    THotKeyManager* keys = GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    SetSelection(*loaded, 2, 0, 2, 5, ssReplace);
    EXPECT_TRUE(keys->KeyDown(ssCtrl, 'B', false));
    EXPECT_EQ(commands->GetCommandState(cmBold), 1);
    EXPECT_TRUE(commands->IsCommandEnabled(cmUndo));
    EXPECT_TRUE(keys->KeyDown(ssCtrl, 'Z', false));
    EXPECT_EQ(commands->GetCommandState(cmBold), 0);
}

TEST(SpecialCharTable, CodesOfTheCommands)
{
    EXPECT_EQ(SpecialCharOfCommand(cmInsertParagraphEndMark), 13);
    EXPECT_EQ(SpecialCharOfCommand(cmInsertNonbreakingSpace), 160);
    EXPECT_EQ(SpecialCharOfCommand(cmInsert14EmSpace), 8197);
    // An id without a special character gives 0.
    EXPECT_EQ(SpecialCharOfCommand(3028), 0);
    EXPECT_EQ(SpecialCharOfCommand(2999), 0);
}

} // namespace
} // namespace vel::test
