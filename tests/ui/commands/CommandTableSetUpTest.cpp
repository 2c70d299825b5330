// The program's set-up against the command table's handler column: the shell makes the toolbar
// manager, the main window (every dialog, panel and window installing its commands), the find window
// and the document dispatcher as the program's start does, and the start's check holds every
// registration against the row of its command.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "commands/manager/CommandRows.h"
#include "services/CommandIds.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class CommandTableSetUpTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        ApplyInterfaceColors();
        commands = GetCommandManager();
        ASSERT_NE(commands, nullptr);
        // The shell's part of the program's start, in its order; the dispatcher, made last, holds
        // the handlers against the table and throws when they disagree.
        shell = std::make_unique<TQtShell>();
        toolbars = shell->CreateToolbarManager();
        window = shell->CreateMainWindow();
        findWindow = shell->CreateFindReplaceWindow(*window);
        try {
            dispatcher = shell->CreateDocDispatcher(*window);
        } catch (const std::logic_error& error) {
            startRefusal = error.what();
        }
    }
    void TearDown() override
    {
        // As at the program's end: the dispatcher, the find window, the main window, then the toolbar
        // manager the window's bars draw through.
        dispatcher.reset();
        findWindow.reset();
        window.reset();
        toolbars.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    std::string CheckMessage()
    {
        try {
            commands->CheckHandlersAgainstTable();
        } catch (const std::logic_error& error) {
            return error.what();
        }
        return {};
    }

    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IToolbarManager> toolbars;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IFindReplaceWindow> findWindow;
    std::unique_ptr<IDocDispatcher> dispatcher;
    std::string startRefusal;
    TCommandManager* commands = nullptr;
};

TEST_F(CommandTableSetUpTest, EveryHandlerOfTheProgramIsTheOneItsRowNames)
{
    EXPECT_EQ(startRefusal, "");
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(CheckMessage(), "");
    // Each kind of registrar took part: the engine's, a dialog's, a panel's, the dispatcher's.
    for (const int id : { cmBold, cmParagraphFormat, cmMergeCells, cmSaveDocument, cmCloseActiveDocument })
        EXPECT_NE(commands->RegistrarOf(id), TRegistrar::None) << id;
}

TEST_F(CommandTableSetUpTest, AHandlerOutsideItsRegistrarStopsTheStart)
{
    // Registered outside every registrar: the check names the command and who its row says runs it.
    commands->RegisterHandler(cmBold, [](int) {});
    const std::string message = CheckMessage();
    EXPECT_NE(message.find("command " + std::to_string(cmBold)
                  + ": the table names Editing, its handler is a handler registered outside "
                    "every registrar"),
        std::string::npos)
        << message;
}

TEST_F(CommandTableSetUpTest, ARowWhoseRegistrarLeftItWithoutAHandlerStopsTheStart)
{
    commands->UnregisterHandler(cmParagraphFormat);
    const std::string message = CheckMessage();
    EXPECT_NE(
        message.find("command " + std::to_string(cmParagraphFormat) + ": the table names "
            + std::string(RegistrarName(RegistrarOfRow(cmParagraphFormat))) + ", its handler is no handler"),
        std::string::npos)
        << message;
}

TEST_F(CommandTableSetUpTest, AHandlerForAnIdThatNamesNoCommandStopsTheStart)
{
    commands->RegisterHandler(2999, [](int) {});
    const std::string message = CheckMessage();
    EXPECT_NE(message.find("command 2999: the table names no handler"), std::string::npos) << message;
}

} // namespace
} // namespace vel
