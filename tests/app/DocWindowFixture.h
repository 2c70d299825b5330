// A main window of the program (offscreen) with one document opened through the dispatcher from a
// real file, and the user's input sent to the document's view: clicks at characters, keys, text.
#pragma once

#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"
#include "services/folders/AppFolders.h"
#include "shell/ShellCommandHost.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/ColorModeRepaint.h"

#include <QApplication>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace vel::test {

class DocWindowTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        // The application's palette is the process's: a test that chose a dark or custom colour mode
        // leaves it behind, while every test starts with the settings' own (light) mode.
        ApplyInterfaceColors();
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        main = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(main, nullptr);
        main->resize(1000, 700);
        main->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        if (TCommandManager* commands = GetCommandManager())
            commands->SetHost(&host);
    }
    void TearDown() override
    {
        if (TCommandManager* commands = GetCommandManager())
            commands->SetHost(nullptr);
        ownedDispatcher.reset();
        window.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
    // Writes the text as a file of the name and opens it in a window.
    void OpenText(const std::string& name, const std::string& text)
    {
        const fs::path file = temp / name;
        std::ofstream(file, std::ios::binary) << text;
        Open(file);
    }
    void Open(const fs::path& file)
    {
        ASSERT_TRUE(dispatcher->OpenFile(file));
        Settle();
        TakeActive();
    }
    // The active document as the fixture's document, its window taking the keys.
    void TakeActive()
    {
        doc = dispatcher->GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        form = DocFormOf(*doc);
        ASSERT_NE(form, nullptr);
        form->View().setFocus();
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // A paragraph's text without its end mark.
    std::string Text(int32_t par) const
    {
        const TPar* p = doc->ParAt(par);
        std::string text
            = Utf16ToUtf8(GetRangeTextInPar(*doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
        while (!text.empty() && uint8_t(text.back()) < 32)
            text.pop_back();
        return text;
    }
    // The view point in the middle of a character.
    QPoint ViewPointOf(int32_t par, int32_t offset) const
    {
        TTextPos pos { par, offset, 0, 0 };
        LocatePos(*doc, pos);
        TLine* line = doc->ParAt(par)->Lines[size_t(pos.Line)];
        const int32_t x = (LineDocX(*doc, *line, offset) + LineDocX(*doc, *line, offset + 1)) / 2;
        const int32_t y
            = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2;
        return { x - doc->ScrollPos[0], y - doc->ScrollPos[1] };
    }
    void Click(QPoint p)
    {
        QTest::mouseClick(&form->View(), Qt::LeftButton, {}, p);
        // Far enough from the next click that it never counts as a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // A click at the boundary before a character puts the caret there.
    void Click(int32_t par, int32_t offset)
    {
        TTextPos pos { par, offset, 0, 0 };
        LocatePos(*doc, pos);
        TLine* line = doc->ParAt(par)->Lines[size_t(pos.Line)];
        const int32_t x = LineDocX(*doc, *line, offset);
        const int32_t y
            = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2;
        Click(QPoint(x - doc->ScrollPos[0], y - doc->ScrollPos[1]));
    }
    void DoubleClick(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&form->View(), Qt::LeftButton, modifiers, p);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, p);
        QTest::mouseDClick(&form->View(), Qt::LeftButton, modifiers, p);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, p);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    void DoubleClick(int32_t par, int32_t offset, Qt::KeyboardModifiers modifiers = {})
    {
        DoubleClick(ViewPointOf(par, offset), modifiers);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&form->View(), key, modifiers);
    }
    void Type(const char* text) { QTest::keyClicks(&form->View(), text); }

    TShellCommandHost host;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TMainForm2* main = nullptr;
    TDocDispatcher* dispatcher = nullptr;
    TDoc* doc = nullptr;
    TDocForm* form = nullptr;
};

} // namespace vel::test
