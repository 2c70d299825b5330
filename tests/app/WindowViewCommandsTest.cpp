// The Window and View menus' commands in the program's own main window, on documents opened from
// files through the dispatcher: tiling, Minimize All and its undo, activating by number and by the
// list dialog, side by side; view modes, special symbols, rulers, the zoom table, zoom steps and the
// zoom with an argument, with the check states the menus show.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "document/layout/view/Zoom.h"
#include "platform/MarkupEscape.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/HelpCommands.h"
#include "shell/dispatcher/ViewCommands.h"
#include "shell/statusbar/StatusCells.h"
#include "support/TestFolders.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/shell/statusbar/StatusBar.h"
#include "ui/widgets/BrowseStrListForm.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vel {
namespace {

class WindowViewCommandsTest : public test::DocWindowTest {
protected:
    void OpenThree()
    {
        for (const char* name : { "A.rtf", "B.rtf", "C.rtf" })
            OpenText(name, std::string("{\\rtf1\\ansi ") + name + "\\par}");
        ASSERT_EQ(dispatcher->OpenDocCount(), 3);
    }
    TDoc& DocAt(size_t i) { return *dispatcher->OpenDocs()[i]; }
    QMdiSubWindow& WindowAt(size_t i) { return *DocFormOf(DocAt(i)); }
    static void Run(int id)
    {
        GetCommandManager()->Execute(id);
        Settle();
    }
    static int State(int id) { return GetCommandManager()->GetCommandState(id); }
    // Picks the row of the document list dialog once it shows.
    static void ChooseRow(int row)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, row] {
            auto* dialog = qobject_cast<TStdDlgForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            dialog->findChild<QListWidget*>(QStringLiteral("Documents"))->setCurrentRow(row);
            dialog->DlgButtons().Button(dbkOK)->click();
        });
        timer->start();
    }
};

TEST_F(WindowViewCommandsTest, TilingPutsTheWindowsOneAboveTheOtherOrSideBySide)
{
    OpenThree();
    Run(cmTileHorizontal);
    EXPECT_EQ(WindowAt(0).width(), WindowAt(1).width());
    EXPECT_LT(WindowAt(0).y(), WindowAt(1).y());
    EXPECT_LT(WindowAt(1).y(), WindowAt(2).y());
    EXPECT_FALSE(WindowAt(0).geometry().intersects(WindowAt(1).geometry()));
    Run(cmTileVertical);
    EXPECT_EQ(WindowAt(0).height(), WindowAt(2).height());
    EXPECT_LT(WindowAt(0).x(), WindowAt(1).x());
    EXPECT_LT(WindowAt(1).x(), WindowAt(2).x());
    Run(cmCascade);
    EXPECT_LT(WindowAt(0).y(), WindowAt(2).y()); // cascaded: each lower than the one before
}

TEST_F(WindowViewCommandsTest, UndoMinimizeAllLeavesAWindowTheUserRestoredAsItIs)
{
    OpenThree();
    std::vector<TDocWindowState> before;
    for (size_t i = 0; i < 3; ++i)
        before.push_back(DocAt(i).Form->WindowState());
    EXPECT_FALSE(IsCommandEnabled(cmUndoMinimizeAll));
    Run(cmMinimizeAll);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(DocAt(i).Form->WindowState(), TDocWindowState::Minimized);
    EXPECT_FALSE(IsCommandEnabled(cmMinimizeAll)); // nothing left to minimise
    // The user brings the first back by hand, and minimises the second again: Undo leaves the first
    // as it is and gives the others their states from before.
    DocAt(0).Form->SetWindowState(TDocWindowState::Normal);
    Settle();
    ASSERT_TRUE(IsCommandEnabled(cmUndoMinimizeAll));
    Run(cmUndoMinimizeAll);
    EXPECT_NE(DocAt(0).Form->WindowState(), TDocWindowState::Minimized);
    EXPECT_EQ(DocAt(1).Form->WindowState(), before[1]);
    EXPECT_EQ(DocAt(2).Form->WindowState(), before[2]);
    EXPECT_FALSE(IsCommandEnabled(cmUndoMinimizeAll));
}

