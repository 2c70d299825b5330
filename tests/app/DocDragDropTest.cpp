// A document window of the program's main window as a drop target and with its split view: text
// dragged in from another program lands in the document as one undoable edit, a read-only document
// refuses the drag, and the split bar divides the panes by the rules of its drag.
#include "app/QtShell.h"
#include "document/doc/Doc.h"
#include "document/paint/view/SplitView.h"
#include "platform/TextConv.h"
#include "services/folders/AppFolders.h"
#include "shell/Velcore.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/docwindow/SplitViewControls.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Drives a live document window with synthetic Qt events and then checks the document behind it.
// Setup builds the chain in order: folders, shell, main window, dispatcher, an opened RTF file,
// and last the form whose view receives the events. The drop tests send drag-enter and drop events
// to that view and read back the first paragraph, the undo list and the marks. The split tests
// build on the same setup, split the view, and send mouse and key events to the bar or a pane.
// Events go out through sendEvent, so their handlers have run by the next line.
class DocWindowDropTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        folder = test::NewDocumentFolder("dragdrop-");
        std::filesystem::create_directories(folder);
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        // Set before the shell is created, so that whatever it reads or writes through these
        // folders stays under the test's own directory.
        SetFolderSetup(setup);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        mainForm = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(mainForm, nullptr);
        mainForm->resize(1000, 700);
        mainForm->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        ASSERT_NE(dispatcher, nullptr);
        const std::filesystem::path file = folder / "Target.rtf";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before OpenFile reads it.
        std::ofstream(file) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Existing text\\par}";
        ASSERT_TRUE(dispatcher->OpenFile(file));
        doc = dispatcher->GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        form = DocFormOf(*doc);
        ASSERT_NE(form, nullptr);
        Settle();
    }
    void TearDown() override
    {
        // Released in reverse order of creation, since the dispatcher was made from the window and
        // the window from the shell. The raw pointers below own nothing and must not be used after
        // this.
        ownedDispatcher.reset();
        window.reset();
        shell.reset();
        // The folder setup is not held by the fixture, so it has to be put back for the tests that
        // run later.
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, so leftover files
        // do not fail a test.
        std::filesystem::remove_all(folder, ec);
    }
    static void Settle()
    {
        // Handling one event can post others, so several rounds are run; the fixed count keeps the
        // wait bounded.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::string FirstParagraph() const
    {
        TParText text(*doc->Pars[0]);
        std::u16string units;
        // Units below 32 are control codes and are left out, so the result compares directly with
        // the visible text.
        for (int32_t k = 0; k < doc->Pars[0]->CharCount; ++k)
            if (text[size_t(k)] >= 32)
                units += text[size_t(k)];
        return Utf16ToUtf8(units);
    }
    // Drags the data over the view and drops them; whether the view took the drop.
    bool DragAndDrop(QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QWidget& view = form->View();
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        // A refused enter ends the drag here, as it would on screen: no drop is sent, and the
        // document must stay as it was.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &drop);
        return drop.isAccepted();
    }

    std::filesystem::path folder;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TMainForm2* mainForm = nullptr;
    TDocDispatcher* dispatcher = nullptr;
    TDoc* doc = nullptr;
    TDocForm* form = nullptr;
};

TEST_F(DocWindowDropTest, TextFromAnotherProgramLandsAtTheCaretAsOneUndoableEdit)
{
    QMimeData data;
    data.setText("Dropped ");
    // Counted before the drop, so entries already in the list do not matter; only the growth by
    // one is checked.
    const size_t undoBefore = doc->UndoList.size();
    ASSERT_TRUE(DragAndDrop(data));
    EXPECT_EQ(FirstParagraph(), "Dropped Existing text");
    EXPECT_EQ(doc->UndoList.size(), undoBefore + 1);
}

