// Save as PDF as the user runs it: the main window the program makes registers the command, the
// command shows the options dialog (answered here: open the file afterwards) and then the save
// dialog proposing the document's name with .pdf (answered with a name of the test's), writes the
// PDF and hands it to the desktop's reader. pdftotext finds each page's own page number in it.
#include "app/FileDialogAnswer.h"
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/export/pdf/PdfCommand.h"
#include "services/folders/AppFolders.h"
#include "services/links/Links.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "ui/formats/export/pdf/PdfForm.h"
#include "ui/formats/filecommands/QtFileCommandUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace vel {
namespace {

class TRecordingDesktop final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string&) override { return true; }
    bool OpenPath(const fs::path& path) override
    {
        opened.push_back(path);
        return true;
    }
    bool ShowInFolder(const fs::path&) override { return true; }
    std::vector<fs::path> opened;
};

std::string PdfPageText(const fs::path& pdf, int page)
{
    const std::string command = "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page)
        + " '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

class SaveAsPdfCommandTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        InstallFileCommandUi();
        SetDesktopLauncher(&desktop);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        dispatcher = shell->CreateDocDispatcher(*window);
    }
    void TearDown() override
    {
        dispatcher.reset();
        window.reset();
        shell.reset();
        SetDesktopLauncher(nullptr);
        UiPresenters().FileUi = nullptr;
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }

    TRecordingDesktop desktop;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> dispatcher;
};

TEST_F(SaveAsPdfCommandTest, OptionsThenSaveDialogThenThePdfOpensInTheReader)
{
    const fs::path file = temp / "Report.rtf";
    std::ofstream(file) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                           "{\\header\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                           "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"
                           "\\pard First page.\\par\\pard\\pagebb Second page.\\par}";
    auto* docs = dynamic_cast<TDocDispatcher*>(dispatcher.get());
    ASSERT_NE(docs, nullptr);
    ASSERT_TRUE(docs->OpenFile(file));
    const fs::path target = temp / "out" / "Exported.pdf";
    fs::create_directories(target.parent_path());

    // The dialogs are answered as they come up: the options with "open in PDF reader" ticked, the
    // save dialog with the target after checking the name it proposes.
    std::vector<std::string> seen;
    std::string proposed;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* options = dynamic_cast<TPDFForm*>(modal)) {
            seen.push_back("options");
            options->OpenChkBx->setChecked(true);
            options->DlgButtons().Button(dbkOK)->click();
        } else if (auto* save = dynamic_cast<TSaveDocDialog*>(modal)) {
            seen.push_back("save");
            proposed = save->selectedFiles().value(0).toStdString();
            test::ChooseFileInDialog(*save, target);
            static_cast<QDialog*>(save)->accept();
        }
    });
    answer.start(10);
    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(commands->HasHandler(cmSaveAsPDF));
    // The program's command host answers the active document; here the test names it.
    commands->PushTargetDoc(docs->GetActiveDoc());
    commands->Execute(cmSaveAsPDF);
    commands->PopTargetDoc();
    answer.stop();

    EXPECT_EQ(seen, (std::vector<std::string> { "options", "save" }));
    EXPECT_EQ(fs::path(proposed).filename(), "Report.pdf");
    ASSERT_TRUE(fs::exists(target));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], target);
    EXPECT_NE(PdfPageText(target, 1).find("Page 1 of 2"), std::string::npos) << PdfPageText(target, 1);
    EXPECT_NE(PdfPageText(target, 2).find("Page 2 of 2"), std::string::npos) << PdfPageText(target, 2);
}

} // namespace
} // namespace vel
