// The main window with real documents in it, made the way the program makes it (the Qt shell's main
// window and dispatcher): corpus files open in their own windows with their names as titles, the
// status bar reports on the active one, a window's parts follow its view, and closing a modified
// document asks first.
#include "app/DocForm.h"
#include "app/MainForm.h"
#include "app/QtShell.h"
#include "app/StatusBar.h"
#include "core/Velcore.h"
#include "core/dispatcher/DocDispatcher.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "formats/import/ImportTestSupport.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

class MainWindowTest : public test::EngineTest {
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
        form = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(form, nullptr);
        form->resize(1000, 700);
        form->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        ASSERT_NE(dispatcher, nullptr);
    }
    void TearDown() override
    {
        ownedDispatcher.reset();
        window.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    fs::path Corpus(const std::string& corpusName, const std::string& name)
    {
        const fs::path target = temp / name;
        fs::copy_file(test::CorpusDir() / "pandoc" / "rtf" / corpusName, target);
        return target;
    }
    // Lets the window system deliver what the windows posted (activation, resizes, paints).
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TMainForm2* form = nullptr;
    TDocDispatcher* dispatcher = nullptr;
};

TEST_F(MainWindowTest, ThreeDocumentsOpenInTheirWindowsAndTheStatusBarReportsOnTheActiveOne)
{
    const fs::path files[] = { Corpus("footnote.rtf", "Footnote.rtf"),
        Corpus("table_simple.rtf", "Table.rtf"), Corpus("link.rtf", "Link.rtf") };
    for (const fs::path& file : files)
        ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    const QList<QMdiSubWindow*> windows = form->MdiArea().subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windows[i]->windowTitle().toStdString(), files[i].filename().string());
        EXPECT_TRUE(windows[i]->isVisible());
    }
    EXPECT_EQ(form->ActiveDocForm(), windows[2]);
    form->UpdateBarsNow();
    TDoc& link = *dispatcher->GetActiveDoc();
    EXPECT_EQ(link.FileName.filename(), "Link.rtf");
    const std::string expected = "Page 1/" + std::to_string(PageCount(link)) + "   Sec 1/1";
    EXPECT_EQ(form->StatusBar().CellText(scPagePosition).toStdString(), expected);

    // Activating another window makes its document the active one and the status bar follows.
    form->ActivateDocForm(*static_cast<TDocForm*>(windows[0]));
    Settle();
    form->UpdateBarsNow();
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName.filename(), "Footnote.rtf");
    EXPECT_EQ(form->StatusBar().State().pageCount, PageCount(*dispatcher->GetActiveDoc()));

    // The windows cascade: each further window starts lower and further right.
    EXPECT_LT(windows[0]->geometry().left(), windows[1]->geometry().left());
    EXPECT_LT(windows[1]->geometry().top(), windows[2]->geometry().top());
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsksAndCancelKeepsItsWindow)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    Settle();
    TDoc* doc = dispatcher->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetModified(true);
    TDocForm* docForm = DocFormOf(*doc);
    ASSERT_NE(docForm, nullptr);

    messages.script.push_back({ mrCancel, false });
    EXPECT_FALSE(docForm->close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Document \"Notes.rtf\" has been modified. Save changes?");
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);

    messages.script.push_back({ mrNo, false });
    EXPECT_TRUE(docForm->close());
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(dispatcher->GetActiveDoc(), nullptr);
    EXPECT_TRUE(form->MdiArea().subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AWindowsPartsFollowItsViewMode)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    Settle();
    TDoc& doc = *dispatcher->GetActiveDoc();
    TDocForm& docForm = *DocFormOf(doc);
    docForm.SetWindowState(TDocWindowState::Maximized);
    Settle();
    docForm.ApplyViewMode(TViewMode::PrintLayout);
    const TDocFormParts printLayout = docForm.Parts();
    EXPECT_EQ(printLayout.docArea.Width(), docForm.View().width());
    EXPECT_EQ(printLayout.docArea.Height(), docForm.View().height());
    docForm.ApplyViewMode(TViewMode::DraftWrap); // no ruler, no vertical ruler
    EXPECT_FALSE(docForm.Parts().horizontalRuler);
    EXPECT_FALSE(docForm.Parts().verticalRuler);
    EXPECT_EQ(form->StatusBar().State().viewMode, TViewMode::PrintLayout)
        << "the status bar changes at the next bars update";
    form->UpdateBarsNow();
    EXPECT_EQ(form->StatusBar().State().viewMode, TViewMode::DraftWrap);
    EXPECT_GE(docForm.width(), kMinDocWindowWidth);
}

TEST_F(MainWindowTest, ALongDocumentShowsItsFirstPageBeforeTheRestIsLaidOutAndEndsWithEveryPage)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < 900; ++i) {
        rtf += "Paragraph " + std::to_string(i) + ":";
        for (int w = 0; w < 60; ++w)
            rtf += " word" + std::to_string(w);
        rtf += "\\par\n";
    }
    rtf += "}";
    const fs::path file = temp / "Long.rtf";
    test::WriteBytes(file, rtf);

    const auto waitFor = [](const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    ASSERT_TRUE(dispatcher->OpenFile(file));
    TDoc& doc = *dispatcher->GetActiveDoc();
    TDocForm& docForm = *DocFormOf(doc);
    // Nothing of the main window's background work runs before the first page is painted.
    EXPECT_TRUE(docForm.AwaitsFirstPaint());
    ASSERT_TRUE(waitFor([&] { return docForm.View().Painted(); }, 10));
    EXPECT_FALSE(docForm.AwaitsFirstPaint());
    EXPECT_FALSE(doc.Flag(TModeFlag::PaginationComplete));
    EXPECT_LT(PageCount(doc), 10);

    // The rest is laid out slice by slice in the background, to the count of the whole document laid
    // out at once.
    ASSERT_TRUE(waitFor(
        [&] {
            dispatcher->BackgroundLayoutStep(doc);
            return doc.Flag(TModeFlag::PaginationComplete);
        },
        60));
    // (A copy: the window holds the file it opened.)
    fs::copy_file(file, temp / "Whole.rtf");
    const auto whole = test::LoadForLayout(temp / "Whole.rtf");
    ASSERT_TRUE(whole);
    Paginate(*whole, 0, 0x7FFFFFFF);
    EXPECT_GT(PageCount(*whole), 50);
    EXPECT_EQ(PageCount(doc), PageCount(*whole));
}

} // namespace
} // namespace vel