TEST_F(WindowViewCommandsTest, DocumentsAreActivatedByNumberAndFromTheListDialog)
{
    OpenThree();
    Run(cmActivateDocument1 + 1);
    EXPECT_EQ(dispatcher->GetActiveDoc(), &DocAt(1));
    EXPECT_FALSE(IsCommandEnabled(cmActivateDocument1 + 3)); // no fourth document
    ChooseRow(0);
    Run(cmActivateDocument);
    EXPECT_EQ(dispatcher->GetActiveDoc(), &DocAt(0));
}

TEST_F(WindowViewCommandsTest, SideBySideAsksForThePartnerOnlyWhenMoreThanTwoAreOpen)
{
    OpenText("A.rtf", "{\\rtf1\\ansi A\\par}");
    EXPECT_FALSE(IsCommandEnabled(cmViewSideBySide));
    OpenText("B.rtf", "{\\rtf1\\ansi B\\par}");
    Run(cmViewSideBySide);
    ASSERT_EQ(State(cmViewSideBySide), 1);
    EXPECT_TRUE(dispatcher->IsComparedSideBySide(DocAt(0)));
    EXPECT_FALSE(WindowAt(0).geometry().intersects(WindowAt(1).geometry())); // beside each other
    Run(cmViewSideBySide);
    EXPECT_EQ(State(cmViewSideBySide), 0);

    OpenText("C.rtf", "{\\rtf1\\ansi C\\par}");
    // The active document (C) is compared with the one chosen in the list (A; C itself is not listed).
    ChooseRow(0);
    Run(cmViewSideBySide);
    EXPECT_TRUE(dispatcher->IsComparedSideBySide(DocAt(0)));
    EXPECT_TRUE(dispatcher->IsComparedSideBySide(DocAt(2)));
    EXPECT_FALSE(dispatcher->IsComparedSideBySide(DocAt(1)));
}

// Two long documents compared side by side: while Synchronized Scrolling is on (and checked),
// paging down in one scrolls the other by as much; off, the other stays; on again, the distance the
// documents have then is kept, and a zoom reaches both. Swap Windows exchanges their places, and ending the
// comparison gives each window back its own place from before.
TEST_F(WindowViewCommandsTest, SynchronizedScrollingAndSwappedWindows)
{
    std::string pages = "{\\rtf1\\ansi ";
    for (int i = 0; i < 8; ++i)
        pages += "Page text.\\page ";
    pages += "End.\\par}";
    OpenText("Long1.rtf", pages);
    OpenText("Long2.rtf", pages);
    const QRect before0 = WindowAt(0).geometry(), before1 = WindowAt(1).geometry();
    EXPECT_FALSE(IsCommandEnabled(cmSwapWindows));
    Run(cmViewSideBySide);
    ASSERT_EQ(State(cmViewSideBySide), 1);
    TDoc& first = *dispatcher->ComparedDoc(0);
    TDoc& second = *dispatcher->ComparedDoc(1);
    auto pageDownIn = [](TDoc& d) {
        QTest::keyClick(&DocFormOf(d)->View(), Qt::Key_PageDown);
        Settle();
    };

    EXPECT_EQ(State(cmSynchronizedScrolling), 1);
    pageDownIn(first);
    pageDownIn(first);
    ASSERT_GT(first.ScrollPos[1], 0);
    EXPECT_EQ(second.ScrollPos[1], first.ScrollPos[1]);
    Run(cmSynchronizedScrolling);
    EXPECT_EQ(State(cmSynchronizedScrolling), 0);
    pageDownIn(first);
    const int32_t distance = second.ScrollPos[1] - first.ScrollPos[1];
    EXPECT_LT(distance, 0) << "unsynchronized, the second stays";
    Run(cmSynchronizedScrolling);
    EXPECT_EQ(State(cmSynchronizedScrolling), 1);
    pageDownIn(second);
    EXPECT_GT(first.ScrollPos[1] + distance, 0);
    EXPECT_EQ(second.ScrollPos[1] - first.ScrollPos[1], distance) << "the first follows, the distance kept";

    // A zoom of one compared document reaches the other while they scroll together.
    GetCommandManager()->ExecuteWithArg<cmZoom>(TZoomArg { 150, zmPercent });
    Settle();
    EXPECT_EQ(first.Zoom, 150);
    EXPECT_EQ(second.Zoom, 150);

    const QRect firstPlace = DocFormOf(first)->geometry(), secondPlace = DocFormOf(second)->geometry();
    ASSERT_NE(firstPlace, secondPlace);
    ASSERT_TRUE(IsCommandEnabled(cmSwapWindows));
    Run(cmSwapWindows);
    EXPECT_EQ(DocFormOf(first)->geometry(), secondPlace);
    EXPECT_EQ(DocFormOf(second)->geometry(), firstPlace);
    EXPECT_EQ(dispatcher->ComparedDoc(0), &second);
    Run(cmCloseSideBySide);
    EXPECT_EQ(State(cmViewSideBySide), 0);
    EXPECT_EQ(WindowAt(0).geometry(), before0);
    EXPECT_EQ(WindowAt(1).geometry(), before1);
}

