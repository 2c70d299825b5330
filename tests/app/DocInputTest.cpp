// The document window's input translation in the program's own window (offscreen): keys typed into
// the view, an input method's composition and commit, a double click selecting a word, and the wheel
// scrolling and, with Ctrl, zooming.
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/TextExtraction.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/folders/AppFolders.h"
#include "shell/ShellCommandHost.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace vel {
namespace {

class DocInputTest : public test::EngineTest {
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
        main = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(main, nullptr);
        main->resize(1000, 700);
        main->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        // The commands and hot keys find their document as in the program.
        if (TCommandManager* commands = GetCommandManager())
            commands->SetHost(&host);
        const fs::path file = temp / "accent.rtf";
        fs::copy_file(
            test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / "accent.rtf"), file);
        ASSERT_TRUE(dispatcher->OpenFile(file));
        Settle();
        doc = dispatcher->GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        form = DocFormOf(*doc);
        ASSERT_NE(form, nullptr);
        form->View().setFocus();
        Settle();
    }
    void TearDown() override
    {
        if (TCommandManager* commands = GetCommandManager())
            commands->SetHost(nullptr);
        ownedDispatcher.reset();
        window.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::string Text() const
    {
        const TPar* par = doc->ParAt(0);
        return Utf16ToUtf8(GetRangeTextInPar(*doc, { { 0, 0, 0, 0 }, { 0, par->CharCount - 1, 0, 0 } }, 0));
    }
    // The view point in the middle of a character of the first paragraph.
    QPoint ViewPointOf(int32_t offset) const
    {
        TTextPos pos { 0, offset, 0, 0 };
        LocatePos(*doc, pos);
        TLine* line = doc->ParAt(0)->Lines[size_t(pos.Line)];
        const int32_t x = (LineDocX(*doc, *line, offset) + LineDocX(*doc, *line, offset + 1)) / 2;
        const int32_t y
            = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2;
        return { x - doc->ScrollPos[0], y - doc->ScrollPos[1] };
    }

    TShellCommandHost host;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TMainForm2* main = nullptr;
    TDocDispatcher* dispatcher = nullptr;
    TDoc* doc = nullptr;
    TDocForm* form = nullptr;
};

// " le café où on ne fume pas ": typed keys go in at the caret and the caret keys move it.
TEST_F(DocInputTest, KeysTypeAndMoveTheCaret)
{
    SetCaret(*doc, 0, 1, mcDropSelection, 0);
    QTest::keyClicks(&form->View(), "Un");
    QTest::keyClick(&form->View(), Qt::Key_Space);
    EXPECT_EQ(Text(), " Un le café où on ne fume pas ");
    QTest::keyClick(&form->View(), Qt::Key_End);
    QTest::keyClicks(&form->View(), "!");
    EXPECT_EQ(Text(), " Un le café où on ne fume pas !");
    QTest::keyClick(&form->View(), Qt::Key_Home);
    QTest::keyClick(&form->View(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(&form->View(), "x");
    EXPECT_EQ(Text(), "xUn le café où on ne fume pas !");
}

// A composition shows in the text while it runs and its commit stays as one undo step.
TEST_F(DocInputTest, AnInputMethodCompositionCommitsAsOneStep)
{
    SetCaret(*doc, 0, 1, mcDropSelection, 0);
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(&form->View(), &preedit);
    EXPECT_EQ(Text(), " kale café où on ne fume pas ");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(&form->View(), &commit);
    EXPECT_EQ(Text(), " かle café où on ne fume pas ");
    Undo(*doc);
    EXPECT_EQ(Text(), " le café où on ne fume pas ");
}

// A double click selects the word under the pointer; typing replaces it.
TEST_F(DocInputTest, ADoubleClickSelectsTheWord)
{
    const QPoint p = ViewPointOf(19); // in "fume"
    QTest::mousePress(&form->View(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(&form->View(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(&form->View(), Qt::LeftButton, {}, p);
    ASSERT_TRUE(doc->Selection && doc->Selection->Count() == 1);
    EXPECT_EQ(Utf16ToUtf8(GetRangeTextFull(*doc, doc->Selection->GetRange(0), 0)), "fume");
    QTest::keyClicks(&form->View(), "boit");
    EXPECT_EQ(Text(), " le café où on ne boit pas ");
}

// Alt+X turns the hexadecimal digits before the caret into their character (through the hot-key
// manager, which hands "X" to the window).
TEST_F(DocInputTest, AltXTypesTheCharacterOfACode)
{
    SetCaret(*doc, 0, 1, mcDropSelection, 0);
    QTest::keyClicks(&form->View(), "263a");
    QTest::keyClick(&form->View(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(Text(), " \xE2\x98\xBAle café où on ne fume pas ");
}

// The wheel scrolls three lines of 16 pixels a notch; with Ctrl it zooms by 10 %.
TEST_F(DocInputTest, TheWheelScrollsAndCtrlWheelZooms)
{
    const int32_t before = doc->ScrollPos[1];
    QWheelEvent down(QPointF(50, 50), form->View().mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form->View(), &down);
    EXPECT_EQ(doc->ScrollPos[1] - before, 16 * QApplication::wheelScrollLines());
    const int32_t zoom = doc->Zoom;
    QWheelEvent in(QPointF(50, 50), form->View().mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form->View(), &in);
    EXPECT_EQ(doc->Zoom, zoom + 10);
}

} // namespace
} // namespace vel
