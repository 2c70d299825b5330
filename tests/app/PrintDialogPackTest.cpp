// The Print dialog takes its caption and control texts from a language pack's layout of it, by
// control id; a layout the parser refuses leaves the built-in texts as a whole.
#include "app/DocWindowFixture.h"
#include "platform/printing/PrintSpooler.h"
#include "services/texts/LanguagePack.h"
#include "ui/formats/export/print/PrintForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <fstream>

namespace vel {
namespace {

class PrintDialogPackTest : public test::DocWindowTest {
protected:
    void LoadPack(const std::string& layout)
    {
        const fs::path data = GetAppFolder(afUserData);
        const fs::path folder = data / "Lang" / "Test";
        fs::create_directories(folder / "Dialogs");
        std::ofstream(folder / "Version.txt", std::ios::binary) << "1\n";
        std::ofstream(folder / "Dialogs" / "_PRINTDLG.txt", std::ios::binary) << layout;
        TLanguagePackRequest request;
        request.settingLanguage = "xx";
        request.userDataFolder = data;
        LoadLanguagePack(request);
    }
    void TearDown() override
    {
        CloseLanguagePack();
        test::DocWindowTest::TearDown();
    }
    static QStringList GroupTitles(const QWidget& form)
    {
        QStringList titles;
        for (const QGroupBox* group : form.findChildren<QGroupBox*>())
            titles << group->title();
        return titles;
    }
};

constexpr const char* kLayout = "; the Print dialog\n"
                                "\"Imprimer\", 308, 272\n"
                                "\"Imprimante\", 8, 4, 292, 80, 0x50000007, 0, 1075, 128\n"
                                "\"Imprimer dans un fic&hier\", 232, 68, 64, 12, 0x50010003, 0, 1040, 128\n"
                                "\"Copies, exemplaires\", 160, 88, 140, 57, 0x50000007, 0, 1073, 128\n"
                                "\"Agrandissement\", 160, 149, 140, 57, 0x50000007, 0, 1075, 128\n";

TEST_F(PrintDialogPackTest, PackLayoutGivesCaptionAndTextsById)
{
    LoadPack(kLayout);
    TPrintForm form(SystemSpooler(), TPrintQuestion { .PageCount = 3 });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Imprimer"));
    EXPECT_EQ(form.PrintToFileChkBx->text(), QStringLiteral("Imprimer dans un fic&hier"));
    const QStringList titles = GroupTitles(form);
    // The shared id: the printer's group first, the zoom's second; a comma inside quotes stays.
    EXPECT_TRUE(titles.contains(QStringLiteral("Imprimante"))) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Agrandissement"))) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Copies, exemplaires"))) << titles.join(',').toStdString();
    // Controls the layout leaves out keep the program's texts.
    EXPECT_EQ(form.ReverseChkBx->text(), QStringLiteral("Re&verse page order (... 3, 2, 1)"));
}

TEST_F(PrintDialogPackTest, ARefusedLayoutKeepsTheBuiltInTexts)
{
    // One control line with eight fields spoils the whole layout.
    LoadPack("\"Imprimer\", 308, 272\n"
             "\"Imprimante\", 8, 4, 292, 80, 0x50000007, 0, 1075, 128\n"
             "\"Imprimer dans un fichier\", 232, 68, 64, 12, 0x50010003, 0, 1040\n");
    TPrintForm form(SystemSpooler(), TPrintQuestion { .PageCount = 3 });
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print"));
    EXPECT_EQ(form.PrintToFileChkBx->text(), QStringLiteral("Print to fi&le"));
    EXPECT_TRUE(GroupTitles(form).contains(QStringLiteral("Printer")));
}

} // namespace
} // namespace vel