TEST_F(WindowViewCommandsTest, ViewModesSymbolsAndRulersSwitchWithTheirChecks)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    Run(cmDraftView);
    EXPECT_EQ(doc->ViewMode, TViewMode::Draft);
    EXPECT_EQ(State(cmDraftView), 1);
    EXPECT_EQ(State(cmPrintLayoutView), 0);
    Run(cmPrintLayoutView);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);

    const int32_t symbols = GetConfigMan().View().flags & 0x40;
    Run(cmSpecialSymbols);
    EXPECT_NE(GetConfigMan().View().flags & 0x40, symbols);
    EXPECT_EQ(State(cmSpecialSymbols), symbols ? 0 : 1);

    const int ruler = State(cmHorizontalRuler);
    Run(cmHorizontalRuler);
    EXPECT_EQ(State(cmHorizontalRuler), ruler ? 0 : 1);
    EXPECT_EQ(GetConfigMan().toolStateNormal[0] != 0, ruler == 0);

    // Scroll bars: the horizontal one alone, then both.
    GetConfigMan().toolStateNormal[2] = 1;
    Run(cmVerticalScrollbar);
    EXPECT_EQ(GetConfigMan().toolStateNormal[2], 3);
    EXPECT_EQ(State(cmVerticalScrollbar), 1);
}

TEST_F(WindowViewCommandsTest, TheZoomTableStepsAndTheArgumentZoomTheTargetDocument)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    Run(cmZoom100);
    EXPECT_EQ(doc->ZoomMode, zmPercent);
    EXPECT_EQ(doc->Zoom, 100);
    Run(cmIncreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 110);
    Run(cmDecreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 100);
    Run(cmZoomWholePage);
    EXPECT_EQ(doc->ZoomMode, zmWholePage);
    GetCommandManager()->ExecuteWithArg<cmZoom>(TZoomArg { 150, zmPercent });
    EXPECT_EQ(doc->Zoom, 150);
    EXPECT_EQ(doc->ZoomMode, zmPercent);
    // The steps stop at either end.
    GetCommandManager()->ExecuteWithArg<cmZoom>(TZoomArg { 495, zmPercent });
    Run(cmIncreaseZoomFactor10);
    Run(cmIncreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 500);
    GetCommandManager()->ExecuteWithArg<cmZoom>(TZoomArg { 15, zmPercent });
    Run(cmDecreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 10);
}

TEST_F(WindowViewCommandsTest, TheStatusBarHidesAndShowsAgain)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    ASSERT_EQ(State(cmStatusBar), 1);
    Run(cmStatusBar);
    main->UpdateBarsNow();
    EXPECT_EQ(State(cmStatusBar), 0);
    EXPECT_FALSE(main->StatusBar().isVisible());
    Run(cmStatusBar);
    main->UpdateBarsNow();
    EXPECT_TRUE(main->StatusBar().isVisible());
}

