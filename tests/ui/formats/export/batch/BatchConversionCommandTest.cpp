// Batch Conversion as the user runs it from the program's main window: the dialog refuses OK without
// a type and with a target folder inside the source, then converts the tree into the target folder,
// mirroring its subfolders.
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "formats/import/ImportTestSupport.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "ui/formats/export/batch/BatchConvForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Runs the batch conversion command end to end against a throwaway source tree under the fixture's
// temp folder. Execute is answered from inside: a repeating timer finds the active modal form,
// fills it in and presses OK three times within one tick. The messages raised by those clicks are
// collected and compared afterwards, together with the files on disk. The fixture builds shell,
// window and dispatcher in that order, after pointing the settings folders into temp, and takes
// them down in reverse.
class BatchConversionCommandTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        dispatcher = shell->CreateDocDispatcher(*window);
    }
    void TearDown() override
    {
        dispatcher.reset();
        window.reset();
        shell.reset();
        // Restored only once the shell objects are gone, so they live entirely under the temp
        // folders.
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> dispatcher;
};

TEST_F(BatchConversionCommandTest, RefusalsThenTheTreeIsConverted)
{
    const fs::path source = temp / "docs";
    fs::create_directories(source / "sub");
    test::WriteBytes(source / "a.rtf", "{\\rtf1\\ansi First.\\par}");
    test::WriteBytes(source / "sub" / "b.rtf", "{\\rtf1\\ansi Second.\\par}");
    std::vector<std::string> refusals;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TBatConvForm*>(QApplication::activeModalWidget());
        // Ticks that come before the form is up do nothing. The first refused click fills the
        // list, so later ticks leave the form alone.
        if (!form || !refusals.empty())
            return;
        auto click = [&] {
            // A click counts as refused only if it adds a message; an unexpected refusal of the
            // third click would become a third entry and fail the comparison below.
            const size_t before = messages.shown.size();
            form->DlgButtons().Button(dbkOK)->click();
            if (messages.shown.size() > before)
                refusals.push_back(messages.shown.back().text);
        };
        form->SrcPathEdt->setText(QString::fromStdString(source.string()));
        form->DestPathEdt->setText(QString::fromStdString((source / "converted").string()));
        click(); // no type checked
        form->TypeChkBxs[0]->setChecked(true);
        click(); // the target inside the source
        form->DestPathEdt->setText(QString::fromStdString((temp / "converted").string()));
        form->SubFoldChkBx->setChecked(true);
        form->DestFmtCmbBx->setCurrentText("TXT");
        click();
    });
    // Started before Execute, because the timer has to fire while the dialog is open.
    answer.start(10);
    TCommandManager* commands = GetCommandManager();
    ASSERT_TRUE(commands->HasHandler(cmBatchConversion));
    commands->Execute(cmBatchConversion);
    answer.stop();
    EXPECT_EQ(refusals,
        (std::vector<std::string> { "Please choose at least one document type to convert.",
            "The target folder must not be the source folder or a folder inside it." }));
    EXPECT_TRUE(fs::exists(temp / "converted" / "a.txt"));
    EXPECT_TRUE(fs::exists(temp / "converted" / "sub" / "b.txt"));
    // The refused target must not have been created either.
    EXPECT_FALSE(fs::exists(source / "converted"));
}

} // namespace
} // namespace vel
