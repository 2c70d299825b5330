// The Save As Web Page dialog on a document read through the load method: it proposes the page's
// title from the text, refuses to save while the background picture is missing, writes the page with
// the chosen background and pictures folder, shows a preview in the browser from a fresh temporary
// folder, and a cancelled dialog leaves the document's web-page information as it was.
// The document model comes before any Qt header: Qt's keyword macros would clash with its names.
#include "formats/import/ImportTestSupport.h"

#include "platform/Files.h"
#include "services/links/Links.h"
#include "ui/formats/export/html/SaveAsWebForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace vel {
namespace {

namespace fs = std::filesystem;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = { name, nullptr };
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
        ? qobject_cast<QApplication*>(QCoreApplication::instance())
        : new QApplication(argc, argv);
    return *app;
}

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

class SaveAsWebFormTest : public test::ImportTest {
protected:
    void SetUp() override
    {
        test::ImportTest::SetUp();
        App();
        loaded = test::LoadMemory(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\par Quarterly Report.\\par "
            "{\\pict\\pngblip\\picw1\\pich1 "
            "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154"
            "08d763f8ffff3f0005fe02fea7356d8d0000000049454e44ae426082}\\par}",
            dfRtf, true);
        ASSERT_TRUE(loaded.ok);
        loaded.doc->FileName = temp / "Report.rtf";
    }
    test::TLoaded loaded;
};

TEST_F(SaveAsWebFormTest, AMissingBackgroundPictureKeepsTheDialogOpenThenThePageIsSaved)
{
    EXPECT_EQ(ProposedWebPageName(*loaded.doc), "Report.htm");
    TSaveAsWebOptions options;
    options.bkImg = temp / "gone.png";
    TSaveAsWebModel model(*loaded.doc, options);
    TSaveAsWebForm form(model, temp / "Report.htm");
    // The title comes from the first line of text, without its full stop.
    EXPECT_EQ(form.TitleEdt->text(), "Quarterly Report");
    EXPECT_TRUE(form.SepFldrChkBx->isChecked());
    EXPECT_EQ(form.PictEdit->text().toStdString(), (temp / "gone.png").string());
    EXPECT_TRUE(form.ClearPictBtn->isEnabled());

    form.AuthorEdt->setText("A & \"B\"");
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.result(), 0); // still open
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot open file \"" + (temp / "gone.png").string() + "\".");

    form.ClearPictBtn->click();
    EXPECT_EQ(form.PictEdit->text(), "(None)");
    EXPECT_FALSE(form.ClearPictBtn->isEnabled());
    form.BkColorCmbBx->activated(form.BkColorCmbBx->findText("navy"));
    EXPECT_EQ(model.Options.bkClr, 0x800000);
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(model.Save(temp / "Report.htm"), 0);
    const std::string html = ReadFileBytes(temp / "Report.htm");
    EXPECT_NE(html.find("<title>Quarterly Report</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<meta name=\"Author\" content=\"A &amp; &quot;B&quot;\">"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<body bgcolor=navy>"), std::string::npos) << html;
    EXPECT_TRUE(fs::exists(temp / "Report_files" / "Img000001.png"));
    EXPECT_EQ(loaded.doc->WebPageInfo.Author, u"A & \"B\"");
}

TEST_F(SaveAsWebFormTest, PicturesBesideThePageAndAPreviewFromAFreshFolder)
{
    TRecordingDesktop desktop;
    IDesktopLauncher* before = DesktopLauncher();
    SetDesktopLauncher(&desktop);
    TSaveAsWebModel model(*loaded.doc, TSaveAsWebOptions {});
    TSaveAsWebForm form(model, temp / "Report.htm");
    form.SepFldrChkBx->click();
    EXPECT_FALSE(model.Options.sepFldr);
    form.PagePreviewBtn->click();
    const fs::path first = form.PreviewInBrowser();
    SetDesktopLauncher(before);
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[1], first);
    EXPECT_EQ(first.filename(), "Report.htm");
    // The second preview's folder replaced the first's; pictures lie beside the page.
    EXPECT_FALSE(fs::exists(desktop.opened[0]));
    EXPECT_TRUE(fs::exists(first.parent_path() / "Img000001.png"));
    EXPECT_NE(ReadFileBytes(first).find("src=\"Img000001.png\""), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "Report.htm"));
}

TEST_F(SaveAsWebFormTest, CancellingLeavesTheWebPageInformationAsItWas)
{
    ASSERT_FALSE(loaded.doc->WebPageInfo.TitleSet());
    TSaveAsWebModel model(*loaded.doc, TSaveAsWebOptions {});
    TSaveAsWebForm form(model, temp / "Report.htm");
    form.TitleEdt->setText("Changed");
    form.PagePreviewBtn->click(); // a preview stores the texts, as Save would
    EXPECT_EQ(loaded.doc->WebPageInfo.Title, u"Changed");
    form.DlgButtons().Button(dbkCancel)->click();
    EXPECT_EQ(form.result(), 2);
    model.Cancel();
    EXPECT_FALSE(loaded.doc->WebPageInfo.TitleSet());
}

} // namespace
} // namespace vel