// A right click on the status bar, away from the cells with menus of their own, offers the bar's own
// menu: Maximum Width stretches it under the side panel across the whole window (and back), with its
// check mark; Hide hides it.
TEST_F(WindowViewCommandsTest, TheStatusBarsMenuWidensAndHidesIt)
{
    GetConfigMan().View().flags &= ~kViewStatusBarMaximumWidth;
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    if (!ControlBoardDock(0)->isVisible())
        Run(cmControlBoard);
    main->UpdateBarsNow();
    Settle();
    ASSERT_TRUE(ControlBoardDock(0)->isVisible());
    TStatusBar& bar = main->StatusBar();
    const int boardRight = ControlBoardDock(0)->geometry().right();
    // Runs the item of the bar's menu and gives the captions the menu showed and the item's check.
    const auto choose = [&](int id, std::vector<QString>& captions, bool& checked) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, id, &captions, &checked] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            timer->deleteLater();
            captions.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                captions.push_back(action->text());
                if (action->data().toInt() == id)
                    chosen = action;
            }
            checked = chosen && chosen->isChecked();
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        timer->start();
        const QPoint at = bar.CellRect(scZoom).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar.mapToGlobal(at));
        QApplication::sendEvent(&bar, &event);
        Settle();
        main->UpdateBarsNow();
        Settle();
    };
    const auto left = [&] { return bar.mapTo(main, QPoint(0, 0)).x(); };
    EXPECT_GT(left(), boardRight) << "under the document column, beside the panel";
    struct Case {
        bool checkedBefore;
        bool wide;
    };
    for (const Case& c : { Case { false, true }, Case { true, false } }) {
        std::vector<QString> captions;
        bool checked = !c.checkedBefore;
        choose(cmStatusBarMaximumWidth, captions, checked);
        EXPECT_EQ(captions,
            (std::vector<QString> { "&Hide Status Bar", "&Maximum Width", "&Customize Status Bar..." }));
        EXPECT_EQ(checked, c.checkedBefore);
        EXPECT_EQ(State(cmStatusBarMaximumWidth), c.wide ? 1 : 0);
        ASSERT_TRUE(bar.isVisible());
        if (c.wide) {
            EXPECT_EQ(left(), 0);
            EXPECT_EQ(bar.width(), main->width());
            EXPECT_EQ(bar.mapTo(main, QPoint(0, bar.height())).y(), main->height());
            EXPECT_LT(ControlBoardDock(0)->geometry().bottom(), bar.mapTo(main, QPoint(0, 0)).y())
                << "the panel stops above the bar";
        } else
            EXPECT_GT(left(), boardRight);
    }
    std::vector<QString> captions;
    bool checked = true;
    choose(cmStatusBar, captions, checked);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(State(cmStatusBar), 0);
    Run(cmStatusBar);
    main->UpdateBarsNow();
    EXPECT_TRUE(bar.isVisible());
}