TEST_F(DocWindowDropTest, FilesDroppedWithCtrlBecomeLinksToThem)
{
    const std::filesystem::path file = folder / "Linked file.txt";
    std::ofstream(file) << "linked";
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(file.string())) });
    QWidget& view = form->View();
    const QPointF at(10, 10);
    QDragEnterEvent enter(
        at.toPoint(), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // The action reported back to the source is a copy, even though the source also offers a link
    // and the text inserted becomes one.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_EQ(FirstParagraph(), file.string() + "Existing text");
    bool linked = false;
    for (const auto& mark : doc->Marks)
        linked = linked || mark->FieldType == 88;
    EXPECT_TRUE(linked) << "the file's name is a hyperlink";
}

TEST_F(DocWindowDropTest, AReadOnlyDocumentOrUnknownDataRefusesTheDrag)
{
    QMimeData unknown;
    unknown.setData("application/x-unknown", "data");
    EXPECT_FALSE(DragAndDrop(unknown));
    QMimeData text;
    text.setText("never");
    EXPECT_FALSE(DragAndDrop(text, Qt::LinkAction)) << "a source that allows neither copy nor move";
    // Set only now, so the two refusals above come from the data format and the offered actions
    // alone. The same text with the default actions is then refused because of this flag.
    doc->SetFlag(TModeFlag::ReadOnly, true);
    EXPECT_FALSE(DragAndDrop(text));
    EXPECT_EQ(FirstParagraph(), "Existing text");
}

class SplitBarTest : public DocWindowDropTest {
protected:
    void SetUp() override
    {
        DocWindowDropTest::SetUp();
        ToggleSplitView(*doc);
        form->Relayout();
        Settle();
        bar = form->findChild<TSVResizer*>();
        ASSERT_NE(bar, nullptr);
    }
    // Takes screen positions and maps them to the bar for each event, so a drag stays correct even
    // if the bar moves under the pointer.
    void Mouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, bar->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    QPoint BarCentre() const { return bar->mapToGlobal(bar->rect().center()); }
    TSVResizer* bar = nullptr;
};

TEST_F(SplitBarTest, DraggingFarStopsAtTheLimitAndEscapeKeepsTheDivision)
{
    const bool sideBySide = DocSplitState(*doc).SideBySide;
    const QPoint start = BarCentre();
    // 5000 pixels is far outside the 1000 by 700 window, so the ratio must be stopped by its limit
    // and not by where the pointer ends.
    const QPoint far = sideBySide ? start + QPoint(5000, 0) : start + QPoint(0, 5000);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(bar->TrackedRatio(), kMaxSplitRatio);
    Mouse(QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doc->SplitRatio, kMaxSplitRatio);

    Settle();
    const int32_t kept = doc->SplitRatio;
    // Read again after settling, because the first drag has moved the bar away from its old
    // centre.
    const QPoint again = BarCentre();
    Mouse(QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, sideBySide ? again - QPoint(5000, 0) : again - QPoint(0, 5000), Qt::NoButton,
        Qt::LeftButton);
    EXPECT_EQ(bar->TrackedRatio(), kMinSplitRatio);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar, &escape);
    EXPECT_FALSE(bar->Dragging());
    // The kept value is kMaxSplitRatio while the drag had tracked kMinSplitRatio, so a cancelled
    // drag that still wrote its ratio would show here.
    EXPECT_EQ(doc->SplitRatio, kept);
}

TEST_F(SplitBarTest, ARightClickOnTheInactivePaneMakesItTheLiveOne)
{
    const int32_t before = DocSplitState(*doc).ActivePane;
    QWidget* pane = nullptr;
    for (QWidget* child : form->findChildren<QWidget*>())
        if (child->acceptDrops() && child != &form->View())
            pane = child;
    ASSERT_NE(pane, nullptr);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), pane->mapToGlobal(QPointF(5, 5)),
        Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &click);
    EXPECT_NE(DocSplitState(*doc).ActivePane, before);
}

} // namespace
} // namespace vel