// A right click on the caret position cells lists the document's bookmarks; the one chosen is gone
// to.
TEST_F(WindowViewCommandsTest, ThePositionCellsListTheBookmarksToGoTo)
{
    OpenText("Marks.rtf",
        "{\\rtf1\\ansi First\\par {\\*\\bkmkstart beta}Second{\\*\\bkmkend beta}\\par "
        "{\\*\\bkmkstart alpha}Third{\\*\\bkmkend alpha}\\par}");
    // Both position cells switched on.
    int32_t& panels = GetConfigMan().View().sBarPanels3;
    const int32_t panelsWere = panels;
    panels |= (1 << scPagePosition) | (1 << scLinePosition);
    main->UpdateBarsNow();
    TStatusBar& bar = main->StatusBar();
    struct Case {
        int cell;
        const char* typed;
        int32_t par;
    };
    for (const Case& c : { Case { scPagePosition, "b", 1 }, Case { scLinePosition, "a", 2 } }) {
        const int cell = c.cell;
        // The click comes to the window the last list left active.
        main->activateWindow();
        Settle();
        main->UpdateBarsNow();
        const QRect box = bar.CellRect(cell);
        ASSERT_FALSE(box.isEmpty()) << cell;
        QContextMenuEvent event(QContextMenuEvent::Mouse, box.center(), bar.mapToGlobal(box.center()));
        QApplication::sendEvent(&bar, &event);
        auto* list = qobject_cast<TBrowseStrListForm*>(QApplication::activePopupWidget());
        ASSERT_NE(list, nullptr) << cell;
        ASSERT_EQ(list->List().count(), 2);
        EXPECT_EQ(list->List().item(0)->text(), QStringLiteral("alpha"));
        QTest::keyClicks(&list->List(), c.typed);
        QTest::keyClick(&list->List(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(doc->Caret.Par, c.par) << cell;
    }
    panels = panelsWere;
}

TEST_F(WindowViewCommandsTest, FullScreenGivesEveryWindowItsPlacementBackWhenLeft)
{
    OpenThree();
    Run(cmTileVertical); // side by side, each in a normal state
    std::vector<QRect> before;
    for (size_t i = 0; i < 3; ++i)
        before.push_back(WindowAt(i).geometry());
    TDoc* active = dispatcher->GetActiveDoc();
    Run(cmFullScreen);
    EXPECT_EQ(State(cmFullScreen), 1);
    EXPECT_TRUE(main->isFullScreen());
    EXPECT_EQ(active->Form->WindowState(), TDocWindowState::Maximized);
    Run(cmFullScreen);
    EXPECT_EQ(State(cmFullScreen), 0);
    EXPECT_FALSE(main->isFullScreen());
    EXPECT_EQ(dispatcher->GetActiveDoc(), active);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(DocAt(i).Form->WindowState(), TDocWindowState::Normal);
        EXPECT_EQ(WindowAt(i).geometry(), before[i]) << i;
    }
}

TEST_F(WindowViewCommandsTest, HelpPagesListTheCommandsAndTheKeysAsSet)
{
    const std::string keys = HotKeysPage(*GetCommandManager());
    EXPECT_NE(keys.find("<td>Ctrl+N</td>"), std::string::npos);
    EXPECT_NE(keys.find("Create a new document"), std::string::npos);
    const std::string contents = HelpContentsPage(*GetCommandManager());
    EXPECT_NE(contents.find("href=\"hotkeys.html\""), std::string::npos);
    EXPECT_EQ(HtmlEscaped("Tom & <Jerry>"), "Tom &amp; &lt;Jerry&gt;");
    const fs::path page = WriteHelpPages(*GetCommandManager(), true);
    ASSERT_TRUE(fs::exists(page));
    EXPECT_EQ(page.filename(), "hotkeys.html");
    EXPECT_TRUE(fs::exists(page.parent_path() / "index.html"));
    EXPECT_EQ(AboutText().rfind("Velmoria (version 5.0.0.10)", 0), 0u);
}

// Help > About opens the About box over the main window with the program's name, version and credits;
// its one button closes it.
TEST_F(WindowViewCommandsTest, HelpAboutShowsTheBoxAndItsOkClosesIt)
{
    OpenThree();
    QAction* about = nullptr;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu()) {
            QMetaObject::invokeMethod(top->menu(), "aboutToShow");
            for (QAction* action : top->menu()->actions())
                if (action->data().toInt() == cmAboutVelmoria)
                    about = action;
        }
    ASSERT_NE(about, nullptr) << "About is in the menus";
    ASSERT_TRUE(about->isEnabled());
    QString title, text;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("AboutText")))
            text = label->text();
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK"))
                button->click();
        closed = !box->isVisible();
        if (!closed)
            box->reject();
    });
    about->trigger();
    Settle();
    EXPECT_EQ(title.toStdString(), "About Velmoria");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Velmoria (version "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("zlib")));
    EXPECT_TRUE(closed) << "OK closes the box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace vel
